// The floating form of a field text, correctly rounded to double precision.
// The syntax is read here in one pass; only the texts that the exact fast
// paths cannot take go to a library: decimal ones to fast_float, compiled
// into the program, hexadecimal ones to std::from_chars. Nothing depends on
// the locale.
#include "input/digit_run.h"
#include "input/exact_decimal.h"
#include "input/hex_digits.h"
#include "input/normal_double.h"
#include "input/number_value.h"

#include <fast_float/fast_float.h>

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <optional>
#include <type_traits>

namespace {

using number_value_detail::beginsDecimal;
using number_value_detail::isLetter;
using number_value_detail::readExponent;
using number_value_detail::withSign;

constexpr std::uint64_t NAN_BITS = 0xFFF8000000000000;
constexpr double INFINITY_VALUE = std::numeric_limits<double>::infinity();

constexpr int HEX_DIGITS_KEPT = 16;

// Smallest and largest binary exponents of a bit that a double can hold.
constexpr int LOWEST_BIT_EXPONENT = -1074;
constexpr int HIGHEST_BIT_EXPONENT = 1023;
constexpr int LOWEST_NORMAL_EXPONENT = -1022;

bool isWhiteSpace(char byte) {
    return byte == ' ' || (byte >= '\t' && byte <= '\r');
}

bool startsWithWord(const char* p, const char* end, const char* lowerWord) {
    for (; *lowerWord != '\0'; ++p, ++lowerWord) {
        if (p == end || !isLetter(*p, *lowerWord)) return false;
    }
    return true;
}

// The magnitude of a hexadecimal text by from_chars, or nothing when it
// rounds to zero or to infinity: from_chars then leaves the value unset, and
// which of the two it is follows from the exponent of the leading digit.
std::optional<double> hexadecimalByLibrary(const char* begin, const char* end) {
    double magnitude = 0.0;
    const auto result = std::from_chars(begin, end, magnitude, std::chars_format::hex);
    if (result.ec == std::errc::result_out_of_range) return std::nullopt;
    return magnitude;
}

// The magnitude of a decimal text of at least one digit, correctly rounded
// by fast_float, which gives zero or infinity beyond the range itself.
double decimalByLibrary(const char* begin, const char* end) {
    double magnitude = 0.0;
    fast_float::from_chars(begin, end, magnitude);
    return magnitude;
}

double beyondRange(bool negative, int leadingExponent) {
    return withSign(negative, leadingExponent >= 0 ? INFINITY_VALUE : 0.0);
}

} // namespace

double number_value_detail::nearestDecimal(const char* begin, const char* numberEnd,
                                           std::uint64_t mantissa, int scale, bool allKept,
                                           bool negative) {
    // Eisel and Lemire's method: one product of the mantissa with a 128-bit
    // power of five rounds all but a few values, which it says it cannot.
    if (allKept) {
        using Double = fast_float::binary_format<double>;
        const fast_float::adjusted_mantissa rounded =
            fast_float::compute_float<Double>(scale, mantissa);
        if (rounded.power2 >= 0) {
            double value = 0.0;
            fast_float::to_float(negative, rounded, value);
            return value;
        }
    }
    return withSign(negative, decimalByLibrary(begin, numberEnd));
}

namespace {

// The decimal form once its digits from `begin` on are read as `run`, with
// at least one digit: the exponent after them, and the conversion.
template <typename Target>
Reading<double> decimalOfRun(const char* const begin, const DigitRun<char>& run,
                             const char* const end, const bool negative) {
    const char* p = run.end;
    const char* numberEnd = p;
    int exponent = 0;
    if (p != end && isLetter(*p, 'e')) {
        if (const char* after = readExponent(p + 1, end, exponent)) numberEnd = after;
    }
    return {number_value_detail::decimalOf<Target>(begin, numberEnd, run.mantissa,
                                                   exponent - run.fractionDigits + run.cutDigits,
                                                   run.cutDigits == 0, negative),
            numberEnd == end};
}

} // namespace

namespace {

// mantissa * 2^scale when both its lowest and highest bits fit a double. A
// normal double is put together from the bits, without a call.
double exactBinary(std::uint64_t mantissa, int scale) {
    constexpr int SIGNIFICAND_BITS = NormalDouble::SIGNIFICAND_BITS;
    const int width = static_cast<int>(std::bit_width(mantissa));
    const int top = width - 1 + scale; // the leading bit's exponent
    if (top < LOWEST_NORMAL_EXPONENT) return std::ldexp(static_cast<double>(mantissa), scale);
    // At most 2^53, so a shift to the right drops no bit.
    const int shift = SIGNIFICAND_BITS - (width - 1);
    const std::uint64_t significand = shift >= 0 ? mantissa << shift : mantissa >> -shift;
    return doubleOf({significand, top - SIGNIFICAND_BITS});
}

// The hexadecimal digits of a number, with at most one "." among them: the
// value of the first HEX_DIGITS_KEPT significant ones, how many significant
// ones there are, how many stand after the point, and where they end.
struct HexDigits {
    const char* end = nullptr;
    std::uint64_t mantissa = 0;
    int significantDigits = 0;
    int fractionDigits = 0;
    bool any = false; // a digit at all, a zero perhaps
};

// The plain reading, byte by byte.
HexDigits readHexDigits(const char* p, const char* end) {
    const char* const begin = p;
    HexDigits read;
    bool point = false;
    // Leading zeros are places after the point, but add nothing.
    for (; p != end; ++p) {
        if (*p == '0') {
            read.fractionDigits += point ? 1 : 0;
        } else if (*p == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    // From the first other digit on, the first HEX_DIGITS_KEPT are kept and
    // the rest counted.
    for (; p != end; ++p) {
        const int digit = hexDigitValue(*p);
        if (digit >= 0) {
            read.fractionDigits += point ? 1 : 0;
            if (read.significantDigits++ < HEX_DIGITS_KEPT)
                read.mantissa = read.mantissa * 16 + static_cast<unsigned>(digit);
        } else if (*p == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    read.end = p;
    read.any = p - begin != (point ? 1 : 0);
    return read;
}

// The same from one look at the HEX_DIGITS_AT_ONCE bytes from `p` on, for
// the digits of most texts: where those bytes lie within the text's buffer,
// which ends at `readable`, and hold the digits, the point and the byte
// after them. Nothing otherwise.
std::optional<HexDigits> hexDigitsAtOnce(const char* p, const char* end, const char* readable) {
    constexpr int AT_ONCE = static_cast<int>(HEX_DIGITS_AT_ONCE);
    if (readable - p < AT_ONCE) return std::nullopt;
    const std::uint32_t digits = hexDigitMask(p);
    const int whole = std::countr_one(digits);
    if (whole >= AT_ONCE) return std::nullopt;
    const bool point = p[whole] == '.';
    const int fraction = point ? std::countr_one(digits >> (whole + 1)) : 0;
    const int length = whole + (point ? 1 + fraction : 0);
    if (length >= AT_ONCE || whole + fraction == 0 || length > end - p) return std::nullopt;
    // The places of the digits and the point, the point's nibble then
    // taken out.
    std::uint64_t places = hexPlaces(p) >> (4 * (AT_ONCE - length));
    if (point) {
        const std::uint64_t fractionPlaces = (std::uint64_t{1} << (4 * fraction)) - 1;
        places = (places >> 4 & ~fractionPlaces) | (places & fractionPlaces);
    }
    // Every digit is kept; the significant ones begin at the first nonzero
    // nibble.
    const int significant = (static_cast<int>(std::bit_width(places)) + 3) / 4;
    return HexDigits{p + length, places, significant, fraction, true};
}

// Hexadecimal digits with at most one "." among them, then an optional
// binary exponent. `p` stands after the "0x"; without any digit the number
// is the zero before the "x". The text's buffer ends at `readable`.
Reading<double> hexNumber(const char* p, const char* end, const char* readable, bool negative) {
    const char* const begin = p;
    const std::optional<HexDigits> atOnce = hexDigitsAtOnce(p, end, readable);
    const HexDigits read = atOnce ? *atOnce : readHexDigits(p, end);
    // Without any digit, a point at most, the "x" ends the number.
    if (!read.any) return {withSign(negative, 0.0), false};
    const std::uint64_t mantissa = read.mantissa;
    const int significantDigits = read.significantDigits;
    const int fractionDigits = read.fractionDigits;
    p = read.end;

    const char* numberEnd = p;
    int exponent = 0;
    if (p != end && isLetter(*p, 'p')) {
        if (const char* after = readExponent(p + 1, end, exponent)) numberEnd = after;
    }
    const bool whole = numberEnd == end;
    // Zeros alone are zero whatever the exponent.
    if (significantDigits == 0) return {withSign(negative, 0.0), whole};

    // The value is mantissa * 2^scale while every digit is kept; it is exact
    // when its lowest and highest bits both fit a double.
    const int scale = exponent - 4 * fractionDigits;
    if (significantDigits <= HEX_DIGITS_KEPT && mantissa <= EXACT_INTEGER_MAX &&
        scale >= LOWEST_BIT_EXPONENT &&
        static_cast<int>(std::bit_width(mantissa)) - 1 + scale <= HIGHEST_BIT_EXPONENT) {
        return {withSign(negative, exactBinary(mantissa, scale)), whole};
    }
    // The leading digit's highest bit, as far below the top of the kept
    // digits as the bit width of the mantissa says.
    const int keptDigits = std::min(significantDigits, HEX_DIGITS_KEPT);
    const int leadingBit = static_cast<int>(std::bit_width(mantissa)) - 1 - 4 * (keptDigits - 1);
    if (const std::optional<double> magnitude = hexadecimalByLibrary(begin, numberEnd))
        return {withSign(negative, *magnitude), whole};
    return {beyondRange(negative, 4 * (significantDigits - 1) + leadingBit + scale), whole};
}

// A byte of a NaN's parenthesised part: a letter, a digit or an underscore.
bool isNanPartByte(char byte) {
    const char lower = static_cast<char>(byte | 0x20);
    return isDecimalDigit(byte) || (lower >= 'a' && lower <= 'z') || byte == '_';
}

// Where a NaN's parenthesised part ends when one begins at `p`; `p` itself
// otherwise.
const char* afterNanPart(const char* p, const char* end) {
    if (p == end || *p != '(') return p;
    const char* q = p + 1;
    while (q != end && isNanPartByte(*q))
        ++q;
    return q != end && *q == ')' ? q + 1 : p;
}

// The number after the optional sign, or nothing when none begins there.
// The text's buffer ends at `readable`.
template <typename Target>
std::optional<Reading<double>> number(const char* p, const char* end, const char* readable,
                                      bool negative) {
    using namespace number_value_detail;
    if (beginsHexadecimal(p, end)) return hexNumber(p + 2, end, readable, negative);
    if (beginsDecimal(p, end)) {
        const DigitRun<char> run = readDigitRun(p, end);
        if (run.digits == 0) return std::nullopt;
        return decimalOfRun<Target>(p, run, end, negative);
    }
    // The rest of "infinity", and a parenthesised part after "nan", change
    // nothing but belong to the number.
    if (startsWithWord(p, end, "inf")) {
        const char* after = p + 3;
        if (startsWithWord(after, end, "inity")) after += 5;
        return Reading<double>{withSign(negative, INFINITY_VALUE), after == end};
    }
    if (startsWithWord(p, end, "nan"))
        return Reading<double>{std::bit_cast<double>(NAN_BITS), afterNanPart(p + 3, end) == end};
    return std::nullopt;
}

// Any text by the full syntax, in a buffer that ends at `readable`.
template <typename Target>
Reading<double> anyDecimal(const char* p, const char* end, const char* readable) {
    while (p != end && isWhiteSpace(*p))
        ++p;
    const char* const start = p;
    bool negative = false;
    if (p != end && isSign(*p)) {
        negative = isMinus(*p);
        ++p;
    }
    if (const std::optional<Reading<double>> reading = number<Target>(p, end, readable, negative))
        return *reading;
    // No number: zero, negative when a "-" is followed by anything at all.
    return {end - start >= 2 && isMinus(*start) && start[1] != '\0' ? -0.0 : 0.0, false};
}

} // namespace

template <typename Target>
Reading<double> number_value_detail::decimalByDigits(const FieldText& field, const char* p,
                                                     bool negative) {
    // The number after the sign; the full syntax, with blanks before the
    // sign, only where none begins there.
    if (const std::optional<Reading<double>> reading =
            number<Target>(p, storedTextEnd(field), std::end(field.text), negative))
        return *reading;
    return anyDecimalReading<Target>(field);
}

template Reading<double> number_value_detail::decimalByDigits<double>(const FieldText&, const char*,
                                                                      bool);
template Reading<double> number_value_detail::decimalByDigits<float>(const FieldText&, const char*,
                                                                     bool);

template <typename Target> Reading<double> anyDecimalReading(const FieldText& field) {
    return anyDecimal<Target>(field.text, storedTextEnd(field), std::end(field.text));
}

template Reading<double> anyDecimalReading<double>(const FieldText&);
template Reading<double> anyDecimalReading<float>(const FieldText&);
