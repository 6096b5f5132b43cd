#include "input/field_reader.h"

#include <array>

namespace {

enum ByteClass : unsigned char {
    ORDINARY,
    BLANK,
    COMMA,
    LINE_END,
    QUOTE,
    AMPERSAND,
    FLOATING_MARK,
    EXPONENT_D,
};

constexpr std::array<ByteClass, 256> makeByteClasses() {
    std::array<ByteClass, 256> classes{};
    classes[' '] = BLANK;
    classes['\t'] = BLANK;
    classes[','] = COMMA;
    classes['\n'] = LINE_END;
    classes['\r'] = LINE_END;
    classes['"'] = QUOTE;
    classes['&'] = AMPERSAND;
    classes['.'] = FLOATING_MARK;
    classes['E'] = FLOATING_MARK;
    classes['e'] = FLOATING_MARK;
    classes['D'] = EXPONENT_D;
    classes['d'] = EXPONENT_D;
    return classes;
}

constexpr std::array<ByteClass, 256> BYTE_CLASSES = makeByteClasses();

bool isBlank(int byte) {
    return byte == ' ' || byte == '\t';
}

// Integer texts up to 18 bytes, and longer ones in a radix form, are
// converted exactly and rounded once to the target; every other text goes
// through double precision first.
template <typename Target> Target convertField(const FieldText& field) {
    if (!field.isFloating) {
        if (field.length <= 9) return static_cast<Target>(FieldReader::integerValue(field, 32));
        if (field.length <= 18 || field.text[0] == '&')
            return static_cast<Target>(FieldReader::integerValue(field, 64));
    }
    return static_cast<Target>(FieldReader::decimalValue(field));
}

} // namespace

void FieldReader::beginRecord(TextInput& input) {
    input_ = input.isOpen() ? &input : nullptr;
}

double FieldReader::readDouble() {
    return convertField<double>(nextField());
}

float FieldReader::readSingle() {
    return convertField<float>(nextField());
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
    bool ampersand = false;
    bool floating = false;
    for (;;) {
        const ByteClass kind = BYTE_CLASSES[static_cast<unsigned char>(byte)];
        // NOLINTNEXTLINE(bugprone-branch-clone): the common byte is tested first, on its own
        if (kind == ORDINARY) {
            text[length++] = static_cast<char>(byte);
        } else if (kind == FLOATING_MARK) {
            floating = floating || !ampersand;
            text[length++] = static_cast<char>(byte);
        } else if (kind == LINE_END || (!quoted && (kind == BLANK || kind == COMMA))) {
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
            ampersand = true;
            text[length++] = '&';
        } else if (kind == EXPONENT_D) {
            // D and d are exponent letters, except in a radix form (&HD).
            if (!ampersand) {
                byte = byte == 'D' ? int{'E'} : int{'e'};
                floating = true;
            }
            text[length++] = static_cast<char>(byte);
        } else { // a blank or a comma inside quotes
            text[length++] = static_cast<char>(byte);
        }
        byte = input.readByte();
        // A quoted stretch does not continue across the cut.
        if (byte == INPUT_END || length == FIELD_MAX) break;
    }

    field.text[length] = '\0';
    field.length = length;
    field.isFloating = floating;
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
