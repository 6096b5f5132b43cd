// The parts of the platform seam that every host shares.
#include "platform/platform.h"

#include "platform/host_calls.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

// Hands every byte to the descriptor, in as many writes as it takes;
// returns 0 or the error number.
int writeAllTo(int handle, const unsigned char* data, std::size_t size) {
    while (size > 0) {
        const std::ptrdiff_t written = host::writeSome(handle, data, size);
        if (written < 0) return errno;
        if (written == 0) return host::nothingWrittenError();
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return 0;
}

} // namespace

void writeStream(Stream stream, std::string_view bytes) {
    // The report must not stop the run: a stream that cannot be written
    // loses the bytes.
    static_cast<void>(writeAllTo(
        host::streamHandle(stream),
        static_cast<const unsigned char*>(static_cast<const void*>(bytes.data())), bytes.size()));
}

// Never called with a locale set, so the text is the C library's own.
std::string describeError(int error) {
    if (error == NOT_A_REGULAR_FILE) return "not a regular file";
    return std::strerror(error);
}

bool GrowingBlock::resizeOnHeap(std::size_t size) {
    void* moved = std::realloc(data_, size);
    if (moved == nullptr) return false;
    data_ = static_cast<unsigned char*>(moved);
    return true;
}

std::vector<std::string> arguments(int argc, char** argv) {
    // The host has split the command line, removed the quotes and expanded
    // the wildcards: the shell on POSIX, the runtime's start-up on Windows.
    std::vector<std::string> result;
    for (int i = 1; i < argc; ++i)
        result.emplace_back(argv[i]);
    return result;
}

std::string File::nameBeside(const std::string& path, std::size_t nameStart, std::uint64_t seed,
                             unsigned attempt) {
    // Mixes the seed (the process and the time) with the attempt, so that
    // two runs beside one output, or a name left by an interrupted run,
    // meet only by chance; the exclusive create settles every meeting.
    std::uint64_t mixed = seed + 0x9E3779B97F4A7C15u * (attempt + 1u);
    mixed = (mixed ^ (mixed >> 30)) * 0xBF58476D1CE4E5B9u;
    mixed = (mixed ^ (mixed >> 27)) * 0x94D049BB133111EBu;
    mixed ^= mixed >> 31;
    constexpr char DIGITS[] = "0123456789abcdef";
    std::string name = path.substr(0, nameStart);
    name += '.';
    name.append(path, nameStart);
    name += '.';
    for (int shift = 28; shift >= 0; shift -= 4)
        name += DIGITS[(mixed >> shift) & 0xFu];
    return name;
}

File::File(File&& other) noexcept : handle_(other.handle_) {
    other.handle_ = -1;
}

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        close();
        handle_ = other.handle_;
        other.handle_ = -1;
    }
    return *this;
}

File::~File() {
    close();
}

int File::createBeside(const std::string& path, std::string& created) {
    if (isOpen()) return EBUSY;
    const std::size_t nameStart = host::nameStartOf(path);
    const auto seed =
        host::processId() << 32 ^
        static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
    constexpr unsigned ATTEMPTS = 100;
    for (unsigned attempt = 0; attempt < ATTEMPTS; ++attempt) {
        std::string candidate = nameBeside(path, nameStart, seed, attempt);
        // Exclusive, so that no file of another run or another program is
        // ever taken over.
        const int handle = host::createExclusive(candidate);
        if (handle >= 0) {
            handle_ = handle;
            created = std::move(candidate);
            return 0;
        }
        if (errno != EEXIST) return errno;
    }
    return EEXIST;
}

std::ptrdiff_t File::read(unsigned char* data, std::size_t size, int& error) {
    if (!isOpen()) {
        error = EBADF;
        return -1;
    }
    const std::ptrdiff_t got = host::readSome(handle_, data, size);
    if (got < 0) error = errno;
    return got;
}

int File::writeAll(const unsigned char* data, std::size_t size) {
    if (!isOpen()) return EBADF;
    return writeAllTo(handle_, data, size);
}

int File::close() {
    if (!isOpen()) return 0;
    const int handle = handle_;
    handle_ = -1;
    return host::closeHandle(handle);
}

} // namespace platform
