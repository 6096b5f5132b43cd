// Unsigned 128-bit integers, as far as the exact decimal conversion needs
// them: the product of two 64-bit integers, a shift to the left and a
// comparison. Where the compiler has a 128-bit type the steps use it;
// elsewhere (the 32-bit builds) they are done in 32-bit halves.
#pragma once

#include <bit>
#include <cstdint>

struct WideInteger {
    std::uint64_t high;
    std::uint64_t low;
};

namespace wide_integer_detail {

// The plain statement of the product, also the reference for the wide one.
inline WideInteger productByHalves(std::uint64_t a, std::uint64_t b) {
    const std::uint64_t aLow = a & 0xFFFFFFFF;
    const std::uint64_t aHigh = a >> 32;
    const std::uint64_t bLow = b & 0xFFFFFFFF;
    const std::uint64_t bHigh = b >> 32;
    const std::uint64_t lowLow = aLow * bLow;
    const std::uint64_t lowHigh = aLow * bHigh;
    const std::uint64_t highLow = aHigh * bLow;
    const std::uint64_t highHigh = aHigh * bHigh;
    // The middle column sums three numbers below 2^32 each: no carry is lost.
    const std::uint64_t middle = (lowLow >> 32) + (lowHigh & 0xFFFFFFFF) + (highLow & 0xFFFFFFFF);
    return {highHigh + (lowHigh >> 32) + (highLow >> 32) + (middle >> 32),
            (middle << 32) | (lowLow & 0xFFFFFFFF)};
}

} // namespace wide_integer_detail

#if defined(__SIZEOF_INT128__)
// A compiler extension, named once.
__extension__ using NativeWideInteger = unsigned __int128;
#endif

inline WideInteger wideProduct(std::uint64_t a, std::uint64_t b) {
#if defined(__SIZEOF_INT128__)
    const NativeWideInteger product = static_cast<NativeWideInteger>(a) * b;
    return {static_cast<std::uint64_t>(product >> 64), static_cast<std::uint64_t>(product)};
#else
    return wide_integer_detail::productByHalves(a, b);
#endif
}

// How many bits the value takes, 0 for zero.
inline int bitWidth(WideInteger value) {
    return value.high != 0 ? 64 + static_cast<int>(std::bit_width(value.high))
                           : static_cast<int>(std::bit_width(value.low));
}

// The value times 2^shift, for a shift of 0 to 127 that keeps every bit.
inline WideInteger shiftedLeft(WideInteger value, int shift) {
    if (shift == 0) return value;
    if (shift >= 64) return {value.low << (shift - 64), 0};
    return {(value.high << shift) | (value.low >> (64 - shift)), value.low << shift};
}

// Negative, zero or positive as `a` is below, equal to or above `b`.
inline int compareWide(WideInteger a, WideInteger b) {
    if (a.high != b.high) return a.high < b.high ? -1 : 1;
    if (a.low != b.low) return a.low < b.low ? -1 : 1;
    return 0;
}
