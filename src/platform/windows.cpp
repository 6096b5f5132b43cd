// The Windows side of the platform seam, on the narrow C runtime: names are
// passed as bytes, files and standard streams are raw descriptors in binary
// mode.
#include "platform/platform.h"

#include "platform/host_calls.h"

#include <algorithm>
#include <cerrno>
#include <cfenv>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <float.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#include <xmmintrin.h>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

// Asks the C runtime's start-up to expand wildcards: an unquoted "*.txt"
// reaches main as the names of the matching files. The start-up only reads
// this switch, so it can stay constant.
extern "C" {
extern const int _dowildcard = -1;
}

namespace platform {

namespace {

constexpr unsigned MXCSR_EXCEPTION_MASKS = 0x1F80; // all six exceptions masked
constexpr unsigned MXCSR_ROUNDING = 0x6000;
constexpr unsigned MXCSR_FLUSH_AND_DAZ = 0x8040; // flush to zero, denormals are zero

// The C runtime's error number for a Windows error code, as its own calls
// would set it.
int errnoOf(DWORD error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
        return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return EACCES;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    case ERROR_NOT_SAME_DEVICE:
        return EXDEV;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return ENOMEM;
    case ERROR_INVALID_NAME:
        return EINVAL;
    case ERROR_FILENAME_EXCED_RANGE:
        return ENAMETOOLONG;
    default:
        return EIO;
    }
}

} // namespace

void prepareProcess() {
    // x87: round to nearest, every exception masked, 53-bit significands, so
    // double arithmetic done on the x87 (in the runtime's own code) rounds
    // like the SSE unit the program itself is compiled for.
    _controlfp(_RC_NEAR | _PC_53 | _MCW_EM, _MCW_RC | _MCW_PC | _MCW_EM);
    // SSE: older runtimes leave MXCSR alone in _controlfp, so it is set here
    // directly: round to nearest, every exception masked, subnormals kept.
    unsigned csr = _mm_getcsr();
    csr &= ~(MXCSR_ROUNDING | MXCSR_FLUSH_AND_DAZ);
    csr |= MXCSR_EXCEPTION_MASKS;
    _mm_setcsr(csr);
    std::fesetround(FE_TONEAREST);
    // The report's CR LF must reach a file or pipe as exactly two bytes.
    _setmode(1, _O_BINARY);
    _setmode(2, _O_BINARY);
}

std::string_view nativeLineEnd() {
    return "\r\n";
}

std::string hostName(std::string_view name) {
    std::string result(name);
    std::replace(result.begin(), result.end(), '/', '\\');
    return result;
}

// A 32-bit process has no room to set 2 GiB aside, so the block lives on
// the heap.
bool GrowingBlock::resize(std::size_t size) {
    return size <= limit_ && resizeOnHeap(size);
}

void GrowingBlock::release() {
    std::free(data_);
    data_ = nullptr;
}

int File::openForReading(std::string_view name, std::int64_t& length) {
    if (isOpen()) return EBUSY;
    const std::string path = hostName(name);
    const int fd = ::_open(path.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
    if (fd < 0) {
        // The runtime refuses to open a directory with "access denied";
        // the user is better told what the name is.
        const int error = errno;
        struct _stati64 info {};
        if (::_stati64(path.c_str(), &info) == 0 && (info.st_mode & _S_IFMT) == _S_IFDIR)
            return NOT_A_REGULAR_FILE;
        return error;
    }
    struct _stati64 info {};
    int error = 0;
    if (::_fstati64(fd, &info) != 0) {
        error = errno;
    } else if ((info.st_mode & _S_IFMT) != _S_IFREG && (info.st_mode & _S_IFMT) != _S_IFCHR) {
        // A directory, or a pipe, which has no length to take.
        error = NOT_A_REGULAR_FILE;
    } else {
        const __int64 end = ::_lseeki64(fd, 0, SEEK_END);
        if (end < 0 || ::_lseeki64(fd, 0, SEEK_SET) < 0) {
            error = errno != 0 ? errno : ESPIPE;
        } else {
            length = static_cast<std::int64_t>(end);
        }
    }
    if (error != 0) {
        ::_close(fd);
        return error;
    }
    handle_ = fd;
    return 0;
}

int File::createForWriting(std::string_view name) {
    if (isOpen()) return EBUSY;
    const std::string path = hostName(name);
    // The open truncates a file it may write or fails before touching
    // anything: a read-only file or a directory of that name is refused.
    const int fd = ::_open(path.c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY | _O_NOINHERIT,
                           _S_IREAD | _S_IWRITE);
    if (fd < 0) return errno;
    handle_ = fd;
    return 0;
}

// Windows links are rare and need privileges to make; a name is taken as
// the file it names.
WriteTarget findWriteTarget(std::string_view name) {
    WriteTarget target;
    target.path = hostName(name);
    struct _stati64 info {};
    if (::_stati64(target.path.c_str(), &info) != 0) {
        target.kind = errno == ENOENT ? WriteTarget::Kind::missing : WriteTarget::Kind::other;
    } else {
        target.kind = (info.st_mode & _S_IFMT) == _S_IFREG ? WriteTarget::Kind::regular
                                                           : WriteTarget::Kind::other;
    }
    return target;
}

int checkWritable(const std::string& path) {
    const int fd = ::_open(path.c_str(), _O_WRONLY | _O_BINARY | _O_NOINHERIT);
    if (fd < 0) return errno;
    ::_close(fd);
    return 0;
}

// The narrow call reads the name in the same code page as the runtime's
// _open, so both see the same file.
int replaceFile(const std::string& from, const std::string& to) {
    if (::MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return 0;
    return errnoOf(::GetLastError());
}

int removeFile(const std::string& path) {
    return ::_unlink(path.c_str()) == 0 ? 0 : errno;
}

// The one attribute the runtime knows is read-only, and a read-only old
// file is never replaced; the new file takes the directory's access rules.
void File::takeAttributesOf(const std::string& /*path*/) {}

int File::flushToDisk() {
    if (!isOpen()) return EBADF;
    return ::_commit(handle_) == 0 ? 0 : errno;
}

namespace host {

// Raw descriptors in binary mode: no buffer, no translation.
int streamHandle(Stream stream) {
    return stream == Stream::standardOutput ? 1 : 2;
}

std::ptrdiff_t readSome(int handle, unsigned char* data, std::size_t size) {
    return ::_read(handle, data, static_cast<unsigned>(std::min<std::size_t>(size, INT_MAX)));
}

std::ptrdiff_t writeSome(int handle, const unsigned char* data, std::size_t size) {
    return ::_write(handle, data, static_cast<unsigned>(std::min<std::size_t>(size, INT_MAX)));
}

// A full disk shows as a short write with no error number.
int nothingWrittenError() {
    return ENOSPC;
}

int closeHandle(int handle) {
    return ::_close(handle) == 0 ? 0 : errno;
}

int createExclusive(const std::string& path) {
    return ::_open(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                   _S_IREAD | _S_IWRITE);
}

// "C:take.dat" names a file in the current directory of drive C.
std::size_t nameStartOf(const std::string& path) {
    const std::size_t separator = path.find_last_of("\\/:");
    return separator == std::string::npos ? 0 : separator + 1;
}

std::uint64_t processId() {
    return static_cast<std::uint64_t>(::_getpid());
}

} // namespace host

} // namespace platform
