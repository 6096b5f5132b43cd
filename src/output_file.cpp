#include "output_file.h"

#include <cerrno>

bool OutputFile::create(std::string_view name) {
    if (file_.isOpen()) return false;
    if (name.empty()) {
        error_ = ENOENT;
        return false;
    }
    // Device-like names ("COM1:...") are ordinary file names here.
    return succeeded(file_.createForWriting(name));
}

bool OutputFile::write(const SampleBuffer& buffer) {
    if (!file_.isOpen() || buffer.size() == 0) return false;
    return succeeded(file_.writeAll(buffer.data(), buffer.size()));
}

bool OutputFile::close() {
    if (!file_.isOpen()) return false;
    // The bytes went to the system in one write; closing reports what the
    // file system could not complete (a full disk, a quota, a network share).
    return succeeded(file_.close());
}

bool OutputFile::succeeded(int error) {
    // The first failure is the one the run reports.
    if (error != 0 && error_ == 0) error_ = error;
    return error == 0;
}
