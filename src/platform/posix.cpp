// The POSIX side of the platform seam.
#include "platform/platform.h"

#include "platform/host_calls.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cfenv>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

void prepareProcess() {
    std::fesetround(FE_TONEAREST);
    // A reader that has gone away must not end the run before the output
    // file is written; the failed write is simply ignored.
    std::signal(SIGPIPE, SIG_IGN);
}

std::string_view nativeLineEnd() {
    return "\n";
}

std::string hostName(std::string_view name) {
    std::string result(name);
    std::replace(result.begin(), result.end(), '\\', '/');
    return result;
}

namespace {

// The large pages of x86-64 Linux; elsewhere a boundary like any other.
constexpr std::size_t LARGE_PAGE = std::size_t{2} * 1024 * 1024;
// The bytes of a growing block that lie before its first large page.
constexpr std::size_t SMALL_START = std::size_t{64} * 1024;

std::size_t roundedUp(std::size_t size, std::size_t unit) {
    return (size + unit - 1) / unit * unit;
}

} // namespace

void GrowingBlock::reserveRoom() {
    // Address space without access is charged nothing; resize() opens it up
    // as the block grows. The block begins SMALL_START bytes before a
    // large-page boundary: an output that fits there stays on small pages,
    // and past it every large page of the room can be one.
    const std::size_t past = limit_ > SMALL_START ? limit_ - SMALL_START : 0;
    const std::size_t room = SMALL_START + roundedUp(past, LARGE_PAGE);
    if (room < limit_ || room > SIZE_MAX - LARGE_PAGE) return;
    // A large page more than the room, to find the boundary in.
    const std::size_t mapped = room + LARGE_PAGE;
    void* const area = ::mmap(nullptr, mapped, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (area == MAP_FAILED) return;
    auto* const begin = static_cast<unsigned char*>(area);
    const auto address = std::bit_cast<std::uintptr_t>(area);
    const std::size_t lead = roundedUp(address + SMALL_START, LARGE_PAGE) - SMALL_START - address;
    if (lead != 0) ::munmap(begin, lead);
    ::munmap(begin + lead + room, mapped - lead - room);
    data_ = begin + lead;
    reserved_ = room;
#if defined(MADV_HUGEPAGE)
    if (room > SMALL_START) ::madvise(data_ + SMALL_START, room - SMALL_START, MADV_HUGEPAGE);
#endif
}

bool GrowingBlock::resize(std::size_t size) {
    if (size > limit_) return false;
    if (!roomTried_) {
        roomTried_ = true;
        reserveRoom();
    }
    if (reserved_ == 0) return resizeOnHeap(size);
    // Opening up pages charges them, as an allocation would, so a host
    // short of memory refuses here and not when a page is first written.
    // Past the small start whole large pages are opened, since only a large
    // page that is writable as a whole when first written can be one.
    const std::size_t wanted =
        size <= SMALL_START
            ? roundedUp(size, static_cast<std::size_t>(::sysconf(_SC_PAGESIZE)))
            : std::min(SMALL_START + roundedUp(size - SMALL_START, LARGE_PAGE), reserved_);
    if (wanted <= writable_) return true;
    if (::mprotect(data_ + writable_, wanted - writable_, PROT_READ | PROT_WRITE) != 0)
        return false;
    writable_ = wanted;
    return true;
}

void GrowingBlock::release() {
    if (reserved_ != 0)
        ::munmap(data_, reserved_);
    else
        std::free(data_);
    data_ = nullptr;
    reserved_ = 0;
    writable_ = 0;
    roomTried_ = false;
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

namespace {

// The most links one name may pass through, as the kernel counts them.
constexpr int LINKS_MAX = 40;

// The text of the symbolic link at `path`; false when it cannot be read.
bool readLink(const std::string& path, std::size_t sizeHint, std::string& text) {
    // Some file systems give links a size of 0; the buffer grows until the
    // text fits with room to spare.
    std::string buffer(std::max<std::size_t>(sizeHint + 1, 256), '\0');
    for (;;) {
        const ssize_t got = ::readlink(path.c_str(), buffer.data(), buffer.size());
        if (got < 0) return false;
        if (static_cast<std::size_t>(got) < buffer.size()) {
            buffer.resize(static_cast<std::size_t>(got));
            text = std::move(buffer);
            return true;
        }
        buffer.resize(buffer.size() * 2);
    }
}

// Whether a file of the directory may take the place of `path`, whose
// status is `info`. In a sticky directory (/tmp) only the owner of the file
// or of the directory, or root, may rename over it; another user's file that
// we may write is then written in place, as it always was.
bool mayBeRenamedOver(const std::string& path, const struct stat& info) {
    const std::size_t slash = path.rfind('/');
    const std::string directory =
        slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
    struct stat folder {};
    if (::stat(directory.c_str(), &folder) != 0 || (folder.st_mode & S_ISVTX) == 0) return true;
    const uid_t user = ::geteuid();
    return user == 0 || info.st_uid == user || folder.st_uid == user;
}

} // namespace

WriteTarget findWriteTarget(std::string_view name) {
    WriteTarget target;
    target.path = hostName(name);
    for (int links = 0; links <= LINKS_MAX; ++links) {
        struct stat info {};
        if (::lstat(target.path.c_str(), &info) != 0) {
            target.kind = errno == ENOENT ? WriteTarget::Kind::missing : WriteTarget::Kind::other;
            return target;
        }
        if (!S_ISLNK(info.st_mode)) {
            target.kind = S_ISREG(info.st_mode) && mayBeRenamedOver(target.path, info)
                              ? WriteTarget::Kind::regular
                              : WriteTarget::Kind::other;
            return target;
        }
        std::string text;
        if (!readLink(target.path, static_cast<std::size_t>(info.st_size), text) || text.empty())
            return target;
        // A relative link is read from the directory the link lies in.
        if (text.front() == '/') {
            target.path = std::move(text);
        } else {
            target.path.erase(target.path.rfind('/') + 1);
            target.path += text;
        }
    }
    // A loop of links: opening the name tells the user so.
    target.kind = WriteTarget::Kind::other;
    return target;
}

int checkWritable(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return errno;
    ::close(fd);
    return 0;
}

int replaceFile(const std::string& from, const std::string& to) {
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int removeFile(const std::string& path) {
    return ::unlink(path.c_str()) == 0 ? 0 : errno;
}

void File::takeAttributesOf(const std::string& path) {
    struct stat info {};
    if (!isOpen() || ::stat(path.c_str(), &info) != 0) return;
    // Only root may give a file away; an owner may still give it one of its
    // own groups. The mode comes last, since a change of owner clears bits.
    if (::fchown(handle_, info.st_uid, info.st_gid) != 0 &&
        ::fchown(handle_, static_cast<uid_t>(-1), info.st_gid) != 0) {
        // Neither: the new file keeps the process's own owner and group.
    }
    static_cast<void>(::fchmod(handle_, info.st_mode & (S_IRWXU | S_IRWXG | S_IRWXO)));
}

int File::flushToDisk() {
    if (!isOpen()) return EBADF;
    if (::fsync(handle_) == 0) return 0;
    // A file that cannot be synchronised has nothing to wait for.
    return errno == EINVAL ? 0 : errno;
}

namespace host {

int streamHandle(Stream stream) {
    return stream == Stream::standardOutput ? STDOUT_FILENO : STDERR_FILENO;
}

std::ptrdiff_t readSome(int handle, unsigned char* data, std::size_t size) {
    for (;;) {
        const ssize_t got = ::read(handle, data, size);
        if (got >= 0 || errno != EINTR) return got;
    }
}

std::ptrdiff_t writeSome(int handle, const unsigned char* data, std::size_t size) {
    for (;;) {
        const ssize_t written = ::write(handle, data, size);
        if (written >= 0 || errno != EINTR) return written;
    }
}

int nothingWrittenError() {
    return EIO;
}

int closeHandle(int handle) {
    return ::close(handle) == 0 ? 0 : errno;
}

int createExclusive(const std::string& path) {
    // The mode is the one a new output would get.
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
}

std::size_t nameStartOf(const std::string& path) {
    return path.rfind('/') + 1;
}

std::uint64_t processId() {
    return static_cast<std::uint64_t>(::getpid());
}

} // namespace host

} // namespace platform
