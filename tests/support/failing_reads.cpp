#include "failing_reads.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

// The linker sends the program's calls of read() here, and __real_read is
// the C library's.
// NOLINTBEGIN(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
extern "C" ssize_t __real_read(int handle, void* data, std::size_t size);
extern "C" ssize_t __wrap_read(int handle, void* data, std::size_t size);
// NOLINTEND(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)

namespace {

struct Failure {
    bool set = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t goodBytes = 0;
    int error = 0;
    int failedReads = 0;
};

// The one place the wrapped read can find what to fail: a function of the
// C library's shape takes no context. Set and cleared by FailingReads.
Failure& failure() {
    static Failure current;
    return current;
}

bool isFailingFile(int handle, const Failure& failing) {
    struct stat status = {};
    return fstat(handle, &status) == 0 && status.st_dev == failing.device &&
           status.st_ino == failing.inode;
}

} // namespace

// NOLINTNEXTLINE(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
extern "C" ssize_t __wrap_read(int handle, void* data, std::size_t size) {
    Failure& failing = failure();
    if (failing.set && isFailingFile(handle, failing)) {
        // Where the reads stand is the file's own offset: the file may be
        // opened more than once.
        const off_t at = lseek(handle, 0, SEEK_CUR);
        if (at >= failing.goodBytes) {
            ++failing.failedReads;
            errno = failing.error;
            return -1;
        }
        size = std::min(size, static_cast<std::size_t>(failing.goodBytes - at));
    }
    return __real_read(handle, data, size);
}

FailingReads::FailingReads(const std::string& path, std::uint64_t goodBytes, int error) {
    struct stat status = {};
    if (stat(path.c_str(), &status) != 0) throw std::runtime_error("no file " + path);
    failure() = {true, status.st_dev, status.st_ino, static_cast<off_t>(goodBytes), error, 0};
}

FailingReads::~FailingReads() {
    failure() = {};
}

int FailingReads::failedReads() const {
    return failure().failedReads;
}
