#include "input/nearest_double.h"

#include "input/integer_powers.h"
#include "input/normal_double.h"
#include "input/wide_integer.h"

#include <array>
#include <bit>

namespace {

// 5^0 to 5^27, the powers of five the comparisons take.
constexpr auto POWERS_OF_FIVE = powersOf<5, NEAREST_EXPONENT_MAX + 1>();

// The doubles next to a normal one; a binade's ends step the exponent.
constexpr std::uint64_t HIDDEN_BIT = NormalDouble::HIDDEN_BIT;

NormalDouble above(NormalDouble value) {
    if (value.significand + 1 == 2 * HIDDEN_BIT) return {HIDDEN_BIT, value.exponent + 1};
    return {value.significand + 1, value.exponent};
}

NormalDouble below(NormalDouble value) {
    if (value.significand == HIDDEN_BIT) return {2 * HIDDEN_BIT - 1, value.exponent - 1};
    return {value.significand - 1, value.exponent};
}

NormalDouble evenOf(NormalDouble a, NormalDouble b) {
    return a.significand % 2 == 0 ? a : b;
}

// Compares digits * 10^exponent with point * 2^pointExponent, both exactly.
// With 5^|exponent| below 2^63, digits below 2^64 and point below 2^56 both
// sides stay below 2^127 before the shift that lines them up.
int compareDecimal(std::uint64_t digits, int exponent, std::uint64_t point, int pointExponent) {
    // digits * 10^e = digits * 5^e * 2^e; for a negative e the power of five
    // moves to the other side.
    WideInteger left =
        exponent >= 0 ? wideProduct(digits, POWERS_OF_FIVE[exponent]) : WideInteger{0, digits};
    WideInteger right =
        exponent >= 0 ? WideInteger{0, point} : wideProduct(point, POWERS_OF_FIVE[-exponent]);
    // Now left * 2^exponent against right * 2^pointExponent.
    const int shift = pointExponent - exponent;
    if (shift >= 0) {
        if (bitWidth(right) + shift > 127) return -1;
        right = shiftedLeft(right, shift);
    } else {
        if (bitWidth(left) - shift > 127) return 1;
        left = shiftedLeft(left, -shift);
    }
    return compareWide(left, right);
}

// The guess never strays this far; should it, the caller's slower path
// takes over.
constexpr int MOVES_MAX = 8;

} // namespace

std::optional<double> nearestDouble(std::uint64_t digits, int exponent, bool cut) {
    if (digits == 0 || exponent < -NEAREST_EXPONENT_MAX || exponent > NEAREST_EXPONENT_MAX)
        return std::nullopt;
    // The value lies between 10^-27 and 10^47, far inside the normal doubles.
    NormalDouble guess = normalDoubleOf(closeDouble(digits, exponent));
    for (int move = 0; move < MOVES_MAX; ++move) {
        // The midpoints to the doubles on either side, in quarters of the
        // guess's last place; below a power of two the step is half as wide.
        const std::uint64_t upper = 4 * guess.significand + 2;
        const std::uint64_t lower =
            4 * guess.significand - (guess.significand == HIDDEN_BIT ? 1 : 2);
        const int quarter = guess.exponent - 2;
        // Most guesses are right: both midpoints are compared at once, and
        // only a value beyond one of them needs a closer look.
        const std::uint64_t top = cut ? digits + 1 : digits;
        const int fromLower = compareDecimal(digits, exponent, lower, quarter);
        const int fromUpper = compareDecimal(top, exponent, upper, quarter);
        if (fromLower > 0 && (cut ? fromUpper <= 0 : fromUpper < 0)) return doubleOf(guess);
        if (!cut) {
            if (fromUpper > 0) {
                guess = above(guess);
            } else if (fromUpper == 0) {
                return doubleOf(evenOf(guess, above(guess)));
            } else if (fromLower < 0) {
                guess = below(guess);
            } else {
                return doubleOf(evenOf(below(guess), guess));
            }
            continue;
        }
        // The range from digits up to digits + 1, the upper end left out:
        // wholly beyond a midpoint, or across one.
        if (fromUpper > 0 && compareDecimal(digits, exponent, upper, quarter) > 0) {
            guess = above(guess);
        } else if (fromLower <= 0 && compareDecimal(top, exponent, lower, quarter) <= 0) {
            guess = below(guess);
        } else {
            return std::nullopt;
        }
    }
    return std::nullopt;
}
