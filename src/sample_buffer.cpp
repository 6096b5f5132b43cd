#include "sample_buffer.h"

#include <cstdlib>

namespace {
// Growth starts here and then adds half of what is held. Large blocks are
// mapped by the allocator, so realloc moves pages rather than bytes and the
// memory touched stays close to what the frames need.
constexpr std::size_t INITIAL_CAPACITY = std::size_t{64} * 1024;
} // namespace

SampleBuffer::SampleBuffer(std::size_t limit) : limit_(limit) {}

SampleBuffer::~SampleBuffer() {
    std::free(data_);
}

bool SampleBuffer::grow() {
    const std::size_t needed = size_ + Frame{}.size();
    if (needed > limit_ || needed < size_) return false;
    std::size_t capacity =
        capacity_ < INITIAL_CAPACITY ? INITIAL_CAPACITY : capacity_ + capacity_ / 2;
    if (capacity > limit_ || capacity < capacity_) capacity = limit_;
    if (resize(capacity)) return true;
    // Asking for less may still succeed when memory is nearly exhausted.
    return resize(needed);
}

bool SampleBuffer::resize(std::size_t capacity) {
    void* moved = std::realloc(data_, capacity);
    if (moved == nullptr) {
        outOfMemory_ = true;
        return false;
    }
    outOfMemory_ = false;
    data_ = static_cast<unsigned char*>(moved);
    capacity_ = capacity;
    return true;
}
