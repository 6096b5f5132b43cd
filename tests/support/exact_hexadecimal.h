// The nearest double to a hexadecimal text, worked out bit by bit. Such a
// text is an integer times a power of two, so its rounding needs no library
// at all; the tests and the decimal fuzz target take this as the truth where
// the C library's strtod rounds some subnormal results wrongly. It shares no
// code with the conversion it checks.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

namespace reference {

inline constexpr std::uint64_t SIGN_BIT = 0x8000000000000000;
inline constexpr std::uint64_t INFINITY_BITS = 0x7FF0000000000000;

// Binary exponents of the lowest bit a double holds and of its highest
// leading bit, and how many bits a double holds.
inline constexpr long long LOWEST_BIT = -1074;
inline constexpr long long HIGHEST_LEADING_BIT = 1023;
inline constexpr long long PRECISION = 53;

// Far beyond both ends of the range even after the shifts of every digit a
// text can hold, so a clamped exponent rounds as the true one does.
inline constexpr long long EXPONENT_CLAMP = 1000000;

// The bits of a number, highest first and without leading zeros, and the
// binary exponent of the last of them.
struct BinaryDigits {
    std::vector<bool> bits;
    long long lowestExponent = 0;
};

// The bits of the double nearest to the number, ties to even: subnormal
// below 2^-1022, infinity when the rounded value reaches 2^1024.
inline std::uint64_t nearestDoubleBits(const BinaryDigits& number) {
    const auto size = static_cast<long long>(number.bits.size());
    if (size == 0) return 0;
    const long long leading = number.lowestExponent + size - 1;
    long long lowestKept = std::max(leading - (PRECISION - 1), LOWEST_BIT);
    // bits[0, kept) are kept; kept is at most 53, and zero or less when the
    // whole number lies below the lowest kept bit.
    const long long kept = leading - lowestKept + 1;
    std::uint64_t mantissa = 0;
    for (long long i = 0; i < kept; ++i)
        mantissa = mantissa * 2 + ((i < size && number.bits[static_cast<std::size_t>(i)]) ? 1 : 0);
    const bool half = kept >= 0 && kept < size && number.bits[static_cast<std::size_t>(kept)];
    bool belowHalf = false;
    for (long long i = std::max(kept + 1, 0LL); i < size; ++i)
        belowHalf = belowHalf || number.bits[static_cast<std::size_t>(i)];
    if (half && (belowHalf || mantissa % 2 == 1)) ++mantissa;
    if (mantissa == std::uint64_t{1} << PRECISION) {
        mantissa /= 2;
        ++lowestKept;
    }
    if (mantissa == 0) return 0;
    if (lowestKept + (PRECISION - 1) > HIGHEST_LEADING_BIT) return INFINITY_BITS;
    // A subnormal has lowestKept == -1074 and its mantissa as its bits; a
    // normal mantissa's leading bit adds the one to the biased exponent.
    return (static_cast<std::uint64_t>(lowestKept - LOWEST_BIT) << (PRECISION - 1)) + mantissa;
}

inline int hexDigitValue(char byte) {
    if (byte >= '0' && byte <= '9') return byte - '0';
    if (byte >= 'a' && byte <= 'f') return byte - 'a' + 10;
    if (byte >= 'A' && byte <= 'F') return byte - 'A' + 10;
    return -1;
}

// The bits of the double a text up to its first zero byte reads as, when it
// is hexadecimal: white space (bytes 9 to 13 and 32), an optional sign,
// "0x" or "0X", hexadecimal digits with at most one "." among them, and an
// optional "p" or "P" with an optional sign and at least one decimal digit.
// Without any digit after the "0x" the number is the zero before the "x".
// Nothing when the text is not hexadecimal.
inline std::optional<std::uint64_t> hexadecimalBits(const char* text) {
    const char* p = text;
    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    if (p[0] != '0' || (p[1] != 'x' && p[1] != 'X')) return std::nullopt;
    p += 2;

    BinaryDigits number;
    long long fractionDigits = 0;
    bool point = false;
    for (;; ++p) {
        const int digit = hexDigitValue(*p);
        if (digit >= 0) {
            fractionDigits += point ? 1 : 0;
            for (int bit = 3; bit >= 0; --bit) {
                const bool set = ((digit >> bit) & 1) != 0;
                if (set || !number.bits.empty()) number.bits.push_back(set);
            }
        } else if (*p == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }

    long long exponent = 0;
    if (*p == 'p' || *p == 'P') {
        const char* q = p + 1;
        bool negativeExponent = false;
        if (*q == '+' || *q == '-') {
            negativeExponent = *q == '-';
            ++q;
        }
        for (; *q >= '0' && *q <= '9'; ++q)
            exponent = std::min(exponent * 10 + (*q - '0'), EXPONENT_CLAMP);
        if (negativeExponent) exponent = -exponent;
    }
    number.lowestExponent = exponent - 4 * fractionDigits;
    return (negative ? SIGN_BIT : 0) | nearestDoubleBits(number);
}

} // namespace reference
