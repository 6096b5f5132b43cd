// The number a field text stands for: the choice between the integer and
// the decimal form, both conversions, and the rounding to the target
// precision. Depends on the field text and the digit helpers only.
#pragma once

#include "input/close_double.h"
#include "input/digit_run.h"
#include "input/exact_decimal.h"
#include "input/field_text.h"

#include <bit>
#include <cstdint>
#include <optional>
#include <type_traits>

// What a conversion gives for a text: its value, and whether the number
// it read takes the whole text. A text of which only a beginning forms a
// number reads as that beginning, one with none as 0; neither is a number
// in whole. Blanks before the number count as read where the form passes
// over them.
template <typename Value> struct Reading {
    Value value;
    // Eight bytes from the value, so that a float too comes back from a call
    // in a register of its own (x86-64), not packed with the flag.
    alignas(8) bool whole;
};

// The integer form: decimal, or a radix form after "&", as a two's
// complement integer of `width` (32 or 64) bits.
Reading<std::int64_t> integerReading(const FieldText& field, int width);

inline std::int64_t integerValue(const FieldText& field, int width) {
    return integerReading(field, width).value;
}

// The floating form by its full syntax, correctly rounded to double.
// For a Target of float, as decimalValue<float>() gives it.
template <typename Target = double> Reading<double> anyDecimalReading(const FieldText& field);

namespace number_value_detail {

// A magnitude of zero or more with its sign, set without a branch: the sign
// of a sample is a coin toss.
inline double withSign(bool negative, double magnitude) {
    return std::bit_cast<double>(std::bit_cast<std::uint64_t>(magnitude) |
                                 (static_cast<std::uint64_t>(negative) << 63));
}

// The decimal form once its digits from `begin` on are read as `run`, with
// at least one digit: the exponent after them, and the conversion, as
// decimalValue<Target>() gives it.
template <typename Target>
Reading<double> decimalOfRun(const char* begin, const DigitRun<char>& run, const char* end,
                             bool negative);

// The form of almost every sample: after the sign, digits with at most one
// "." up to `end` and nothing else, whose value one exact operation rounds.
inline bool isPlainRun(const DigitRun<char>& run, const char* end) {
    return ROUNDS_ONCE && run.end == end && run.digits > 0 && run.digits <= MANTISSA_DIGITS_EXACT &&
           isExactDecimal(run.mantissa, -run.fractionDigits);
}

// For a Target of float, whether the close guess of mantissa * 10^scale,
// left in `close`, settles the single: a single needs the nearest double
// only near a midpoint between two singles. Never for double. (Returned as
// an optional, the guess cost the hard benchmark input 1.5 %.)
template <typename Target> bool settlingGuess(std::uint64_t mantissa, int scale, double& close) {
    if constexpr (std::is_same_v<Target, float> && ROUNDS_ONCE) {
        if (-CLOSE_EXPONENT_MAX <= scale && scale <= CLOSE_EXPONENT_MAX) {
            close = closeDouble(mantissa, scale);
            return settlesSingle(close);
        }
    }
    return false;
}

// After the sign: "0x" begins the hexadecimal form, any other digit or a
// point the decimal one.
inline bool beginsHexadecimal(const char* p, const char* end) {
    // Both bytes are tested at once: which forms follow each other is
    // chance.
    return end - p >= 2 && ((p[0] == '0') & ((p[1] | 0x20) == 'x'));
}

inline bool beginsDecimal(const char* p, const char* end) {
    return p != end && (isDecimalDigit(*p) || *p == '.') && !beginsHexadecimal(p, end);
}

} // namespace number_value_detail

// The floating form of the text, correctly rounded to double. For a Target
// of float, a double that rounds to the same single as that one, which is
// often had sooner.
template <typename Target = double> Reading<double> decimalReading(const FieldText& field) {
    const char* p = field.text;
    const char* const end = storedTextEnd(field);
    // Samples take either sign at random; a branch on it would often be
    // mispredicted.
    const bool negative = p != end && *p == '-';
    p += static_cast<int>(p != end && (negative || *p == '+'));
    // The decimal form begins almost every sample.
    if (!number_value_detail::beginsDecimal(p, end)) return anyDecimalReading<Target>(field);
    const DigitRun<char> run = readDigitRun(p, end);
    if (run.digits == 0) return anyDecimalReading<Target>(field);
    if (number_value_detail::isPlainRun(run, end)) {
        // The guess is a multiplication, which does not wait as long as the
        // exact division. A plain run takes the whole text.
        double close = 0;
        if (number_value_detail::settlingGuess<Target>(run.mantissa, -run.fractionDigits, close))
            return {number_value_detail::withSign(negative, close), true};
        return {number_value_detail::withSign(negative,
                                              exactDecimal(run.mantissa, -run.fractionDigits)),
                true};
    }
    return number_value_detail::decimalOfRun<Target>(p, run, end, negative);
}

template <typename Target = double> double decimalValue(const FieldText& field) {
    return decimalReading<Target>(field).value;
}

// The value of a field in the target precision (double or float). Integer
// texts of up to 18 bytes, and longer ones in a radix form, are exact and
// rounded once to the target; every other text goes through double first.
template <typename Target>
[[gnu::always_inline]] inline Reading<Target> numberReading(const FieldText& field) {
    const auto inTarget = [](const auto& reading) {
        return Reading<Target>{static_cast<Target>(reading.value), reading.whole};
    };
    if (!field.isFloating) {
        if (field.length <= 9) return inTarget(integerReading(field, 32));
        if (field.length <= 18 || field.text[0] == '&') return inTarget(integerReading(field, 64));
    }
    return inTarget(decimalReading<Target>(field));
}

template <typename Target> Target numberValue(const FieldText& field) {
    return numberReading<Target>(field).value;
}
