// Eight text bytes at once, as one 64-bit word, on a little-endian host.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

// The eight bytes from `bytes` on, the first in the lowest byte of the word
// on a little-endian host.
inline std::uint64_t loadEight(const void* bytes) {
    std::uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

namespace eight_digits_detail {
// Eight digit values 0 to 9, the first in the lowest byte: pairs, then
// quadruples are combined within the word.
inline std::uint32_t combine(std::uint64_t values) {
    values = values * 10 + (values >> 8); // bytes 0, 2, 4, 6 hold two-digit values
    constexpr std::uint64_t PAIRS = 0x000000FF000000FF;
    constexpr std::uint64_t HIGH_WEIGHTS = 100 + (std::uint64_t{1000000} << 32);
    constexpr std::uint64_t LOW_WEIGHTS = 1 + (std::uint64_t{10000} << 32);
    return static_cast<std::uint32_t>(
        ((values & PAIRS) * HIGH_WEIGHTS + ((values >> 16) & PAIRS) * LOW_WEIGHTS) >> 32);
}
} // namespace eight_digits_detail

// How many of the bytes, from the lowest on, are digits before the first
// byte that is none (0 to 8).
// After the XOR a digit byte holds 0 to 9; adding 0x76 sets the top bit of
// any byte above 9. A carry out of a byte can only spoil the bytes above the
// first non-digit, which do not count.
inline int leadingDigitCount(std::uint64_t word) {
    const std::uint64_t values = word ^ 0x3030303030303030;
    const std::uint64_t nonDigits = ((values + 0x7676767676767676) | values) & 0x8080808080808080;
    return std::countr_zero(nonDigits) >> 3;
}

// The value of the first `count` (0 to 8) bytes, all digits, the first in
// the lowest byte. Shifted to the top, they are the last digits of an
// eight-digit number whose leading digits are zeros.
inline std::uint32_t leadingDigitsValue(std::uint64_t word, int count) {
    if (count == 0) return 0;
    const std::uint64_t values = word ^ 0x3030303030303030;
    return eight_digits_detail::combine(values << (8 * (8 - count)));
}
