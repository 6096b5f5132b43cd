// The exact fast path from decimal digits to double: an integer of at most
// 53 bits and a power of ten of at most 10^22 are both exact doubles, so one
// multiplication or division of the two is rounded correctly.
#pragma once

#include "input/integer_powers.h"
#include "platform/float_evaluation.h"

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// 10^22 = 2^22 * 5^22 and 5^22 < 2^53: up to it every power of ten, and
// every product on the way to it, is an exact double.
inline constexpr int EXACT_POWER_MAX = 22;
inline constexpr auto EXACT_POWERS_OF_TEN = powersOf<double, EXACT_POWER_MAX + 1>(10);
static_assert(EXACT_POWERS_OF_TEN[EXACT_POWER_MAX] == 1e22);
inline constexpr std::uint64_t EXACT_INTEGER_MAX = std::uint64_t{1} << 53;

// The double nearest to `integer`, rounded once as the processor rounds.
inline double doubleOfInteger(std::uint64_t integer) {
#if defined(__SSE2__) && !defined(__x86_64__)
    // A 32-bit build has no conversion of a 64-bit integer in the vector
    // unit and goes through the x87 and memory. Each half is placed exactly
    // in the significand of a power of two (2^52 and 2^84) and the power
    // taken away; the sum of the two halves is the one rounding.
    const auto low = static_cast<std::uint32_t>(integer);
    const auto high = static_cast<std::uint32_t>(integer >> 32);
    const __m128i biased =
        _mm_set_epi32(0x45300000, static_cast<int>(high), 0x43300000, static_cast<int>(low));
    const __m128d halves = _mm_sub_pd(_mm_castsi128_pd(biased), _mm_set_pd(0x1p84, 0x1p52));
    return _mm_cvtsd_f64(_mm_add_sd(halves, _mm_unpackhi_pd(halves, halves)));
#else
    return static_cast<double>(integer);
#endif
}

// Does mantissa * 10^scale take the fast path? Only where each operation
// rounds once to double.
inline bool isExactDecimal(std::uint64_t mantissa, int scale) {
    return ROUNDS_ONCE && mantissa <= EXACT_INTEGER_MAX && scale >= -EXACT_POWER_MAX &&
           scale <= EXACT_POWER_MAX;
}

// mantissa * 10^scale, for the values isExactDecimal() admits.
inline double exactDecimal(std::uint64_t mantissa, int scale) {
    const double exact = doubleOfInteger(mantissa);
    return scale >= 0 ? exact * EXACT_POWERS_OF_TEN[scale] : exact / EXACT_POWERS_OF_TEN[-scale];
}

#if defined(__SSE2__)
// exactDecimal() of two decimals at once, each with a scale of zero or
// below: the mantissas, already exact doubles, over 10^-scale in each lane.
inline __m128d exactDecimalsSse2(__m128d mantissas, __m128d powersOfTen) {
    return _mm_div_pd(mantissas, powersOfTen);
}
#endif
