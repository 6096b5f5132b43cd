// The POSIX side of the platform seam.
#include "platform/platform.h"

#include <algorithm>
#include <cerrno>
#include <cfenv>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

void prepareProcess() {
    std::fesetround(FE_TONEAREST);
    // A reader that has gone away must not end the run before the output
    // file is written; the failed write is simply ignored.
    std::signal(SIGPIPE, SIG_IGN);
}

std::vector<std::string> arguments(int argc, char** argv) {
    // The shell has already split the command line and expanded wildcards.
    std::vector<std::string> result;
    for (int i = 1; i < argc; ++i)
        result.emplace_back(argv[i]);
    return result;
}

void writeStream(Stream stream, std::string_view bytes) {
    const int fd = stream == Stream::standardOutput ? STDOUT_FILENO : STDERR_FILENO;
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

std::string_view nativeLineEnd() {
    return "\n";
}

std::string hostName(std::string_view name) {
    std::string result(name);
    std::replace(result.begin(), result.end(), '\\', '/');
    return result;
}

int File::openForReading(std::string_view name, std::int64_t& length) {
    if (isOpen()) return EBUSY;
    const std::string path = hostName(name);
    // O_NONBLOCK keeps a FIFO without a writer from blocking the open; such
    // inputs are refused below anyway.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno;
    struct stat info {};
    int error = 0;
    if (::fstat(fd, &info) != 0) {
        error = errno;
    } else if (S_ISDIR(info.st_mode) || S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode)) {
        error = NOT_A_REGULAR_FILE;
    } else {
        const off_t end = ::lseek(fd, 0, SEEK_END);
        if (end < 0 || ::lseek(fd, 0, SEEK_SET) < 0) {
            error = errno;
        } else {
            length = static_cast<std::int64_t>(end);
            const int flags = ::fcntl(fd, F_GETFL);
            if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0) error = errno;
        }
    }
    if (error != 0) {
        ::close(fd);
        return error;
    }
    handle_ = fd;
    return 0;
}

int File::createForWriting(std::string_view name) {
    if (isOpen()) return EBUSY;
    const std::string path = hostName(name);
    // The open either truncates a file it may write or fails before touching
    // anything; a directory of that name is refused with EISDIR.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0) return errno;
    handle_ = fd;
    return 0;
}

std::ptrdiff_t File::read(unsigned char* data, std::size_t size, int& error) {
    if (!isOpen()) {
        error = EBADF;
        return -1;
    }
    for (;;) {
        const ssize_t got = ::read(handle_, data, size);
        if (got >= 0) return got;
        if (errno != EINTR) {
            error = errno;
            return -1;
        }
    }
}

int File::writeAll(const unsigned char* data, std::size_t size) {
    if (!isOpen()) return EBADF;
    while (size > 0) {
        const ssize_t written = ::write(handle_, data, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (written == 0) return EIO;
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return 0;
}

int File::close() {
    if (!isOpen()) return 0;
    const int fd = handle_;
    handle_ = -1;
    return ::close(fd) == 0 ? 0 : errno;
}

} // namespace platform
