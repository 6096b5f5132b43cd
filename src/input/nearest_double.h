// The double nearest to a decimal of up to nineteen digits, found without
// the C library: a close first guess in floating point, then exact integer
// comparisons with the midpoints on either side of it, which move the
// guess until the value lies between them.
#pragma once

#include "input/close_double.h"

#include <cstdint>
#include <optional>

// The powers of ten this conversion takes, those its first guess takes.
inline constexpr int NEAREST_EXPONENT_MAX = CLOSE_EXPONENT_MAX;

// The double nearest to digits * 10^exponent, ties to even, for digits of at
// least 1 and an exponent within NEAREST_EXPONENT_MAX of zero; nothing
// otherwise. When `cut`, the digits are the leading ones of a longer
// number, which lies at or above digits * 10^exponent and below
// (digits + 1) * 10^exponent; then there is a result only where every
// number in that range has the same nearest double.
std::optional<double> nearestDouble(std::uint64_t digits, int exponent, bool cut);
