// A record's two channel values from their digits at known places: the
// digits before and after each point make a decimal m / 10^k, which the
// number stage's exact operation rounds, one channel after the other or both
// at once in SSE2 registers. Its single is the one the field reader gives
// for the same text.
#pragma once

#include "input/eight_digits.h"
#include "input/exact_decimal.h"
#include "input/integer_powers.h"
#include "input/number_value.h"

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
// Every such decimal is one that exactDecimal() takes; each part fits a
// 32-bit lane.
static_assert(INTEGER_POWERS_OF_TEN[WHOLE_DIGITS_MAX + FRACTION_DIGITS_MAX] <= EXACT_INTEGER_MAX);
static_assert(FRACTION_DIGITS_MAX <= EXACT_POWER_MAX);
static_assert(INTEGER_POWERS_OF_TEN[FRACTION_DIGITS_MAX] <= UINT32_MAX);

// A channel's value as a single: its digits before and after the point as
// one mantissa m, and m / 10^k correctly rounded to double by exactDecimal()
// and then to single. The field reader's single for the same text is this
// one, however it gets there.
inline float singleOfDecimal(std::uint64_t mantissa, int fractionDigits, bool negative) {
    return static_cast<float>(
        number_value_detail::withSign(negative, exactDecimal(mantissa, -fractionDigits)));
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
    std::uint8_t offsets[4] = {};  // first whole, first fraction, second whole, second fraction
    int shifts[4] = {};            // bits each part moves up by, behind leading zeros
    double powers[2] = {1.0, 1.0}; // 10^k per channel
    double signs[2] = {0.0, 0.0};  // -0.0 for a negative channel
};

// Both channels' values from their digits, one channel after the other; the
// plain statement of the step.
inline ChannelValues valuesScalar(const unsigned char* record, const ChannelDigits& first,
                                  const ChannelDigits& second) {
    const char* const bytes = static_cast<const char*>(static_cast<const void*>(record));
    const auto valueOf = [bytes](const ChannelDigits& digits) {
        return singleOfDecimal(
            number_value_detail::mantissaOfDigits(bytes + digits.whole, digits.wholeCount,
                                                  bytes + digits.fraction, digits.fractionCount),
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
        wide.powers[i] = EXACT_POWERS_OF_TEN[digits.fractionCount];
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

// Sixteen digit values to four numbers of four digits each, combined as
// the digit steps combine eight.
inline __m128i fourDigitNumbers(__m128i values) {
    using eight_digits_detail::combinedLanes;
    const __m128i pairs =
        _mm_packs_epi32(combinedLanes<10>(_mm_unpacklo_epi8(values, _mm_setzero_si128())),
                        combinedLanes<10>(_mm_unpackhi_epi8(values, _mm_setzero_si128())));
    return combinedLanes<100>(pairs);
}

} // namespace wide_detail

[[gnu::always_inline]] inline ChannelValues valuesSse2(const unsigned char* record,
                                                       const WideChannels& wide) {
    // Lanes: first whole, first fraction, second whole, second fraction.
    const __m128i parts = eight_digits_detail::combinedLanes<10000>(
        _mm_packs_epi32(wide_detail::fourDigitNumbers(wide_detail::digitValues(record, wide, 0)),
                        wide_detail::fourDigitNumbers(wide_detail::digitValues(record, wide, 1))));
    const __m128d firstParts = _mm_cvtepi32_pd(parts);
    const __m128d secondParts = _mm_cvtepi32_pd(_mm_srli_si128(parts, 8));
    const __m128d wholes = _mm_unpacklo_pd(firstParts, secondParts);
    const __m128d fractions = _mm_unpackhi_pd(firstParts, secondParts);
    // The steps of singleOfDecimal, for both channels side by side: each
    // mantissa is an exact double, below 2^53.
    const __m128d powers = _mm_loadu_pd(wide.powers);
    const __m128d magnitudes =
        exactDecimalsSse2(_mm_add_pd(_mm_mul_pd(wholes, powers), fractions), powers);
    const __m128 singles = _mm_cvtpd_ps(_mm_xor_pd(magnitudes, _mm_loadu_pd(wide.signs)));
    return {_mm_cvtss_f32(singles), _mm_cvtss_f32(_mm_shuffle_ps(singles, singles, 1))};
}
#endif

} // namespace channel_values
