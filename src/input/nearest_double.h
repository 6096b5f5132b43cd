// The double nearest to a decimal of up to nineteen digits, found without
// the C library: a close first guess in floating point, then exact integer
// comparisons with the midpoints on either side of it, which move the
// guess until the value lies between them.
#pragma once

#include <cstdint>
#include <optional>

// The powers of ten this conversion takes: 5^27 is the largest power of
// five below 2^63.
inline constexpr int NEAREST_EXPONENT_MAX = 27;

// The double nearest to digits * 10^exponent, ties to even, for digits of at
// least 1 and an exponent within NEAREST_EXPONENT_MAX of zero; nothing
// otherwise. When `cut`, the digits are the leading ones of a longer
// number, which lies at or above digits * 10^exponent and below
// (digits + 1) * 10^exponent; then there is a result only where every
// number in that range has the same nearest double.
std::optional<double> nearestDouble(std::uint64_t digits, int exponent, bool cut);

// The first guess of nearestDouble() for the same digits and exponent: the
// digits, then the power of ten applied in at most two exact steps. Each of
// these three roundings errs by at most 2^-53 of the value, and a cut number
// lies within 10^-18 of it above its digits, so the guess is within
// 3.1 * 2^-53 of the number, less than four units in its last place (which
// may be half as large as the nearest double's).
double closeDouble(std::uint64_t digits, int exponent);

// True when the nearest double of the number that closeDouble() gave `close`
// for is sure to round to the same single as `close`: no midpoint between
// two singles lies within SINGLE_MARGIN units in the last place of it, and
// the nearest double lies within eight.
bool settlesSingle(double close);
inline constexpr int SINGLE_MARGIN = 16;
