#include "output_file.h"

#include <cerrno>

bool OutputFile::create(std::string_view name) {
    if (file_.isOpen()) return false;
    if (name.empty()) {
        error_ = ENOENT;
        return false;
    }
    // Device-like names ("COM1:...") are ordinary file names here.
    const int error = file_.createForWriting(name);
    if (error != 0 && error_ == 0) error_ = error;
    return error == 0;
}

bool OutputFile::write(const SampleBuffer& buffer) {
    if (!file_.isOpen() || buffer.size() == 0) return false;
    const int error = file_.writeAll(buffer.data(), buffer.size());
    if (error != 0 && error_ == 0) error_ = error;
    return error == 0;
}

bool OutputFile::close() {
    if (!file_.isOpen()) return false;
    // The bytes went to the system in one write; closing reports what the
    // file system could not complete (a full disk, a quota, a network share).
    const int error = file_.close();
    if (error != 0 && error_ == 0) error_ = error;
    return error == 0;
}
