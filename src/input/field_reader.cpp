#include "input/field_reader.h"

#include "input/eight_digits.h"

#include <cstring>

namespace {

using namespace field_reader_detail;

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

} // namespace

double FieldReader::readDouble() {
    return convertField<double>(nextField());
}

// Out of line, so the quick lane needs no room for a field text.
float FieldReader::readSingleSlow() {
    return convertField<float>(nextField());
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
                if (run != nullptr && leadingDigitCount(loadEight(run)) == 8) {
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
