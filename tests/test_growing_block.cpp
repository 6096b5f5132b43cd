#include "platform/platform.h"

#include <cstddef>
#include <cstdint>
#include <gtest/gtest.h>

namespace {

unsigned char byteAt(std::size_t i) {
    return static_cast<unsigned char>(i * 7 + i / 251);
}

// The bytes held survive every growth, within a page, across pages and
// across the first large page, whether the block grows in room set aside
// for its limit or on the heap (a limit that no room can hold); a released
// block can grow again.
TEST(GrowingBlock, KeepsItsBytesAsItGrows) {
    for (const std::size_t limit : {std::size_t{5000000}, std::size_t{2147483647}, SIZE_MAX}) {
        SCOPED_TRACE(limit);
        platform::GrowingBlock block(limit);
        for (int round = 0; round < 2; ++round) {
            std::size_t held = 0;
            for (const std::size_t size : {1, 4096, 4097, 70000, 2200000, 5000000}) {
                ASSERT_TRUE(block.resize(size)) << size;
                ASSERT_NE(block.data(), nullptr);
                for (std::size_t i = 0; i < held; ++i)
                    ASSERT_EQ(block.data()[i], byteAt(i)) << "at " << i << " after " << size;
                for (std::size_t i = held; i < size; ++i)
                    block.data()[i] = byteAt(i);
                held = size;
            }
            ASSERT_TRUE(block.resize(10)) << "a smaller size keeps the block";
            EXPECT_EQ(block.data()[9], byteAt(9));
            block.release();
            EXPECT_EQ(block.data(), nullptr);
        }
    }
}

} // namespace
