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
