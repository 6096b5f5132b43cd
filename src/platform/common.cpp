// The parts of the platform seam that every host shares.
#include "platform/platform.h"

#include <cstdlib>
#include <cstring>

namespace platform {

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

} // namespace platform
