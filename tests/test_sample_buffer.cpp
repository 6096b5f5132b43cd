/*
 * Checks that a SampleBuffer keeps four-byte frames in order while it grows and refuses a frame
 * that would pass its byte limit.
 */
#include "sample_buffer.h"

#include <gtest/gtest.h>

namespace {

// Puts the low 24 bits of the index into the first three bytes, so all 300000 frames of the growth
// test differ.
Frame frameNumber(std::size_t i) {
    return {static_cast<unsigned char>(i), static_cast<unsigned char>(i >> 8),
            static_cast<unsigned char>(i >> 16), 0xA5};
}

TEST(SampleBuffer, KeepsEveryFrameInOrderAcrossGrowth) {
    SampleBuffer buffer;
    constexpr std::size_t frames = 300000; // several growth steps
    for (std::size_t i = 0; i < frames; ++i)
        ASSERT_TRUE(buffer.append(frameNumber(i)));
    ASSERT_EQ(buffer.size(), 4 * frames);
    for (std::size_t i = 0; i < frames; ++i) {
        const Frame expected = frameNumber(i);
        ASSERT_TRUE(std::equal(expected.begin(), expected.end(), buffer.data() + 4 * i)) << i;
    }
}

TEST(SampleBuffer, RefusesTheFrameThatWouldPassTheLimit) {
    struct Case {
        std::size_t limit;
        std::size_t frames;
    };
    // Only whole frames fit: 70001 bytes hold 17500 frames, 70000 bytes, and the next would need
    // 70004.
    for (const Case c : {Case{0, 0}, Case{3, 0}, Case{8, 2}, Case{11, 2}, Case{70001, 17500}}) {
        SampleBuffer buffer(c.limit);
        std::size_t held = 0;
        while (buffer.append(frameNumber(held)))
            ++held;
        EXPECT_EQ(held, c.frames) << c.limit;
        EXPECT_EQ(buffer.size(), 4 * c.frames);
        EXPECT_FALSE(buffer.outOfMemory());
        EXPECT_FALSE(buffer.append(frameNumber(0))) << "stays refused";
    }
}

} // namespace
