// The byte classes of the field syntax, and the quick lane that reads a
// plain field straight from the input's buffer. Private to the field reader;
// here only so that its quick lane can be inlined into the caller's loop.
#pragma once

#include "input/digit_run.h"
#include "input/eight_digits.h"
#include "input/exact_decimal.h"
#include "input/field_text.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

namespace field_reader_detail {

// ORDINARY and FLOATING_MARK are 0 and 1 so that a stored plain byte can
// add its floating mark without a branch.
enum ByteClass : unsigned char {
    ORDINARY,
    FLOATING_MARK,
    BLANK,
    COMMA,
    LINE_END,
    QUOTE,
    AMPERSAND,
    EXPONENT_D,
    NO_BYTE, // INPUT_END
};

// Indexed by the result of a read plus one, so INPUT_END has a class too.
constexpr std::array<ByteClass, 257> makeByteClasses() {
    std::array<ByteClass, 257> classes{};
    classes[0] = NO_BYTE;
    const auto set = [&classes](unsigned char byte, ByteClass kind) { classes[byte + 1] = kind; };
    set(' ', BLANK);
    set('\t', BLANK);
    set(',', COMMA);
    set('\n', LINE_END);
    set('\r', LINE_END);
    set('"', QUOTE);
    set('&', AMPERSAND);
    set('.', FLOATING_MARK);
    set('E', FLOATING_MARK);
    set('e', FLOATING_MARK);
    set('D', EXPONENT_D);
    set('d', EXPONENT_D);
    return classes;
}

inline constexpr std::array<ByteClass, 257> BYTE_CLASSES = makeByteClasses();

inline ByteClass classOf(int byte) {
    return BYTE_CLASSES[static_cast<std::size_t>(byte) + 1];
}

inline bool isBlank(int byte) {
    return byte == ' ' || byte == '\t';
}

// Most fields are a short run of digits with a sign and a point, followed by
// blanks and one comma or line end. When such a field and its separator are
// at hand in the input's buffer, they are read here straight from it; every
// other field, and one that reaches past the buffered bytes, takes the byte
// by byte path. Both give the same bytes, value and position.

inline bool endsUnquotedField(unsigned char byte) {
    const ByteClass kind = classOf(byte);
    return kind == BLANK || kind == COMMA || kind == LINE_END;
}

// Where the separator from `p` on ends, as nextField reads it: blanks, then
// one comma or line end; a byte that is neither stays for the next field.
// nullptr when the buffered bytes end first.
[[gnu::always_inline]] inline const unsigned char* separatorEnd(const unsigned char* p,
                                                                const unsigned char* end) {
    while (p != end && isBlank(*p))
        ++p;
    if (p == end) return nullptr;
    if (*p == ',' || *p == '\n') return p + 1;
    if (*p == '\r') {
        // A lone CR is taken; the byte after it stays.
        if (end - p < 2) return nullptr;
        return p[1] == '\n' ? p + 2 : p + 1;
    }
    return p;
}

struct QuickSingle {
    const unsigned char* end = nullptr; // past the separator; nullptr: not taken
    float value = 0.0f;
};

// A field of an optional sign, digits and at most one point, converted as
// convertField<float> converts it, when the conversion is exact or needs one
// exact operation.
[[gnu::always_inline]] inline QuickSingle quickSingle(const unsigned char* p,
                                                      const unsigned char* const end) {
    while (p != end && isBlank(*p))
        ++p;
    const unsigned char* const begin = p;
    if (p == end) return {};
    // Samples take either sign at random; a branch on it would often be
    // mispredicted.
    const bool negative = *p == '-';
    p += static_cast<int>(negative || *p == '+');
    const DigitRun<unsigned char> run = readDigitRun(p, end);
    p = run.end;
    if (p == end || !endsUnquotedField(*p) || run.digits == 0 || run.digits > MANTISSA_DIGITS_EXACT)
        return {};

    float value = 0.0f;
    if (!run.point) {
        // An integer text of up to 18 bytes is exact in 64 bits and rounded
        // once to single.
        if (p - begin > 18) return {};
        const auto magnitude = static_cast<std::int64_t>(run.mantissa);
        value = static_cast<float>(negative ? -magnitude : magnitude);
    } else {
        if (!isExactDecimal(run.mantissa, -run.fractionDigits)) return {};
        const double magnitude = exactDecimal(run.mantissa, -run.fractionDigits);
        value = static_cast<float>(negative ? -magnitude : magnitude);
    }
    return {separatorEnd(p, end), value};
}

// Where a field without quotes and shorter than the cut ends, with its
// separator; nullptr for any other field.
[[gnu::always_inline]] inline const unsigned char* quickSkip(const unsigned char* p,
                                                             const unsigned char* const end) {
    while (p != end && isBlank(*p))
        ++p;
    const unsigned char* const begin = p;
    for (;;) {
        if constexpr (std::endian::native == std::endian::little) {
            // Digits, the bulk of most fields, are passed eight at a time.
            while (end - p >= 8) {
                const int count = leadingDigitCount(loadEight(p));
                p += count;
                if (count < 8) break;
            }
        }
        if (p == end || p - begin >= static_cast<std::ptrdiff_t>(FIELD_MAX)) return nullptr;
        const ByteClass kind = classOf(*p);
        if (kind == BLANK || kind == COMMA || kind == LINE_END) break;
        if (kind == QUOTE) return nullptr;
        ++p;
    }
    return separatorEnd(p, end);
}

} // namespace field_reader_detail
