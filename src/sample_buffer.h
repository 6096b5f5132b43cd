// The frames of the run, held in memory until the input is exhausted.
#pragma once

#include "frame.h"
#include "platform/platform.h"

#include <cstddef>
#include <cstring>
#include <span>

inline constexpr std::size_t SAMPLE_BUFFER_LIMIT = 2147483647; // a 31-bit count

class SampleBuffer {
  public:
    // `limit` caps the length in bytes; tests lower it to reach the cap.
    explicit SampleBuffer(std::size_t limit = SAMPLE_BUFFER_LIMIT);
    SampleBuffer(const SampleBuffer&) = delete;
    SampleBuffer& operator=(const SampleBuffer&) = delete;

    // Adds the frame after the bytes held. False, with nothing added, when
    // the limit would be passed or memory ran out.
    bool append(const Frame& frame) {
        if (capacity_ - size_ < frame.size() && !grow()) return false;
        std::memcpy(block_.data() + size_, frame.data(), frame.size());
        size_ += frame.size();
        return true;
    }

    const unsigned char* data() const { return block_.data(); }
    std::size_t size() const { return size_; }
    std::span<const unsigned char> bytes() const { return {data(), size_}; }
    std::size_t limit() const { return block_.limit(); }
    // True after an append failed because memory could not be obtained.
    bool outOfMemory() const { return outOfMemory_; }

  private:
    bool grow();
    bool resize(std::size_t capacity);

    platform::GrowingBlock block_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
    bool outOfMemory_ = false;
};
