// What the number conversions of a field read: its bytes up to the first
// zero byte.
#pragma once

#include "input/field_reader.h"

#include <cstring>

inline const char* numberTextEnd(const FieldText& field) {
    const std::size_t stored = field.length < FIELD_MAX ? field.length : FIELD_MAX;
    const void* zero = std::memchr(field.text, '\0', stored);
    return zero != nullptr ? static_cast<const char*>(zero) : field.text + stored;
}
