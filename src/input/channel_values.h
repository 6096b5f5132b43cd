// A record's two channel values from their digits at known places: the
// digits before and after each point, one channel after the other or both
// at once in SSE2 registers. Both ways give the singles the field reader
// gives for the same texts.
#pragma once

#include "input/close_double.h"
#include "input/eight_digits.h"
#include "input/exact_decimal.h"

#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace channel_values {

// Digits of a channel before its point, and after it, that the memo takes:
// values below 10^4 with at most eight decimals.
inline constexpr int WHOLE_DIGITS_MAX = 4;
inline constexpr int FRACTION_DIGITS_MAX = 8;

// A channel's value as a single: the digits m over 10^k as the reader takes
// them, rounded to double and then to single, for m < 10^12 and k <= 8.
//
// The reader divides exactly; here the double of m is multiplied by the
// double nearest 10^-k instead, which lies within 2 units in the last place
// of the double (2^-52 relative) of x = m / 10^k. That changes no single:
// with |x| in [2^e, 2^(e+1)), e <= 13, every single rounding boundary near x
// is a midpoint of the form odd * 2^(f-24), f being e or e-1. Its distance
// from x is |m * 2^(24-f) - odd * 10^k| / (10^k * 2^(24-f)), and since
// 24 - f - k >= 2 the numerator is 2^k times an odd number, so at least
// 2^k: the distance is at least 2^(f-24) / 5^k, which is 2^27 / 5^k >= 343
// units of the double at x. Both doubles thus lie on the same side of every
// boundary and round to the same single. The field reader's tests walk the
// digits near such boundaries.
inline float singleOfDecimal(std::uint32_t whole, std::uint32_t fraction, int fractionDigits,
                             bool negative) {
    // Both parts are below 2^53 and so is the sum: the double of m is exact.
    const double mantissa = static_cast<double>(whole) * EXACT_POWERS_OF_TEN[fractionDigits] +
                            static_cast<double>(fraction);
    const double magnitude = mantissa * INVERSE_POWERS_OF_TEN[fractionDigits];
    return static_cast<float>(negative ? -magnitude : magnitude);
}

// Where a channel's digits stand in a record, before and after its point:
// at most four before it and eight after it.
struct ChannelDigits {
    std::uint8_t whole = 0;
    std::uint8_t wholeCount = 0;
    std::uint8_t fraction = 0;
    std::uint8_t fractionCount = 0;
    bool negative = false;
};

// The two channel values of a record.
struct ChannelValues {
    float first = 0.0f;
    float second = 0.0f;
};

// What the wide step needs of both channels, worked out once per shape.
struct WideChannels {
    std::uint8_t offsets[4] = {};    // first whole, first fraction, second whole, second fraction
    int shifts[4] = {};              // bits each part moves up by, behind leading zeros
    double scales[2] = {1.0, 1.0};   // 10^k per channel
    double inverses[2] = {1.0, 1.0}; // the double nearest 10^-k
    double signs[2] = {0.0, 0.0};    // -0.0 for a negative channel
};

// Both channels' values from their digits, one channel after the other; the
// plain statement of the step.
inline ChannelValues valuesOneByOne(const unsigned char* record, const ChannelDigits& first,
                                    const ChannelDigits& second) {
    const auto valueOf = [record](const ChannelDigits& digits) {
        return singleOfDecimal(digitsValue(record + digits.whole, digits.wholeCount),
                               digitsValue(record + digits.fraction, digits.fractionCount),
                               digits.fractionCount, digits.negative);
    };
    return {valueOf(first), valueOf(second)};
}

inline WideChannels wideChannelsOf(const ChannelDigits& first, const ChannelDigits& second) {
    WideChannels wide;
    const ChannelDigits* channels[2] = {&first, &second};
    for (std::size_t i = 0; i < 2; ++i) {
        const ChannelDigits& digits = *channels[i];
        wide.offsets[2 * i] = digits.whole;
        wide.offsets[2 * i + 1] = digits.fraction;
        wide.shifts[2 * i] = 8 * (8 - digits.wholeCount);
        wide.shifts[2 * i + 1] = 8 * (8 - digits.fractionCount);
        wide.scales[i] = EXACT_POWERS_OF_TEN[digits.fractionCount];
        wide.inverses[i] = INVERSE_POWERS_OF_TEN[digits.fractionCount];
        wide.signs[i] = digits.negative ? -0.0 : 0.0;
    }
    return wide;
}

#if defined(__SSE2__)
namespace wide_detail {

// A channel's digits as sixteen values 0 to 9: the whole part in the low
// eight, the fraction in the high eight, each moved up behind leading zeros.
inline __m128i digitValues(const unsigned char* record, const WideChannels& wide,
                           std::size_t channel) {
    const __m128i zeros = _mm_set1_epi8('0');
    const auto eightBytes = [](const void* bytes) {
        return _mm_loadl_epi64(static_cast<const __m128i*>(bytes));
    };
    const auto part = [&](std::size_t which) {
        const std::size_t at = 2 * channel + which;
        return _mm_sll_epi64(_mm_sub_epi8(eightBytes(record + wide.offsets[at]), zeros),
                             _mm_cvtsi32_si128(wide.shifts[at]));
    };
    return _mm_unpacklo_epi64(part(0), part(1));
}

// Sixteen digit values to four numbers of four digits each.
inline __m128i fourDigitNumbers(__m128i values) {
    const __m128i tens = _mm_set_epi16(1, 10, 1, 10, 1, 10, 1, 10);
    const __m128i low = _mm_madd_epi16(_mm_unpacklo_epi8(values, _mm_setzero_si128()), tens);
    const __m128i high = _mm_madd_epi16(_mm_unpackhi_epi8(values, _mm_setzero_si128()), tens);
    return _mm_madd_epi16(_mm_packs_epi32(low, high),
                          _mm_set_epi16(1, 100, 1, 100, 1, 100, 1, 100));
}

} // namespace wide_detail

inline ChannelValues valuesTogether(const unsigned char* record, const WideChannels& wide) {
    // Lanes: first whole, first fraction, second whole, second fraction.
    const __m128i parts = _mm_madd_epi16(
        _mm_packs_epi32(wide_detail::fourDigitNumbers(wide_detail::digitValues(record, wide, 0)),
                        wide_detail::fourDigitNumbers(wide_detail::digitValues(record, wide, 1))),
        _mm_set_epi16(1, 10000, 1, 10000, 1, 10000, 1, 10000));
    const __m128d firstParts = _mm_cvtepi32_pd(parts);
    const __m128d secondParts = _mm_cvtepi32_pd(_mm_srli_si128(parts, 8));
    const __m128d wholes = _mm_unpacklo_pd(firstParts, secondParts);
    const __m128d fractions = _mm_unpackhi_pd(firstParts, secondParts);
    // The same operations as singleOfDecimal, for both channels side by side.
    const __m128d magnitudes =
        _mm_mul_pd(_mm_add_pd(_mm_mul_pd(wholes, _mm_loadu_pd(wide.scales)), fractions),
                   _mm_loadu_pd(wide.inverses));
    const __m128 singles = _mm_cvtpd_ps(_mm_xor_pd(magnitudes, _mm_loadu_pd(wide.signs)));
    return {_mm_cvtss_f32(singles), _mm_cvtss_f32(_mm_shuffle_ps(singles, singles, 1))};
}
#endif

} // namespace channel_values
