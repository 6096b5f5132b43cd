// The block masks and searches against their plain byte by byte statements.
#include "edgy_bytes.h"
#include "input/byte_block.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace {

// A set as the field scanner uses one: bytes on both sides of the digits,
// a line end, and a byte with its top bit set.
[[maybe_unused]] constexpr std::array<unsigned char, 5> SOME_BYTES = {'/', ':', 0x0A, 0x89, ' '};
// Two bytes that differ only in bit 5 are tested as one; 'd' and ' ' have
// their partners ('D', 0x00) among the bytes tested, not in the set.
[[maybe_unused]] constexpr std::array<unsigned char, 6> PAIRED_BYTES = {'e', 0x89, 'E',
                                                                        'd', 0xA9, ' '};

TEST(ByteBlock, MasksAsTheBytesSay) {
    std::mt19937 random(11);
    for (int round = 0; round < 100000; ++round) {
        const std::array<unsigned char, 16> block = edgyBytes(random);
        ASSERT_EQ(equalMask(block.data(), 0x0D),
                  byte_block_detail::equalMaskScalar(block.data(), 0x0D));
        ASSERT_EQ(digitMask(block.data()), byte_block_detail::digitMaskScalar(block.data()));
#if defined(__SSE2__)
        const auto expectAnyOf = [&block, round ]<const auto & SET>() {
            std::uint32_t anyOfThem = 0;
            for (unsigned char byte : SET)
                anyOfThem |= byte_block_detail::equalMaskScalar(block.data(), byte);
            ASSERT_EQ(byte_block_detail::maskOf(
                          byte_block_detail::anyOf<SET>(byte_block_detail::load(block.data()))),
                      anyOfThem)
                << round;
        };
        expectAnyOf.operator()<SOME_BYTES>();
        expectAnyOf.operator()<PAIRED_BYTES>();
#endif
    }
}

constexpr std::array<unsigned char, 1> CTRL_Z = {0x1A};
constexpr std::array<unsigned char, 2> CTRL_Z_OR_LF = {0x1A, 0x0A};

// The first of the bytes wanted, wherever it falls among the steps of four
// blocks, the single blocks and the bytes past the last whole one; a second
// one later must not be taken for it, nor a byte of the set that comes later.
TEST(ByteBlock, FirstIndexOfFindsTheFirstOne) {
    constexpr std::size_t SIZE = 150;
    for (std::size_t size : {std::size_t{0}, std::size_t{15}, std::size_t{64}, SIZE}) {
        for (std::size_t first = 0; first <= size; ++first) {
            std::vector<unsigned char> bytes(size, 0x1B);
            if (first < size) bytes[first] = 0x1A;
            if (first + 20 < size) bytes[first + 20] = 0x1A;
            if (first + 21 < size) bytes[first + 21] = 0x0A;
            ASSERT_EQ(firstIndexOf<CTRL_Z>(bytes.data(), size), first) << size << " " << first;
            ASSERT_EQ(firstIndexOf<CTRL_Z_OR_LF>(bytes.data(), size), first)
                << size << " " << first;
            if (first < size) bytes[first] = 0x0A;
            ASSERT_EQ(firstIndexOf<CTRL_Z_OR_LF>(bytes.data(), size), first)
                << size << " " << first;
        }
    }
}

// A zero byte or the other byte anywhere among the blocks and bytes shown is
// seen, and no byte next to them is taken for one.
TEST(ByteBlock, ZeroOrByteWatchSeesEitherWherever) {
    constexpr std::size_t SIZE = 70;
    for (const int wanted : {-1, 0x00, 0x1A}) {
        for (std::size_t at = 0; at <= SIZE; ++at) {
            std::vector<unsigned char> bytes(SIZE, 0x01);
            for (std::size_t i = 0; i < SIZE; i += 3)
                bytes[i] = i % 2 == 0 ? 0xFF : 0x1B;
            const bool placed = wanted >= 0 && at < SIZE;
            if (placed) bytes[at] = static_cast<unsigned char>(wanted);
            for (std::size_t blocks = 0; blocks * BLOCK_SIZE <= SIZE; ++blocks) {
                ZeroOrByteWatch<0x1A> watch;
                for (std::size_t b = 0; b < blocks; ++b)
                    watch.watchBlock(bytes.data() + b * BLOCK_SIZE);
                watch.watchBytes(bytes.data() + blocks * BLOCK_SIZE, SIZE - blocks * BLOCK_SIZE);
                ASSERT_EQ(watch.seen(), placed) << wanted << " " << at << " " << blocks;
            }
        }
    }
}

// Three blocks checked at once, as a record of a remembered shape is: a
// byte outside its bound in any block, just below or just above, fails the
// whole check; bytes at either end of a bound pass.
TEST(ByteBlock, AllWithinChecksEveryBlock) {
    constexpr std::size_t BYTES = 3 * BLOCK_SIZE;
    std::mt19937 random(12);
    for (int round = 0; round < 20000; ++round) {
        std::array<unsigned char, BYTES> lowest{};
        std::array<unsigned char, BYTES> spans{};
        std::array<unsigned char, BYTES> bytes{};
        for (std::size_t i = 0; i < BYTES; ++i) {
            lowest[i] = static_cast<unsigned char>(random());
            // Spans of 0 (a byte that must stay), 9 (a digit), anything.
            const unsigned room = 255U - lowest[i];
            const unsigned pick = random() % 3;
            spans[i] = static_cast<unsigned char>(pick == 0   ? 0
                                                  : pick == 1 ? std::min(9U, room)
                                                              : room);
            // Mostly within, often at a bound; now and then one past it,
            // where a wrong comparison shows, so that about a quarter of
            // the rounds pass.
            const unsigned span = spans[i];
            const auto inside = static_cast<int>(random() % 3 == 0   ? 0U
                                                 : random() % 2 == 0 ? span
                                                                     : random() % (span + 1));
            const int outside = random() % 2 == 0 ? -1 : spans[i] + 1;
            bytes[i] =
                static_cast<unsigned char>(lowest[i] + (random() % 100 < 97 ? inside : outside));
        }
        for (std::size_t blocks = 1; blocks <= 3; ++blocks)
            ASSERT_EQ(allWithin(bytes.data(), lowest.data(), spans.data(), blocks),
                      byte_block_detail::allWithinScalar(bytes.data(), lowest.data(), spans.data(),
                                                         blocks))
                << round << " " << blocks;
    }
}

} // namespace
