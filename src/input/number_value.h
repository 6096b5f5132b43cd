// The number a field text stands for: the choice between the integer and
// the decimal form, both conversions, and the rounding to the target
// precision. Depends on the field text and the digit helpers only.
#pragma once

#include "input/close_double.h"
#include "input/digit_run.h"
#include "input/exact_decimal.h"
#include "input/field_text.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <optional>
#include <type_traits>

// A sign before a number, or before the digits of an exponent.
inline bool isSign(char byte) {
    return byte == '+' || byte == '-';
}

// The sign that makes a number negative.
inline bool isMinus(char byte) {
    return byte == '-';
}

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

// The integer form: decimal, or a radix form after "&", as a 64-bit two's
// complement integer.
Reading<std::int64_t> integerReading(const FieldText& field);

inline std::int64_t integerValue(const FieldText& field) {
    return integerReading(field).value;
}

// The floating form by its full syntax, correctly rounded to double.
// For a Target of float, as decimalValue<float>() gives it.
template <typename Target = double> Reading<double> anyDecimalReading(const FieldText& field);

// Where the parts of a decimal number stand, as offsets from where it
// begins after its sign: its digits before and after the point, whose value
// is the mantissa when they are all kept, and the digits of its exponent.
struct DecimalParts {
    std::int8_t whole = 0;
    std::int8_t fraction = 0;
    std::int8_t fractionCount = 0;
    std::int8_t exponent = 0;
    std::int8_t exponentCount = 0;
    bool exponentNegative = false;
};

namespace number_value_detail {

// The factors that set a sign: a product with 1 or -1 is exact and only
// sets the sign, and it stays in the vector unit, where a 32-bit build would
// move the bits through memory.
inline constexpr double SIGNS[2] = {1.0, -1.0};

// A magnitude of zero or more with its sign, set without a branch: the sign
// of a sample is a coin toss.
inline double withSign(bool negative, double magnitude) {
    return magnitude * SIGNS[static_cast<int>(negative)];
}

// The form of almost every sample: after the sign, digits with at most one
// "." up to `end` and nothing else, whose value one exact operation rounds.
inline bool isPlainRun(const DigitRun<char>& run, const char* end) {
    return ROUNDS_ONCE && run.end == end && run.digits > 0 && run.digits <= MANTISSA_DIGITS_EXACT &&
           isExactDecimal(run.mantissa, -run.fractionDigits);
}

// For a Target of float, whether the close guess of digits * 10^scale,
// left in `close`, settles the single; the digits are an integer, or a
// double close to their value: a single needs the nearest double
// only near a midpoint between two singles. Never for double. (An
// out-parameter, since an optional goes through memory on every field.)
template <typename Target, typename Digits>
[[gnu::always_inline]] inline bool settlingGuess(Digits digits, int scale, double& close) {
    if constexpr (std::is_same_v<Target, float> && ROUNDS_ONCE) {
        if (-CLOSE_EXPONENT_MAX <= scale && scale <= CLOSE_EXPONENT_MAX) {
            close = closeDouble(digits, scale);
            return settlesSingle(close);
        }
    }
    return false;
}

// Exponents are clamped here: far beyond both ends of the double range, yet
// no sum of exponent and digit counts can overflow an int.
inline constexpr int EXPONENT_CLAMP = 100000;

// Setting bit 5 lowers an ASCII letter and maps nothing else onto one.
inline bool isLetter(char byte, char lower) {
    return (byte | 0x20) == lower;
}

// An exponent after its letter: an optional sign and at least one digit.
// Returns where it ends, or nullptr when the letter begins no exponent.
inline const char* readExponent(const char* p, const char* end, int& exponent) {
    bool negative = false;
    if (p != end && isSign(*p)) {
        negative = isMinus(*p);
        ++p;
    }
    if (p == end || !isDecimalDigit(*p)) return nullptr;
    int value = 0;
    for (; p != end && isDecimalDigit(*p); ++p) {
        if (value < EXPONENT_CLAMP) value = value * 10 + (*p - '0');
    }
    exponent = negative ? -value : value;
    return p;
}

// The double nearest to mantissa * 10^scale, the value of the decimal text
// from `begin` to `numberEnd`, with its sign; the text is read again only
// where the mantissa does not hold every digit (`allKept` false) or the
// product method cannot decide. The sign comes along so that the quick
// paths end in a jump to here and need no room of their own.
double nearestDecimal(const char* begin, const char* numberEnd, std::uint64_t mantissa, int scale,
                      bool allKept, bool negative);

// The decimal number from `begin` to `numberEnd`, whose value is mantissa *
// 10^scale while every digit is kept (`allKept`): its value as
// decimalValue<Target>() gives it.
template <typename Target>
[[gnu::always_inline]] inline double decimalOf(const char* begin, const char* numberEnd,
                                               std::uint64_t mantissa, int scale, bool allKept,
                                               bool negative) {
    // Digits are cut only past a nonzero one.
    if (mantissa == 0) return withSign(negative, 0.0);
    double close = 0;
    if (settlingGuess<Target>(mantissa, scale, close)) return withSign(negative, close);
    if (allKept && isExactDecimal(mantissa, scale))
        return withSign(negative, exactDecimal(mantissa, scale));
    return nearestDecimal(begin, numberEnd, mantissa, scale, allKept, negative);
}

// The decimal form from `p` on, after the sign, read digit by digit: for
// the texts that readDecimalAtOnce() leaves, as decimalReading<Target>()
// gives it. Kept out of line, so that the quick path needs no room of its
// own.
template <typename Target>
Reading<double> decimalByDigits(const FieldText& field, const char* p, bool negative);

// How many bytes from its start on readDecimalAtOnce() may load, whatever
// the text: the masks, and a step of digits from within them. The caller's
// buffer must hold them.
inline constexpr std::ptrdiff_t DECIMAL_AT_ONCE_READS =
    digit_run_detail::MASKED + digit_run_detail::RUN_STEP_READS;

// A decimal number read at once: mantissa * 10^scale, written in `length`
// bytes; a length of 0 when the text is not of the form that is read so.
// Its parts are where they stand when every digit is kept (`allKept`).
// Where it has more significant digits than the mantissa holds, the
// mantissa keeps the leading ones, as readDigitRun() does, and the rest are
// `cut`.
struct DecimalAtOnce {
    std::uint64_t mantissa;
    std::int32_t scale;
    std::int32_t length;
    DecimalParts parts;
    bool allKept;
    bool cut;
    // For a number of at most one digit before its point and PLACES after
    // it, where READS_PLACES, the mantissa is left unread (`placesOnly`, and
    // 0): its places are read as a double instead (placesOf()), whose guess
    // settles almost every single.
    bool placesOnly;
};

// The most digits after the point of a number that is read as its places:
// mantissa * 10^(PLACES - its digits after the point).
inline constexpr int PLACES = 17;

// Whether such a number is read as its places in a double: where a 64-bit
// integer takes two registers (a 32-bit build), the mantissa's steps cost
// more than the double's; elsewhere they cost fewer.
inline constexpr bool READS_PLACES = sizeof(std::uintptr_t) < sizeof(std::uint64_t);

// The mantissa of `wholeCount` digits from `whole` on and `fractionCount`
// from `fraction` on, together at most MANTISSA_DIGITS_EXACT: the digits
// before and after a point as one integer.
[[gnu::always_inline]] inline std::uint64_t
mantissaOfDigits(const char* whole, int wholeCount, const char* fraction, int fractionCount) {
    using digit_run_detail::valueOfRun;
    // Samples mostly have one digit before the point.
    const std::uint64_t wholeValue =
        wholeCount == 1 ? static_cast<unsigned>(whole[0] - '0') : valueOfRun(whole, wholeCount);
    return wholeValue * INTEGER_POWERS_OF_TEN[fractionCount] + valueOfRun(fraction, fractionCount);
}

// The mantissa of a number read at once with every digit kept, from
// where `parts` says its digits stand after `begin`.
[[gnu::always_inline]] inline std::uint64_t mantissaOfParts(const char* begin,
                                                            const DecimalParts& parts) {
    return mantissaOfDigits(begin, parts.whole, begin + parts.fraction, parts.fractionCount);
}

// The value of an exponent's `count` digits from `digits` on, at most
// EXPONENT_DIGITS_AT_ONCE of them, with its sign.
[[gnu::always_inline]] inline int exponentOfDigits(const char* digits, int count, bool negative) {
    int value = 0;
    if (count == 2) {
        // printf's %e writes two digits wherever they suffice.
        value = (digits[0] - '0') * 10 + (digits[1] - '0');
    } else {
        for (const char* digit = digits; digit != digits + count; ++digit)
            value = value * 10 + (*digit - '0');
    }
    return negative ? -value : value;
}

// The longest exponent read at once.
inline constexpr int EXPONENT_DIGITS_AT_ONCE = 4;

// The decimal number from `p` on as readDigitRun() and readExponent() read
// it, for the forms samples are written in: it ends within the MASKED bytes
// from `p`, its digits are at least one, and its exponent has at most
// EXPONENT_DIGITS_AT_ONCE digits. Where the digits, the point and the
// exponent stand is read from one mask, and the digits are valued in steps
// of sixteen and eight. The DECIMAL_AT_ONCE_READS bytes from `p` on are
// loaded, whatever the text.
//
// `digits` marks the digits among those bytes, as digitsAmongMasked() gives
// them; bits for bytes past the ones a caller has classified may be zeros
// where the number ends before them.
[[gnu::always_inline]] inline DecimalAtOnce readDecimalAtOnce(const char* p, std::uint32_t digits) {
    using namespace digit_run_detail;
    constexpr DecimalAtOnce NONE{0, 0, 0, {}, false, false, false};
    const int whole = std::countr_one(digits);
    const bool point = p[whole] == '.';
    const int fraction = point ? std::countr_one(maskFrom(digits, whole + 1)) : 0;
    int length = whole + (point ? 1 + fraction : 0);
    const int all = whole + fraction;
    // The byte after the digits must lie within the mask; "0x" begins the
    // hexadecimal form, which is not read here.
    if (length >= MASKED || all == 0 || isLetter(p[whole], 'x')) return NONE;
    const char* const fractionBegin = p + whole + 1;
    std::uint64_t mantissa = 0;
    DecimalParts parts;
    parts.whole = static_cast<std::int8_t>(whole);
    parts.fraction = static_cast<std::int8_t>(whole + 1);
    parts.fractionCount = static_cast<std::int8_t>(fraction);
    const bool allKept = all <= MANTISSA_DIGITS_EXACT;
    int cutDigits = 0;
    const bool placesOnly = READS_PLACES && allKept && whole <= 1 && fraction <= PLACES;
    if (allKept) {
        if (!placesOnly) mantissa = mantissaOfDigits(p, whole, fractionBegin, fraction);
    } else {
        // The zeros that lead the digits, before the point and after it
        // where only zeros stand before it, are no significant digits.
        const std::uint32_t zeros = bytesAmongMasked(p, '0');
        const int wholeZeros = std::min(std::countr_one(zeros), whole);
        const int leading =
            wholeZeros == whole && point ? std::countr_one(maskFrom(zeros, whole + 1)) : 0;
        const int significant = all - wholeZeros - std::min(leading, fraction);
        // The leading significant digits that the mantissa keeps.
        const int kept = std::min(significant, MANTISSA_DIGITS_EXACT);
        const int significantWhole = whole - wholeZeros;
        if (significantWhole == 0) {
            // Only zeros before the point: the digits after its zeros.
            mantissa = valueOfRun(fractionBegin + leading, kept);
        } else if (significant <= MANTISSA_DIGITS_EXACT) {
            return NONE;
        } else if (significantWhole >= MANTISSA_DIGITS_EXACT) {
            mantissa = valueOfRun(p + wholeZeros, MANTISSA_DIGITS_EXACT);
        } else {
            mantissa = mantissaOfDigits(p + wholeZeros, significantWhole, fractionBegin,
                                        MANTISSA_DIGITS_EXACT - significantWhole);
        }
        cutDigits = significant - kept;
    }
    int exponent = 0;
    if (isLetter(p[length], 'e')) {
        const char sign = p[length + 1];
        const int first = length + 1 + (isSign(sign) ? 1 : 0);
        // Whether a digit follows is known only within the mask.
        if (first >= MASKED) return NONE;
        const int count = std::countr_one(maskFrom(digits, first));
        if (count > 0) {
            if (count > EXPONENT_DIGITS_AT_ONCE || first + count >= MASKED) return NONE;
            parts.exponent = static_cast<std::int8_t>(first);
            parts.exponentCount = static_cast<std::int8_t>(count);
            parts.exponentNegative = isMinus(sign);
            exponent = exponentOfDigits(p + first, count, parts.exponentNegative);
            length = first + count;
        }
    }
    return {mantissa,  exponent - fraction + cutDigits, length, parts, allKept, cutDigits != 0,
            placesOnly};
}

[[gnu::always_inline]] inline DecimalAtOnce readDecimalAtOnce(const char* p) {
    return readDecimalAtOnce(p, digit_run_detail::digitsAmongMasked(p));
}

// For a number read at once with its mantissa left unread, from `begin`
// (after its sign) on: mantissa * 10^(PLACES - fraction count) as a double,
// in two roundings at most. The digit before the point, if any, times
// 10^PLACES is a double exactly: 10^17 is 2^17 times an odd number below
// 2^40.
[[gnu::always_inline]] inline double placesOf(const char* begin, const DecimalParts& parts) {
    static_assert(PLACES == 17);
    const int leading = (begin[0] - '0') & -static_cast<int>(parts.whole);
    return static_cast<double>(leading) * 1e17 +
           seventeenPlacesClose(begin + parts.fraction, parts.fractionCount);
}

// settlingGuess() for such a number, from its places.
template <typename Target>
[[gnu::always_inline]] inline bool settlingPlacesGuess(const char* begin, const DecimalAtOnce& read,
                                                       double& close) {
    return settlingGuess<Target>(placesOf(begin, read.parts),
                                 read.scale - (PLACES - read.parts.fractionCount), close);
}

// The value of the decimal number from `begin` (after its sign) to
// `numberEnd` that readDecimalAtOnce() read as `read`, as decimalOf() gives
// it.
template <typename Target>
[[gnu::always_inline]] inline double decimalOfAtOnce(const char* begin, const char* numberEnd,
                                                     const DecimalAtOnce& read, bool negative) {
    if (READS_PLACES && read.placesOnly) {
        // A zero settles its single too.
        double close = 0;
        if (settlingPlacesGuess<Target>(begin, read, close)) return withSign(negative, close);
        // Rarely: the mantissa from where its digits stand.
        return decimalOf<Target>(begin, numberEnd, mantissaOfParts(begin, read.parts), read.scale,
                                 true, negative);
    }
    return decimalOf<Target>(begin, numberEnd, read.mantissa, read.scale, !read.cut, negative);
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

// A decimal text from its sign on, its number read at once after the sign.
struct SignedAtOnce {
    const char* digits = nullptr; // after the sign
    DecimalAtOnce atOnce{};
    bool negative = false;
};

[[gnu::always_inline]] inline SignedAtOnce readSignedAtOnce(const char* text) {
    // Samples take either sign at random; a branch on it would often be
    // mispredicted.
    const bool negative = isMinus(*text);
    const char* const p = text + static_cast<int>(isSign(*text));
    return {p, readDecimalAtOnce(p), negative};
}

// The same, with the digits among the bytes from `text` on already marked,
// as readDecimalAtOnce() takes them, a bit beyond the sign.
[[gnu::always_inline]] inline SignedAtOnce readSignedAtOnce(const char* text,
                                                            std::uint64_t digitsFromText) {
    const bool negative = isMinus(*text);
    const int sign = static_cast<int>(isSign(*text));
    const char* const p = text + sign;
    return {p, readDecimalAtOnce(p, static_cast<std::uint32_t>(digitsFromText >> sign)), negative};
}

} // namespace number_value_detail

// The floating form of the text, correctly rounded to double. For a Target
// of float, a double that rounds to the same single as that one, which is
// often had sooner.
template <typename Target = double> Reading<double> decimalReading(const FieldText& field) {
    // The zero byte after the text stops every test here. At most a sign
    // stands before the digits, so the text's buffer holds the bytes that a
    // number read at once loads.
    static_assert(FIELD_MAX >= 1 + number_value_detail::DECIMAL_AT_ONCE_READS);
    const char* const end = storedTextEnd(field);
    const number_value_detail::SignedAtOnce read =
        number_value_detail::readSignedAtOnce(field.text);
    const char* const numberEnd = read.digits + read.atOnce.length;
    if (read.atOnce.length != 0 && numberEnd <= end)
        return {number_value_detail::decimalOfAtOnce<Target>(read.digits, numberEnd, read.atOnce,
                                                             read.negative),
                numberEnd == end};
    return number_value_detail::decimalByDigits<Target>(field, read.digits, read.negative);
}

// The value, as decimalReading<Target>() gives it, of the decimal text from
// `begin` (after its sign) to `end` whose digits, all kept, stand where
// `parts` says: the text need not be read again to find them.
template <typename Target>
[[gnu::always_inline]] inline double decimalOfParts(const char* begin, const char* end,
                                                    const DecimalParts& parts, bool negative) {
    using namespace number_value_detail;
    const std::uint64_t mantissa = mantissaOfParts(begin, parts);
    const int exponent =
        exponentOfDigits(begin + parts.exponent, parts.exponentCount, parts.exponentNegative);
    return decimalOf<Target>(begin, end, mantissa, exponent - parts.fractionCount, true, negative);
}

// Where the parts of the decimal text from `begin` (after its sign) to `end`
// stand, when the whole text is one number that is read at once with every
// digit kept: its value is then decimalOfParts() of them. The
// DECIMAL_AT_ONCE_READS bytes from `begin` on are loaded, whatever the text.
inline std::optional<DecimalParts> decimalPartsOf(const char* begin, const char* end) {
    const number_value_detail::DecimalAtOnce atOnce = number_value_detail::readDecimalAtOnce(begin);
    if (atOnce.length == 0 || atOnce.length != end - begin || !atOnce.allKept) return std::nullopt;
    return atOnce.parts;
}

template <typename Target = double> double decimalValue(const FieldText& field) {
    return decimalReading<Target>(field).value;
}

// The value of a field in the target precision (double or float). Integer
// texts of up to 18 bytes, and longer ones in a radix form, are exact and
// rounded once to the target; every other text goes through double first.
// Up to 18 bytes, the decimal form of an integer fits 64 bits.
template <typename Target>
[[gnu::always_inline]] inline Reading<Target> numberReading(const FieldText& field) {
    const auto inTarget = [](const auto& reading) {
        return Reading<Target>{static_cast<Target>(reading.value), reading.whole};
    };
    if (!field.isFloating && (field.length <= 18 || field.text[0] == '&'))
        return inTarget(integerReading(field));
    return inTarget(decimalReading<Target>(field));
}

// The value numberReading() gives a text read where it stands from `text`
// to `end`, when the number read at once takes the whole text and has a
// point or an exponent, so that the text is a floating one: the texts of
// almost every sample. False for any other text, which is to be stored and
// read in full (an integer's digits alone are read as an integer). The
// byte at `end` must be one that continues no number (a blank, a comma, a
// line end), and the bytes that a number read at once loads from after the
// sign are loaded, whatever the text. `digitsFromText` marks the digits
// from `text` on, bit i for byte i, as far as the caller has classified the
// bytes, `end` included; past them its bits are zeros.
template <typename Target>
[[gnu::always_inline]] inline bool floatingValueAtOnce(const char* text, const char* end,
                                                       std::uint64_t digitsFromText,
                                                       Target& value) {
    const number_value_detail::SignedAtOnce read =
        number_value_detail::readSignedAtOnce(text, digitsFromText);
    // A number of whole digits alone has no point and no exponent after
    // them; one of no digits has length 0.
    if (read.atOnce.length == read.atOnce.parts.whole || read.digits + read.atOnce.length != end)
        return false;
    value = static_cast<Target>(
        number_value_detail::decimalOfAtOnce<Target>(read.digits, end, read.atOnce, read.negative));
    return true;
}

template <typename Target> Target numberValue(const FieldText& field) {
    return numberReading<Target>(field).value;
}
