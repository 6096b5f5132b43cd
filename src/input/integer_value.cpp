// The integer form of a field text: decimal, or a radix form after "&".
#include "input/number_value.h"

namespace {

// The value of `byte` as a digit of `radix` (2, 8 or 16), or -1 when it is
// none.
int digitValue(char byte, unsigned radix) {
    const int value = hexDigitValue(byte);
    return value >= 0 && static_cast<unsigned>(value) < radix ? value : -1;
}

// The bits of the digits read, and whether at least one digit was read and
// the digits reach the end of the text.
struct Digits {
    std::uint64_t bits = 0;
    bool whole = false;
};

Digits digitsUpToTheEnd(std::uint64_t bits, const char* digitsBegin, const char* p,
                        const char* end) {
    return {bits, p != digitsBegin && p == end};
}

// Digits after "&". Unsigned arithmetic wraps modulo 2^64.
Digits radixDigits(const char* p, const char* end) {
    unsigned radix = 8;
    switch (*p) {
    case 'B':
    case 'b':
        radix = 2;
        ++p;
        break;
    case 'H':
    case 'h':
        radix = 16;
        ++p;
        break;
    case 'O':
    case 'o':
        ++p;
        break;
    default: // octal digits start right after the ampersand
        break;
    }
    const char* const digitsBegin = p;
    std::uint64_t value = 0;
    for (; p != end; ++p) {
        const int digit = digitValue(*p, radix);
        if (digit < 0) break;
        value = value * radix + static_cast<unsigned>(digit);
    }
    return digitsUpToTheEnd(value, digitsBegin, p, end);
}

// The white space before the decimal form of an integer: the C locale's
// (tab, vertical tab, form feed, space), as the platform's reading of an
// integer passes over; bytes of 128 and above never count, whatever the
// locale.
bool isIntegerSpace(char byte) {
    return byte == ' ' || byte == '\t' || byte == '\v' || byte == '\f';
}

// The texts that reach this form are short enough to fit 64 bits; a longer
// one wraps rather than overflowing.
Digits decimalDigits(const char* p, const char* end) {
    while (p != end && isIntegerSpace(*p))
        ++p;
    bool negative = false;
    if (p != end && isSign(*p)) {
        negative = isMinus(*p);
        ++p;
    }
    const char* const digitsBegin = p;
    std::uint64_t value = 0;
    for (; p != end && isDecimalDigit(*p); ++p)
        value = value * 10 + static_cast<unsigned>(*p - '0');
    return digitsUpToTheEnd(negative ? 0 - value : value, digitsBegin, p, end);
}

// Before either form only spaces are passed over, so a tab before "&H1F"
// makes it a decimal text, which reads as 0.
bool isSpaceBeforeAnyForm(char byte) {
    return byte == ' ';
}

} // namespace

Reading<std::int64_t> integerReading(const FieldText& field) {
    const char* p = field.text;
    const char* const end = storedTextEnd(field);
    while (p != end && isSpaceBeforeAnyForm(*p))
        ++p;
    const Digits digits =
        end - p >= 2 && *p == '&' && p[1] != '\0' ? radixDigits(p + 1, end) : decimalDigits(p, end);
    // Read as two's complement.
    return {static_cast<std::int64_t>(digits.bits), digits.whole};
}
