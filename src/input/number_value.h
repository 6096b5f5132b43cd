// The number a field text stands for: the choice between the integer and
// the decimal form, both conversions, and the rounding to the target
// precision. Depends on the field text and the digit helpers only.
#pragma once

#include "input/digit_run.h"
#include "input/exact_decimal.h"
#include "input/field_text.h"

#include <cstdint>
#include <optional>

// The integer form: decimal, or a radix form after "&", as a two's
// complement integer of `width` (32 or 64) bits.
std::int64_t integerValue(const FieldText& field, int width);

// The floating form by its full syntax, correctly rounded to double.
double anyDecimalValue(const FieldText& field);

namespace number_value_detail {

// The form of almost every sample, an optional sign, digits and at most one
// "." and nothing else, when one exact operation rounds it.
inline std::optional<double> plainDecimal(const char* p, const char* const end) {
    if constexpr (!ROUNDS_ONCE) return std::nullopt;
    // Samples take either sign at random; a branch on it would often be
    // mispredicted.
    const bool negative = p != end && *p == '-';
    p += static_cast<int>(p != end && (negative || *p == '+'));
    const DigitRun<char> run = readDigitRun(p, end);
    if (run.end != end || run.digits <= 0 || run.digits > MANTISSA_DIGITS_EXACT ||
        !isExactDecimal(run.mantissa, -run.fractionDigits))
        return std::nullopt;
    const double magnitude = exactDecimal(run.mantissa, -run.fractionDigits);
    return negative ? -magnitude : magnitude;
}

} // namespace number_value_detail

// The floating form of the text, correctly rounded to double.
inline double decimalValue(const FieldText& field) {
    // A plain text holds a sign, a point and at most MANTISSA_DIGITS_EXACT
    // digits; a longer one is not tried.
    if (field.length <= MANTISSA_DIGITS_EXACT + 2) {
        if (const std::optional<double> plain =
                number_value_detail::plainDecimal(field.text, storedTextEnd(field)))
            return *plain;
    }
    return anyDecimalValue(field);
}

// The value of a field in the target precision (double or float). Integer
// texts of up to 18 bytes, and longer ones in a radix form, are exact and
// rounded once to the target; every other text goes through double first.
template <typename Target> Target numberValue(const FieldText& field) {
    if (!field.isFloating) {
        if (field.length <= 9) return static_cast<Target>(integerValue(field, 32));
        if (field.length <= 18 || field.text[0] == '&')
            return static_cast<Target>(integerValue(field, 64));
    }
    return static_cast<Target>(decimalValue(field));
}
