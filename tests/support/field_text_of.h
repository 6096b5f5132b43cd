// A field text as the reader would store it, for the conversion tests.
#pragma once

#include "input/field_reader.h"

#include <string_view>

// The bytes past the cut are dropped, as the reader drops them.
inline FieldText fieldOf(std::string_view text) {
    FieldText field;
    field.length = text.size() < FIELD_MAX ? text.size() : FIELD_MAX;
    text.copy(field.text, field.length);
    return field;
}
