// Decimal digits with at most one "." among them, read into a 64-bit
// mantissa that keeps the leading significant digits and counts the rest:
// the first stage of the plain and the full decimal conversion.
#pragma once

#include "input/byte_block.h"
#include "input/eight_digits.h"
#include "input/integer_powers.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

// Up to this many digits the mantissa holds them exactly.
inline constexpr int MANTISSA_DIGITS_EXACT = 19;

template <typename Byte> bool isDecimalDigit(Byte byte) {
    return byte >= '0' && byte <= '9';
}

namespace digit_run_detail {
// The value of each byte as a hexadecimal digit, or -1: a table, since the
// digits and letters of one text alternate at random.
constexpr std::array<signed char, 256> makeHexDigitValues() {
    std::array<signed char, 256> values{};
    for (int byte = 0; byte < 256; ++byte) {
        const int lower = byte | 0x20;
        values[static_cast<std::size_t>(byte)] =
            static_cast<signed char>(byte >= '0' && byte <= '9'     ? byte - '0'
                                     : lower >= 'a' && lower <= 'f' ? lower - 'a' + 10
                                                                    : -1);
    }
    return values;
}
inline constexpr std::array<signed char, 256> HEX_DIGIT_VALUES = makeHexDigitValues();
} // namespace digit_run_detail

// The value of `byte` as a hexadecimal digit (either case), or -1.
inline int hexDigitValue(char byte) {
    return digit_run_detail::HEX_DIGIT_VALUES[static_cast<unsigned char>(byte)];
}

template <typename Byte> struct DigitRun {
    const Byte* end;
    // The value of the digits up to the last that leaves at most
    // MANTISSA_DIGITS_EXACT significant ones; the digits after it are cut.
    std::uint64_t mantissa;
    int digits; // all of them, with leading zeros
    int fractionDigits;
    int cutDigits;
    bool point;
};

namespace digit_run_detail {

// Every power of ten a mantissa meets is in the table.
static_assert(MANTISSA_DIGITS_EXACT <= INTEGER_POWER_OF_TEN_MAX);

// Below INTEGER_POWERS_OF_TEN[MANTISSA_DIGITS_EXACT - count], a mantissa takes
// `count` more digits and keeps at most MANTISSA_DIGITS_EXACT significant.
inline bool takesAll(std::uint64_t mantissa, int count) {
    return mantissa < INTEGER_POWERS_OF_TEN[MANTISSA_DIGITS_EXACT - count];
}

// How many decimal digits a nonzero mantissa of at least `atLeast` digits
// has.
inline int decimalLength(std::uint64_t mantissa, int atLeast = 1) {
    int length = atLeast;
    while (length < MANTISSA_DIGITS_EXACT && mantissa >= INTEGER_POWERS_OF_TEN[length])
        ++length;
    return length;
}

// The digits of one step of eight or of sixteen bytes.
template <int WIDTH> int leadingDigitsOf(const void* bytes) {
    if constexpr (WIDTH == 16) return leadingDigitCount16(bytes);
    return leadingDigitCount(bytes);
}

template <int WIDTH> std::uint64_t valueOfDigits(const void* bytes, int count) {
    if constexpr (WIDTH == 16) return digitsValue16(bytes, count);
    return digitsValue(bytes, count);
}

// The `count` digits at `p`, added to the mantissa as far as it has room
// for them; the rest are cut. From the first cut on the mantissa holds
// MANTISSA_DIGITS_EXACT digits and has no room left.
template <int WIDTH, typename Byte>
inline void addStep(const Byte* p, int count, std::uint64_t& mantissa, int& cutDigits) {
    if (takesAll(mantissa, count)) {
        mantissa = mantissa * INTEGER_POWERS_OF_TEN[count] + valueOfDigits<WIDTH>(p, count);
        return;
    }
    const int room =
        MANTISSA_DIGITS_EXACT - decimalLength(mantissa, MANTISSA_DIGITS_EXACT - count + 1);
    mantissa = mantissa * INTEGER_POWERS_OF_TEN[room] + valueOfDigits<WIDTH>(p, room);
    cutDigits += count - room;
}

// The digits from `p` on, added to `mantissa`; returns where they end.
template <typename Byte>
inline const Byte* addDigits(const Byte* p, const Byte* end, std::uint64_t& mantissa,
                             int& cutDigits) {
    if constexpr (std::endian::native == std::endian::little) {
        // Sixteen or eight bytes at a time while they are at hand: the
        // digits among them are counted and converted without a loop over
        // the bytes.
        while (end - p >= 16) {
            const int count = leadingDigitsOf<16>(p);
            addStep<16>(p, count, mantissa, cutDigits);
            p += count;
            if (count < 16) return p;
        }
        while (end - p >= 8) {
            const int count = leadingDigitsOf<8>(p);
            addStep<8>(p, count, mantissa, cutDigits);
            p += count;
            if (count < 8) return p;
        }
    }
    for (; p != end && isDecimalDigit(*p); ++p) {
        if (takesAll(mantissa, 1)) {
            mantissa = mantissa * 10 + static_cast<unsigned>(*p - '0');
        } else {
            ++cutDigits;
        }
    }
    return p;
}

} // namespace digit_run_detail

// The run of digits from `p` on, with at most one "." anywhere in it; it may
// hold no digit at all.
template <typename Byte> inline DigitRun<Byte> readDigitRun(const Byte* p, const Byte* const end) {
    const Byte* const begin = p;
    std::uint64_t mantissa = 0;
    int cutDigits = 0;
    // Samples mostly carry one digit before the point.
    if (end - p >= 2 && isDecimalDigit(p[0]) && p[1] == '.') {
        mantissa = static_cast<unsigned>(p[0] - '0');
        ++p;
    } else {
        p = digit_run_detail::addDigits(p, end, mantissa, cutDigits);
    }
    const Byte* fractionBegin = nullptr;
    if (p != end && *p == '.') {
        fractionBegin = ++p;
        p = digit_run_detail::addDigits(p, end, mantissa, cutDigits);
    }
    const bool point = fractionBegin != nullptr;
    const int fractionDigits = point ? static_cast<int>(p - fractionBegin) : 0;
    const int digits = static_cast<int>(p - begin) - (point ? 1 : 0);
    return {p, mantissa, digits, fractionDigits, cutDigits, point};
}

// The steps for a run read at once, from masks of the bytes where it
// stands.
namespace digit_run_detail {

// The bytes one mask covers.
inline constexpr int MASKED = 2 * static_cast<int>(BLOCK_SIZE);

// The most bytes valueOfRun() loads.
inline constexpr int RUN_STEP_READS = 16 + 8;

// The value of `count` digits (0 to MANTISSA_DIGITS_EXACT) from `p` on, in
// steps of sixteen and eight; at most RUN_STEP_READS bytes are loaded.
template <typename Byte>
[[gnu::always_inline]] inline std::uint64_t valueOfRun(const Byte* p, int count) {
    if (count <= 8) return digitsValue(p, count);
    if (count <= 17) return digitsValue17(p, count);
    return digitsValue16(p, 16) * INTEGER_POWERS_OF_TEN[count - 16] +
           digitsValue(p + 16, count - 16);
}

// A mask of the MASKED bytes fits 32 bits, so its bit scans are single
// instructions in the 32-bit builds too.
static_assert(MASKED <= 32);

// Bit i set where byte i of the MASKED bytes from `p` on is a digit, or
// where it is `byte`.
template <typename Byte> std::uint32_t digitsAmongMasked(const Byte* p) {
    const auto* bytes = static_cast<const unsigned char*>(static_cast<const void*>(p));
    return digitMask(bytes) | digitMask(bytes + BLOCK_SIZE) << BLOCK_SIZE;
}

template <typename Byte> std::uint32_t bytesAmongMasked(const Byte* p, unsigned char byte) {
    const auto* bytes = static_cast<const unsigned char*>(static_cast<const void*>(p));
    return equalMask(bytes, byte) | equalMask(bytes + BLOCK_SIZE, byte) << BLOCK_SIZE;
}

// The bits of such a mask from bit `at` on (0 up to MASKED + 1), moved to
// the bottom; past the mask there are none.
inline std::uint32_t maskFrom(std::uint32_t mask, int at) {
    return static_cast<std::uint32_t>(std::uint64_t{mask} >> at);
}

} // namespace digit_run_detail
