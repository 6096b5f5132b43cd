// The text of one field, as the field reader collects it.
#pragma once

#include <cstddef>

inline constexpr std::size_t FIELD_MAX = 67;

struct FieldText {
    // The stored bytes and a terminating zero byte. Conversions stop at the
    // first zero byte; `length` counts every stored byte.
    char text[FIELD_MAX + 1] = {};
    std::size_t length = 0;
    bool isFloating = false;
};
