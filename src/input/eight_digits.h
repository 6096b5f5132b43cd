// Eight text bytes at once, as one 64-bit word.
#pragma once

#include <cstdint>
#include <cstring>

// The eight bytes from `bytes` on, the first in the lowest byte of the word
// on a little-endian host.
inline std::uint64_t loadEight(const void* bytes) {
    std::uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

// Are all eight bytes digits? The test looks at each byte alone, so it
// holds in either byte order.
// Adding 6 carries a byte out of 0x30..0x3F exactly when it is above "9".
inline bool areEightDigits(std::uint64_t word) {
    return ((word & 0xF0F0F0F0F0F0F0F0) |
            (((word + 0x0606060606060606) & 0xF0F0F0F0F0F0F0F0) >> 4)) == 0x3333333333333333;
}

// The value of eight digits, the first in the lowest byte: pairs, then
// quadruples are combined within the word.
inline std::uint32_t eightDigitsValue(std::uint64_t word) {
    word -= 0x3030303030303030;
    word = word * 10 + (word >> 8); // bytes 0, 2, 4, 6 hold two-digit values
    constexpr std::uint64_t PAIRS = 0x000000FF000000FF;
    constexpr std::uint64_t HIGH_WEIGHTS = 100 + (std::uint64_t{1000000} << 32);
    constexpr std::uint64_t LOW_WEIGHTS = 1 + (std::uint64_t{10000} << 32);
    return static_cast<std::uint32_t>(
        ((word & PAIRS) * HIGH_WEIGHTS + ((word >> 16) & PAIRS) * LOW_WEIGHTS) >> 32);
}
