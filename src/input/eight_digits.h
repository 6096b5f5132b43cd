// Eight text bytes at once: how many of them lead as decimal digits, and the
// value of those digits. Where the machine has SSE2 (every x86-64, and the
// 32-bit Windows build) each step is done in its vector registers, which
// keeps it to 32-bit operations; elsewhere the bytes are one 64-bit word.
// Sixteen at once are two steps of eight, or one in SSE2.
#pragma once

#include "input/byte_block.h"
#include "input/integer_powers.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace eight_digits_detail {

// The eight bytes from `bytes` on, the first in the lowest byte of the word
// on a little-endian host.
inline std::uint64_t loadEight(const void* bytes) {
    std::uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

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

// The word-wide steps, on a little-endian host. After the XOR a digit byte
// holds 0 to 9; adding 0x76 sets the top bit of any byte above 9. A carry
// out of a byte can only spoil the bytes above the first non-digit, which do
// not count.
inline int leadingDigitCountOfWord(std::uint64_t word) {
    const std::uint64_t values = word ^ 0x3030303030303030;
    const std::uint64_t nonDigits = ((values + 0x7676767676767676) | values) & 0x8080808080808080;
    return std::countr_zero(nonDigits) >> 3;
}

// Shifted to the top, the digits are the last of an eight-digit number whose
// leading digits are zeros.
inline std::uint32_t digitsValueOfWord(std::uint64_t word, int count) {
    if (count == 0) return 0;
    return combine((word ^ 0x3030303030303030) << (8 * (8 - count)));
}

#if defined(__SSE2__)
// Each pair of 16-bit lanes combined into one 32-bit lane, the first times
// WEIGHT plus the second: digits into pairs with 10, pairs into quadruples
// with 100, quadruples into octuples with 10000.
template <short WEIGHT> __m128i combinedLanes(__m128i lanes) {
    return _mm_madd_epi16(lanes, _mm_set_epi16(1, WEIGHT, 1, WEIGHT, 1, WEIGHT, 1, WEIGHT));
}
#endif

} // namespace eight_digits_detail

// How many of the eight bytes from `bytes` on, from the first, are digits
// before the first byte that is none (0 to 8).
inline int leadingDigitCount(const void* bytes) {
#if defined(__SSE2__)
    // The upper eight bytes of the register are zeros, no digits, so the
    // count stops at eight.
    const std::uint32_t digits =
        byte_block_detail::digitMaskOf(_mm_loadl_epi64(static_cast<const __m128i*>(bytes)));
    return std::countr_one(digits);
#else
    return eight_digits_detail::leadingDigitCountOfWord(eight_digits_detail::loadEight(bytes));
#endif
}

// The value of the first `count` (0 to 8) bytes from `bytes` on, all of them
// digits, the first the most significant. All eight bytes are read.
inline std::uint32_t digitsValue(const void* bytes, int count) {
#if defined(__SSE2__)
    __m128i values =
        _mm_sub_epi8(_mm_loadl_epi64(static_cast<const __m128i*>(bytes)), _mm_set1_epi8('0'));
    // Moved up by the missing digits: zeros lead, the bytes after the
    // digits leave the word.
    values = _mm_sll_epi64(values, _mm_cvtsi32_si128(8 * (8 - count)));
    using eight_digits_detail::combinedLanes;
    values = combinedLanes<10>(_mm_unpacklo_epi8(values, _mm_setzero_si128()));
    values = combinedLanes<100>(_mm_packs_epi32(values, values));
    const auto high = static_cast<std::uint32_t>(_mm_cvtsi128_si32(values));
    const auto low = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(values, 4)));
    return high * 10000 + low;
#else
    return eight_digits_detail::digitsValueOfWord(eight_digits_detail::loadEight(bytes), count);
#endif
}

namespace eight_digits_detail {

// The inverse of 5^k modulo 2^64, k = 0 to 16: a multiple of 5^k times it
// is the multiple, exactly.
constexpr std::array<std::uint64_t, 17> makeInversesOfFive() {
    std::array<std::uint64_t, 17> inverses{};
    const auto powers = powersOf<std::uint64_t, 17>(5);
    for (std::size_t k = 0; k < inverses.size(); ++k) {
        // Newton's step doubles the bits that are right, from three.
        std::uint64_t x = powers[k];
        for (int step = 0; step < 5; ++step)
            x *= 2 - powers[k] * x;
        inverses[k] = x;
    }
    return inverses;
}

inline constexpr std::array<std::uint64_t, 17> INVERSES_OF_FIVE = makeInversesOfFive();

// Sixteen as two steps of eight, also the reference for the wide step.
inline std::uint64_t digitsValue16Scalar(const unsigned char* bytes, int count) {
    if (count <= 8) return digitsValue(bytes, count);
    return std::uint64_t{digitsValue(bytes, 8)} * INTEGER_POWERS_OF_TEN[count - 8] +
           digitsValue(bytes + 8, count - 8);
}

} // namespace eight_digits_detail

// How many of the sixteen bytes from `bytes` on, from the first, are digits
// before the first byte that is none (0 to 16).
inline int leadingDigitCount16(const void* bytes) {
    return std::countr_one(digitMask(static_cast<const unsigned char*>(bytes)));
}

#if defined(__SSE2__)
namespace eight_digits_detail {

// The sixteen places from `bytes` on as two numbers of eight places each,
// the first eight in `high`, the places from `count` on (0 to 16 and more)
// taken as zeros.
struct SixteenPlaces {
    std::uint32_t high;
    std::uint32_t low;
};

inline SixteenPlaces sixteenPlacesInHalves(const void* bytes, int count) {
    __m128i values =
        _mm_sub_epi8(_mm_loadu_si128(static_cast<const __m128i*>(bytes)), _mm_set1_epi8('0'));
    values = _mm_and_si128(values, byte_block_detail::placesBelow(count));
    const __m128i pairs =
        _mm_packs_epi32(combinedLanes<10>(_mm_unpacklo_epi8(values, _mm_setzero_si128())),
                        combinedLanes<10>(_mm_unpackhi_epi8(values, _mm_setzero_si128())));
    const __m128i quadruples = combinedLanes<100>(pairs);
    const __m128i octuples = combinedLanes<10000>(_mm_packs_epi32(quadruples, quadruples));
    return {static_cast<std::uint32_t>(_mm_cvtsi128_si32(octuples)),
            static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(octuples, 4)))};
}

// The same places as one number: the value of the first `count` digits
// times 10^(16 - count), as far as count reaches sixteen.
inline std::uint64_t sixteenPlaces(const void* bytes, int count) {
    const SixteenPlaces places = sixteenPlacesInHalves(bytes, count);
    return std::uint64_t{places.high} * 100000000 + places.low;
}

// For a count of digits from 0 to 17, how sixteenPlaces() becomes their
// value: up to sixteen, the places past the digits hold zeros, so the
// places are the value times 10^(16 - count), and that power is taken out
// again exactly, as a shift and a multiplication by the inverse of the
// power of five; for seventeen, multiplied by ten, with the seventeenth
// digit masked in.
struct PlacesToValue {
    std::uint64_t factor;
    std::uint32_t lastDigitMask;
    int shift;
};

constexpr std::array<PlacesToValue, 18> makePlacesToValue() {
    std::array<PlacesToValue, 18> steps{};
    for (std::size_t count = 0; count <= 16; ++count)
        steps[count] = {INVERSES_OF_FIVE[16 - count], 0, static_cast<int>(16 - count)};
    steps[17] = {10, ~std::uint32_t{0}, 0};
    return steps;
}

inline constexpr std::array<PlacesToValue, 18> PLACES_TO_VALUE = makePlacesToValue();

// The value of the seventeenth byte from `digits` on for a count of
// seventeen digits, and 0 for any count below.
inline std::uint32_t seventeenthDigit(const unsigned char* digits, int count) {
    return static_cast<std::uint32_t>(digits[16] - '0') &
           PLACES_TO_VALUE[static_cast<std::size_t>(count)].lastDigitMask;
}

} // namespace eight_digits_detail
#endif

// The value of the first `count` (0 to 16) bytes from `bytes` on, all of
// them digits, the first the most significant. All sixteen bytes are read.
inline std::uint64_t digitsValue16(const void* bytes, int count) {
#if defined(__SSE2__)
    const eight_digits_detail::PlacesToValue& step =
        eight_digits_detail::PLACES_TO_VALUE[static_cast<std::size_t>(count)];
    return (eight_digits_detail::sixteenPlaces(bytes, count) >> step.shift) * step.factor;
#else
    return eight_digits_detail::digitsValue16Scalar(static_cast<const unsigned char*>(bytes),
                                                    count);
#endif
}

// The value of the first `count` (0 to 17) bytes from `bytes` on, as
// digitsValue16() gives it and, for seventeen, with the seventeenth digit
// too. All seventeen bytes are read. Sixteen and seventeen take the same
// steps: the shortest texts that read back as the same double have either
// at random, and a branch between them would be mispredicted on every
// other field.
inline std::uint64_t digitsValue17(const void* bytes, int count) {
    const auto* const digits = static_cast<const unsigned char*>(bytes);
#if defined(__SSE2__)
    const eight_digits_detail::PlacesToValue& step =
        eight_digits_detail::PLACES_TO_VALUE[static_cast<std::size_t>(count)];
    return (eight_digits_detail::sixteenPlaces(bytes, count) >> step.shift) * step.factor +
           eight_digits_detail::seventeenthDigit(digits, count);
#else
    if (count <= 16) return eight_digits_detail::digitsValue16Scalar(digits, count);
    return eight_digits_detail::digitsValue16Scalar(digits, 16) * 10 +
           static_cast<unsigned>(digits[16] - '0');
#endif
}

// The value of the first `count` (0 to 17) bytes from `bytes` on, all of
// them digits, times 10^(17 - count): the seventeen places, the places past
// the digits zeros, as the double nearest to them. With SSE2 the places come
// to a double without a 64-bit integer, which a 32-bit build takes in two
// registers and several steps. All seventeen bytes are read.
inline double seventeenPlacesClose(const void* bytes, int count) {
#if defined(__SSE2__)
    const auto* const digits = static_cast<const unsigned char*>(bytes);
    const eight_digits_detail::SixteenPlaces places =
        eight_digits_detail::sixteenPlacesInHalves(bytes, count);
    // The last nine places, below 10^9 and so within an int; the first
    // eight times 10^9 is a double exactly (10^9 is 2^9 times an odd number
    // below 2^21), so the sum is the one rounding.
    const auto lastNine = static_cast<std::int32_t>(
        places.low * 10 + eight_digits_detail::seventeenthDigit(digits, count));
    return static_cast<double>(static_cast<std::int32_t>(places.high)) * 1e9 +
           static_cast<double>(lastNine);
#else
    return static_cast<double>(digitsValue17(bytes, count) *
                               INTEGER_POWERS_OF_TEN[static_cast<std::size_t>(17 - count)]);
#endif
}
