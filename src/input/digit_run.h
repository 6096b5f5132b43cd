// Decimal digits with at most one "." among them, read into a 64-bit
// mantissa: the first stage of the plain and the full decimal conversion.
#pragma once

#include "input/eight_digits.h"

#include <bit>
#include <cstdint>

// Up to this many digits the mantissa holds them exactly.
inline constexpr int MANTISSA_DIGITS_EXACT = 19;

template <typename Byte> bool isDecimalDigit(Byte byte) {
    return byte >= '0' && byte <= '9';
}

template <typename Byte> struct DigitRun {
    const Byte* end;
    std::uint64_t mantissa; // wraps past MANTISSA_DIGITS_EXACT digits
    int digits;
    int fractionDigits;
    bool point;
};

namespace digit_run_detail {

inline constexpr std::uint64_t POWERS_OF_TEN[] = {1,      10,      100,      1000,     10000,
                                                  100000, 1000000, 10000000, 100000000};

// The digits from `p` on, added to `mantissa`; returns where they end.
template <typename Byte>
inline const Byte* addDigits(const Byte* p, const Byte* end, std::uint64_t& mantissa) {
    if constexpr (std::endian::native == std::endian::little) {
        // Eight bytes at a time while eight are at hand: the digits among
        // them are counted and converted without a loop over the bytes.
        while (end - p >= 8) {
            const int count = leadingDigitCount(p);
            mantissa = mantissa * POWERS_OF_TEN[count] + digitsValue(p, count);
            p += count;
            if (count < 8) return p;
        }
    }
    for (; p != end && isDecimalDigit(*p); ++p)
        mantissa = mantissa * 10 + static_cast<unsigned>(*p - '0');
    return p;
}

} // namespace digit_run_detail

// The run of digits from `p` on, with at most one "." anywhere in it; it may
// hold no digit at all.
template <typename Byte> inline DigitRun<Byte> readDigitRun(const Byte* p, const Byte* const end) {
    const Byte* const begin = p;
    std::uint64_t mantissa = 0;
    // Samples mostly carry one digit before the point.
    if (end - p >= 2 && isDecimalDigit(p[0]) && p[1] == '.') {
        mantissa = static_cast<unsigned>(p[0] - '0');
        ++p;
    } else {
        p = digit_run_detail::addDigits(p, end, mantissa);
    }
    const Byte* fractionBegin = nullptr;
    if (p != end && *p == '.') {
        fractionBegin = ++p;
        p = digit_run_detail::addDigits(p, end, mantissa);
    }
    const bool point = fractionBegin != nullptr;
    const int fractionDigits = point ? static_cast<int>(p - fractionBegin) : 0;
    const int digits = static_cast<int>(p - begin) - (point ? 1 : 0);
    return {p, mantissa, digits, fractionDigits, point};
}
