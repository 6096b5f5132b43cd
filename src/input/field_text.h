// The text of one field, as the field reader collects it for the number
// conversions.
#pragma once

#include <cstddef>

inline constexpr std::size_t FIELD_MAX = 67;

struct FieldText {
    // The stored bytes and a terminating zero byte. Conversions stop at the
    // first zero byte; `length` counts every stored byte.
    char text[FIELD_MAX + 1] = {};
    std::size_t length = 0;
    bool isFloating = false;
    // The stored bytes as the input has them, before a D or d became the
    // exponent letter E or e: what a message about the field shows. The
    // reader keeps them for a field read through the input, and shows a
    // field read in place again from its bytes when it needs them.
    char shown[FIELD_MAX] = {};
};

// The end of the stored bytes. A zero byte among them ends the text for
// every conversion: the scans stop at it without looking for it first, as it
// is no digit, sign, letter, point or white space.
inline const char* storedTextEnd(const FieldText& field) {
    return field.text + (field.length < FIELD_MAX ? field.length : FIELD_MAX);
}
