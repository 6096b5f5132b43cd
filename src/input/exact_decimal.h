// The exact fast path from decimal digits to double: an integer of at most
// 53 bits and a power of ten of at most 10^22 are both exact doubles, so one
// multiplication or division of the two is rounded correctly.
#pragma once

#include <cfloat>
#include <cstdint>

inline constexpr double EXACT_POWERS_OF_TEN[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                 1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                                 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
inline constexpr int EXACT_POWER_MAX = 22;
inline constexpr std::uint64_t EXACT_INTEGER_MAX = std::uint64_t{1} << 53;

// Wider intermediates (x87) would round twice, so the fast path is only
// taken where each operation rounds once to double.
inline constexpr bool ROUNDS_ONCE = FLT_EVAL_METHOD == 0;

// Does mantissa * 10^scale take the fast path?
inline bool isExactDecimal(std::uint64_t mantissa, int scale) {
    return ROUNDS_ONCE && mantissa <= EXACT_INTEGER_MAX && scale >= -EXACT_POWER_MAX &&
           scale <= EXACT_POWER_MAX;
}

// mantissa * 10^scale, for the values isExactDecimal() admits.
inline double exactDecimal(std::uint64_t mantissa, int scale) {
    const double exact = static_cast<double>(mantissa);
    return scale >= 0 ? exact * EXACT_POWERS_OF_TEN[scale] : exact / EXACT_POWERS_OF_TEN[-scale];
}
