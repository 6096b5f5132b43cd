#include "sample_buffer.h"

namespace {
// Growth starts here and then makes the buffer four times as large. Where
// the block has to move as it grows (on Windows), every move costs fresh
// pages, so few moves are cheaper than small ones; memory asked for but not
// yet written is not touched, and costs no page.
constexpr std::size_t INITIAL_CAPACITY = std::size_t{64} * 1024;
constexpr std::size_t GROWTH_FACTOR = 4;
} // namespace

SampleBuffer::SampleBuffer(std::size_t limit) : block_(limit) {}

bool SampleBuffer::grow() {
    const std::size_t limit = block_.limit();
    const std::size_t needed = size_ + Frame{}.size();
    if (needed > limit || needed < size_) return false;
    std::size_t extra =
        capacity_ < INITIAL_CAPACITY ? INITIAL_CAPACITY : (GROWTH_FACTOR - 1) * capacity_;
    // When memory is short, smaller steps are tried, down to one frame.
    for (;;) {
        std::size_t capacity = limit - capacity_ < extra ? limit : capacity_ + extra;
        if (capacity < needed) capacity = needed;
        if (resize(capacity)) return true;
        if (capacity == needed) return false;
        extra /= 2;
    }
}

bool SampleBuffer::resize(std::size_t capacity) {
    if (!block_.resize(capacity)) {
        outOfMemory_ = true;
        return false;
    }
    outOfMemory_ = false;
    capacity_ = capacity;
    return true;
}
