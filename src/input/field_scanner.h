// How the delivered text splits into fields, stated once: one scanner over
// any source of delivered bytes. A field ends at a comma or a blank outside
// double quotes, at a line end, at the end of the data or after FIELD_MAX
// bytes; the separator after it is settled before the scanner returns.
#pragma once

#include "input/byte_block.h"
#include "input/field_text.h"
#include "input/text_input.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

// What a source that reads only the bytes at hand returns where they end
// before the field does; the scan then gives up and is made again from the
// same place over a source that can fetch more.
inline constexpr int RAN_OUT = -2;

namespace field_scanner_detail {

// ORDINARY and FLOATING_MARK are 0 and 1 so that a stored plain byte can
// add its floating mark without a branch. From BLANK on a class ends an
// unquoted field, from LINE_END on any field.
enum ByteClass : unsigned char {
    ORDINARY,
    FLOATING_MARK,
    QUOTE,
    AMPERSAND,
    EXPONENT_D,
    BLANK,
    COMMA,
    LINE_END,
    NO_BYTE, // INPUT_END, or RAN_OUT
};

// Indexed by the result of a read plus two, so INPUT_END and RAN_OUT have
// a class too.
constexpr std::array<ByteClass, 258> makeByteClasses() {
    std::array<ByteClass, 258> classes{};
    classes[RAN_OUT + 2] = NO_BYTE;
    classes[INPUT_END + 2] = NO_BYTE;
    const auto set = [&classes](unsigned char byte, ByteClass kind) { classes[byte + 2] = kind; };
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

inline constexpr std::array<ByteClass, 258> BYTE_CLASSES = makeByteClasses();

constexpr ByteClass classOf(int byte) {
    // INPUT_END and RAN_OUT wrap round to the first two entries.
    return BYTE_CLASSES[static_cast<std::size_t>(byte) + 2];
}

constexpr bool isBlank(int byte) {
    return classOf(byte) == BLANK;
}

// The bytes of the classes that `wanted` picks, taken from the table so
// that the table stays the one statement of them.
constexpr std::size_t countOfBytes(bool (*wanted)(ByteClass)) {
    std::size_t count = 0;
    for (int byte = 0; byte < 256; ++byte)
        count += wanted(classOf(byte)) ? 1 : 0;
    return count;
}

template <std::size_t N> constexpr std::array<unsigned char, N> bytesOf(bool (*wanted)(ByteClass)) {
    std::array<unsigned char, N> bytes{};
    std::size_t count = 0;
    for (int byte = 0; byte < 256; ++byte) {
        if (wanted(classOf(byte))) bytes[count++] = static_cast<unsigned char>(byte);
    }
    return bytes;
}

constexpr bool isStoredAsItIs(ByteClass kind) {
    return kind <= FLOATING_MARK;
}
constexpr bool shapesTheField(ByteClass kind) {
    return !isStoredAsItIs(kind);
}
constexpr bool isFloatingMark(ByteClass kind) {
    return kind == FLOATING_MARK;
}

inline constexpr auto SHAPING_BYTES = bytesOf<countOfBytes(shapesTheField)>(shapesTheField);
inline constexpr auto FLOATING_MARKS = bytesOf<countOfBytes(isFloatingMark)>(isFloatingMark);

// The bytes that lead a block of sixteen and are stored as they are: how
// many, and whether a floating mark is among them.
struct PlainRun {
    std::size_t length;
    unsigned floating;
};

inline PlainRun plainRunOf(const unsigned char* block) {
    const std::uint32_t shaping = anyOfMask<SHAPING_BYTES>(block);
    const int length = std::countr_zero(shaping | (std::uint32_t{1} << BLOCK_SIZE));
    const std::uint32_t before = (std::uint32_t{1} << length) - 1;
    return {static_cast<std::size_t>(length),
            (anyOfMask<FLOATING_MARKS>(block) & before) != 0 ? 1u : 0u};
}

} // namespace field_scanner_detail

// Reads the next field into `field` and settles the separator after it: at
// most one comma or line end, with blanks around it, separates two fields;
// any other byte goes back to begin the next field. False, with the source
// in an undefined place, when a source that may run out did.
//
// A Source has read() (a byte, INPUT_END, or RAN_OUT when MAY_RUN_OUT),
// putBack() for the byte just read, ahead(n)/skip(n) to take n bytes at
// once when they are at hand, and markTextBegin(), told that the byte just
// read is the first after the leading blanks.
//
// Inlined into the reader, where the in-place source's pointers stay in
// registers: without it the hard benchmark input takes 6 % more
// instructions (callgrind).
template <typename Source>
[[gnu::always_inline]] inline bool scanField(Source& source, FieldText& field) {
    using namespace field_scanner_detail;
    int byte = source.read();
    while (isBlank(byte))
        byte = source.read();
    source.markTextBegin();

    char* const text = field.text;
    std::size_t length = 0;
    bool quoted = false;
    // Floating marks count only before the first ampersand, so the mark is
    // frozen there.
    bool ampersand = false;
    unsigned floating = 0;
    unsigned floatingAtAmpersand = 0;
    for (;;) {
        const ByteClass kind = classOf(byte);
        if (isStoredAsItIs(kind)) {
            floating |= kind;
            text[length++] = static_cast<char>(byte);
            // Runs of such bytes, the bulk of most fields, move up to sixteen
            // at a time: all sixteen bytes are copied, the run among them kept.
            if (length <= FIELD_MAX - BLOCK_SIZE) {
                if (const unsigned char* block = source.ahead(BLOCK_SIZE)) {
                    const PlainRun run = plainRunOf(block);
                    std::memcpy(text + length, block, BLOCK_SIZE);
                    length += run.length;
                    floating |= run.floating;
                    source.skip(run.length);
                }
            }
        } else if (kind >= LINE_END || (kind >= BLANK && !quoted)) {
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
        byte = source.read();
        // A quoted stretch does not continue across the cut.
        if (length == FIELD_MAX) break;
    }
    text[length] = '\0';
    field.length = length;
    field.isFloating = (ampersand ? floatingAtAmpersand : floating) != 0;

    while (isBlank(byte))
        byte = source.read();
    if (byte == ',' || byte == '\n' || byte == INPUT_END) return true;
    if (byte == '\r') {
        // A lone CR is a line end too; the byte after it stays.
        byte = source.read();
        if (byte == '\n' || byte == INPUT_END) return true;
    }
    if constexpr (Source::MAY_RUN_OUT) {
        if (byte == RAN_OUT) return false;
    }
    source.putBack(byte);
    return true;
}
