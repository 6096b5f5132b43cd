#include "output_file.h"

#include <cerrno>
#include <utility>

OutputFile::~OutputFile() {
    abandonNewFile();
}

bool OutputFile::create(std::string_view name) {
    if (file_.isOpen()) return false;
    abandonNewFile();
    replacing_ = false;
    hadOldFile_ = false;
    if (name.empty()) {
        error_ = ENOENT;
        return false;
    }
    // Device-like names ("COM1:...") are ordinary file names here.
    const platform::WriteTarget target = platform::findWriteTarget(name);
    using Kind = platform::WriteTarget::Kind;
    if (target.kind == Kind::regular) {
        // A rename replaces even a file that may not be written; an output
        // the user protected must stop the run and stay as it is.
        if (!succeeded(platform::checkWritable(target.path))) return false;
    }
    if (target.kind != Kind::other) {
        std::string created;
        if (file_.createBeside(target.path, created) == 0) {
            target_ = target.path;
            newFile_ = std::move(created);
            replacing_ = true;
            hadOldFile_ = target.kind == Kind::regular;
            if (hadOldFile_) file_.takeAttributesOf(target_);
            return true;
        }
    }
    // No new file can be made beside the output, or the name is a device, a
    // directory or a name that cannot be followed: opening it as it is
    // either empties a file that may be written or fails with the reason.
    return succeeded(file_.createForWriting(name));
}

bool OutputFile::write(std::span<const unsigned char> bytes) {
    if (!file_.isOpen() || bytes.empty()) return false;
    return succeeded(file_.writeAll(bytes.data(), bytes.size()));
}

bool OutputFile::close() {
    if (!file_.isOpen()) return false;
    if (!replacing_) {
        // The bytes went to the system in one write; closing reports what
        // the file system could not complete (a full disk, a quota, a
        // network share).
        return succeeded(file_.close());
    }
    // Only a complete file that has reached the disk may take the name: a
    // crash after the rename must not leave a name without its bytes.
    if (error_ == 0) succeeded(file_.flushToDisk());
    succeeded(file_.close());
    if (error_ == 0 && succeeded(platform::replaceFile(newFile_, target_))) {
        newFile_.clear();
        return true;
    }
    abandonNewFile();
    return false;
}

OutputFile::Remains OutputFile::remains() const {
    if (!replacing_) return Remains::partialFile;
    return hadOldFile_ ? Remains::oldFile : Remains::nothing;
}

bool OutputFile::succeeded(int error) {
    // The first failure is the one the run reports.
    if (error != 0 && error_ == 0) error_ = error;
    return error == 0;
}

void OutputFile::abandonNewFile() {
    if (newFile_.empty()) return;
    file_.close();
    platform::removeFile(newFile_);
    newFile_.clear();
}
