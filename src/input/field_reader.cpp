#include "input/field_reader.h"

#include "input/eight_digits.h"
#include "input/exact_decimal.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <span>

namespace {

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

constexpr std::array<ByteClass, 257> BYTE_CLASSES = makeByteClasses();

ByteClass classOf(int byte) {
    return BYTE_CLASSES[static_cast<std::size_t>(byte) + 1];
}

bool isBlank(int byte) {
    return byte == ' ' || byte == '\t';
}

// Integer texts up to 18 bytes, and longer ones in a radix form, are
// converted exactly and rounded once to the target; every other text goes
// through double precision first.
template <typename Target> [[gnu::noinline]] Target convertField(const FieldText& field) {
    if (!field.isFloating) {
        if (field.length <= 9) return static_cast<Target>(FieldReader::integerValue(field, 32));
        if (field.length <= 18 || field.text[0] == '&')
            return static_cast<Target>(FieldReader::integerValue(field, 64));
    }
    return static_cast<Target>(FieldReader::decimalValue(field));
}

// Most fields are a short run of digits with a sign and a point, followed by
// blanks and one comma or line end. When such a field and its separator are
// at hand in the input's buffer, they are read here straight from it; every
// other field, and one that reaches past the buffered bytes, takes the byte
// by byte path. Both give the same bytes, value and position.

bool endsUnquotedField(unsigned char byte) {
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

bool isDigit(unsigned char byte) {
    return byte >= '0' && byte <= '9';
}

constexpr std::uint64_t POWERS_OF_TEN[] = {1,      10,      100,      1000,     10000,
                                           100000, 1000000, 10000000, 100000000};

struct Digits {
    const unsigned char* end;
    std::uint64_t mantissa;
};

// The digits from `p` on, added to `mantissa`.
[[gnu::always_inline]] inline Digits addDigits(const unsigned char* p, const unsigned char* end,
                                               std::uint64_t mantissa) {
    if constexpr (std::endian::native == std::endian::little) {
        // Eight bytes at a time while eight are at hand: the digits among
        // them are counted and converted without a loop over the bytes.
        while (end - p >= 8) {
            const std::uint64_t word = loadEight(p);
            const int count = leadingDigitCount(word);
            mantissa = mantissa * POWERS_OF_TEN[count] + leadingDigitsValue(word, count);
            p += count;
            if (count < 8) return {p, mantissa};
        }
    }
    for (; p != end && isDigit(*p); ++p)
        mantissa = mantissa * 10 + static_cast<unsigned>(*p - '0');
    return {p, mantissa};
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
    const unsigned char* const digitsBegin = p;
    Digits run = addDigits(p, end, 0);
    p = run.end;
    const bool point = p != end && *p == '.';
    int fractionDigits = 0;
    if (point) {
        const unsigned char* const fraction = ++p;
        run = addDigits(p, end, run.mantissa);
        p = run.end;
        fractionDigits = static_cast<int>(p - fraction);
    }
    const std::uint64_t mantissa = run.mantissa;
    const std::ptrdiff_t digits = p - digitsBegin - (point ? 1 : 0);
    // Up to 19 digits the mantissa is exact.
    if (p == end || !endsUnquotedField(*p) || digits == 0 || digits > 19) return {};

    float value = 0.0f;
    if (!point) {
        // An integer text of up to 18 bytes is exact in 64 bits and rounded
        // once to single.
        if (p - begin > 18) return {};
        const auto magnitude = static_cast<std::int64_t>(mantissa);
        value = static_cast<float>(negative ? -magnitude : magnitude);
    } else {
        if (!isExactDecimal(mantissa, -fractionDigits)) return {};
        const double magnitude = exactDecimal(mantissa, -fractionDigits);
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
            while (end - p >= 8 && areEightDigits(loadEight(p)))
                p += 8;
        }
        if (p == end || p - begin >= static_cast<std::ptrdiff_t>(FIELD_MAX)) return nullptr;
        const ByteClass kind = classOf(*p);
        if (kind == BLANK || kind == COMMA || kind == LINE_END) break;
        if (kind == QUOTE) return nullptr;
        ++p;
    }
    return separatorEnd(p, end);
}

} // namespace

double FieldReader::readDouble() {
    return convertField<double>(nextField());
}

float FieldReader::readSingle() {
    if (input_ != nullptr) {
        const std::span<const unsigned char> bytes = input_->buffered();
        const QuickSingle quick = quickSingle(bytes.data(), bytes.data() + bytes.size());
        if (quick.end != nullptr) {
            input_->skip(static_cast<std::size_t>(quick.end - bytes.data()));
            return quick.value;
        }
    }
    return readSingleSlow();
}

// Out of line, so the quick lane needs no room for a field text.
float FieldReader::readSingleSlow() {
    return convertField<float>(nextField());
}

void FieldReader::skipField() {
    if (input_ != nullptr) {
        const std::span<const unsigned char> bytes = input_->buffered();
        if (const unsigned char* after = quickSkip(bytes.data(), bytes.data() + bytes.size())) {
            input_->skip(static_cast<std::size_t>(after - bytes.data()));
            return;
        }
    }
    skipFieldSlow();
}

void FieldReader::skipFieldSlow() {
    nextField();
}

FieldText FieldReader::nextField() {
    FieldText field;
    if (input_ == nullptr) return field;
    TextInput::Cursor input(*input_);

    int byte = input.readByte();
    while (isBlank(byte))
        byte = input.readByte();
    if (byte == INPUT_END) return field;

    // The cursor is a local whose address never escapes, so the stores to
    // the text cannot disturb it and it stays in registers.
    char* const text = field.text;
    std::size_t length = 0;
    bool quoted = false;
    // Floating marks count only before the first ampersand, so the mark
    // is frozen there.
    bool ampersand = false;
    unsigned floating = 0;
    unsigned floatingAtAmpersand = 0;
    for (;;) {
        const ByteClass kind = classOf(byte);
        if (kind <= FLOATING_MARK) {
            floating |= kind;
            text[length++] = static_cast<char>(byte);
            // Runs of digits, the bulk of most fields, move eight at a time.
            if (length <= FIELD_MAX - 8) {
                const unsigned char* run = input.ahead(8);
                if (run != nullptr && areEightDigits(loadEight(run))) {
                    std::memcpy(text + length, run, 8);
                    length += 8;
                    input.skip(8);
                }
            }
        } else if (kind == NO_BYTE || kind == LINE_END ||
                   (!quoted && (kind == BLANK || kind == COMMA))) {
            break; // a line end ends the field even inside an open quote
        } else if (kind == QUOTE) {
            if (quoted) {
                quoted = false;
            } else if (length == 0) {
                quoted = true;
            } else {
                text[length++] = '"';
            }
        } else if (kind == AMPERSAND) {
            if (!ampersand) floatingAtAmpersand = floating;
            ampersand = true;
            text[length++] = '&';
        } else if (kind == EXPONENT_D) {
            // D and d are exponent letters, except in a radix form (&HD).
            if (!ampersand) {
                byte = byte == 'D' ? int{'E'} : int{'e'};
                floating = 1;
            }
            text[length++] = static_cast<char>(byte);
        } else { // a blank or a comma inside quotes
            text[length++] = static_cast<char>(byte);
        }
        byte = input.readByte();
        // A quoted stretch does not continue across the cut.
        if (length == FIELD_MAX) break;
    }

    field.text[length] = '\0';
    field.length = length;
    field.isFloating = (ampersand ? floatingAtAmpersand : floating) != 0;
    // At most one comma or line end, with blanks around it, separates two
    // fields; anything else begins the next field and goes back.
    while (isBlank(byte))
        byte = input.readByte();
    if (byte == ',' || byte == '\n' || byte == INPUT_END) return field;
    if (byte == '\r') {
        byte = input.readByte();
        if (byte == '\n' || byte == INPUT_END) return field;
    }
    input.putBack(byte);
    return field;
}
