// A double close to a decimal, had with one multiplication, and the test of
// whether it is close enough for the single a channel takes: the quick
// stage before the exact conversion.
#pragma once

#include "input/exact_decimal.h"

#include <bit>
#include <cstdint>

// The powers of ten closeDouble() takes; a text beyond them goes to the
// exact conversion without a guess.
inline constexpr int CLOSE_EXPONENT_MAX = 27;

// The doubles nearest to 10^-k. Beyond 10^0 none of them is exact, so no
// product of exact powers makes them: they are written out.
inline constexpr double INVERSE_POWERS_OF_TEN[CLOSE_EXPONENT_MAX + 1] = {
    1e0,   1e-1,  1e-2,  1e-3,  1e-4,  1e-5,  1e-6,  1e-7,  1e-8,  1e-9,
    1e-10, 1e-11, 1e-12, 1e-13, 1e-14, 1e-15, 1e-16, 1e-17, 1e-18, 1e-19,
    1e-20, 1e-21, 1e-22, 1e-23, 1e-24, 1e-25, 1e-26, 1e-27};

// A double close to digits * 10^exponent, for the digits' value as a double
// and an exponent within CLOSE_EXPONENT_MAX of zero: that double times the
// double nearest the power of ten, or times 10^22 and the rest for powers
// beyond. Each rounding errs by at most 2^-53 of its result. The digits'
// double is had in one rounding from an integer of nineteen digits at most,
// or in two from the places of a decimal (seventeenPlacesClose() and its
// digit before the point); a number cut after nineteen digits lies within
// 10^-18 of them above. Either way, with the two roundings here, the result
// is within 4.1 * 2^-53 of the number: less than five units in its last
// place, and the nearest double to the number lies within six.
inline double closeDouble(double digits, int exponent) {
    if (exponent < 0) return digits * INVERSE_POWERS_OF_TEN[-exponent];
    if (exponent <= EXACT_POWER_MAX) return digits * EXACT_POWERS_OF_TEN[exponent];
    return digits * EXACT_POWERS_OF_TEN[EXACT_POWER_MAX] *
           EXACT_POWERS_OF_TEN[exponent - EXACT_POWER_MAX];
}

// The same for digits given as an integer, its double the one rounding.
inline double closeDouble(std::uint64_t digits, int exponent) {
    return closeDouble(doubleOfInteger(digits), exponent);
}

inline constexpr int SINGLE_MARGIN = 16;

// True when every double within eight units in the last place of `close`,
// zero or positive and at least 2^-126, rounds to the same single as
// `close`: no midpoint between two singles lies within SINGLE_MARGIN units
// of it.
inline bool settlesSingle(double close) {
    // A single's last place spans 2^29 of a double's in the same binade, so
    // the low 29 bits of the significand place a double among the singles;
    // 2^28 is a midpoint. A binade's first single is its first double, and
    // the grid goes on unchanged up to the midpoint below infinity.
    // They are within the low word, which a 32-bit build handles in one
    // register.
    constexpr std::uint32_t SPAN = std::uint32_t{1} << 29;
    const std::uint32_t within =
        static_cast<std::uint32_t>(std::bit_cast<std::uint64_t>(close)) & (SPAN - 1);
    const std::uint32_t distance = within > SPAN / 2 ? within - SPAN / 2 : SPAN / 2 - within;
    return distance > SINGLE_MARGIN;
}
