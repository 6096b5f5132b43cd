// Where the number conversions of a field stop reading.
#pragma once

#include "input/field_reader.h"

// The end of the stored bytes. A zero byte among them ends the text for
// every conversion: the scans stop at it without looking for it first, as it
// is no digit, sign, letter, point or white space.
inline const char* storedTextEnd(const FieldText& field) {
    return field.text + (field.length < FIELD_MAX ? field.length : FIELD_MAX);
}
