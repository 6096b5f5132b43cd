/*
 * Turns what was counted during a run into sentences for the user. composeWarnings asks the
 * reader's layout, its record of non-numbers and the out-of-range tally in a fixed order, and
 * hands the findings to helpers that word them. Counts go through groupedCount, while line and
 * field numbers are written plain, without commas. No state is kept and nothing is printed: the
 * caller gets strings without prefix or line end.
 */
#include "warnings.h"

#include "names.h"

#include <charconv>
#include <cstdio>

namespace {

// Exactly 1 takes the singular, so zero reads "0 fields".
std::string counted(std::uint64_t count, std::string_view one, std::string_view many) {
    return groupedCount(count) + " " + std::string(count == 1 ? one : many);
}

// The field's bytes as the input has them, in double quotes; a control byte
// is written as \xNN, so that the warning stays one line of text.
std::string quoted(const FieldText& field) {
    std::string text = "\"";
    // Should length exceed the array, the quotation ends at the array's size, with no mark that it
    // was cut.
    for (std::size_t i = 0; i < field.length && i < sizeof field.shown; ++i) {
        // Without the cast, a byte from 0x80 up could be negative where char is signed and would
        // be taken for a control byte.
        const auto byte = static_cast<unsigned char>(field.shown[i]);
        if (byte < 0x20 || byte == 0x7F) {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            text += escaped;
        } else {
            text += static_cast<char>(byte);
        }
    }
    return text + "\"";
}

// The value a channel field reads as, in its shortest form.
std::string valueText(float value) {
    char text[32];
    // std::to_chars writes no terminating zero, so the end of the text comes from result.ptr.
    const std::to_chars_result result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

constexpr std::string_view SHIFTED = "; records run on across lines, so the samples from there "
                                     "on are shifted";

std::string irregularLines(const FieldLayout::Irregularity& found) {
    std::string text =
        "line " + std::to_string(found.line) + " holds " + counted(found.fields, "field", "fields");
    if (found.firstLineFields == 0) {
        text += ", which is neither 1 nor a multiple of 3";
    } else {
        text += " where line 1 holds " + groupedCount(found.firstLineFields);
    }
    return text + std::string(SHIFTED);
}

std::string nonNumbers(const NonNumbers& found) {
    const FieldLayout::Position at = found.firstAt();
    std::string text = "line " + std::to_string(at.line) + ", field " + std::to_string(at.field) +
                       ": " + quoted(found.first()) + " is not a number and reads as " +
                       valueText(found.firstValue());
    if (found.count() > 1) {
        // The count includes the field already quoted: a count of 4 gives "3 more channel fields
        // are not numbers either".
        const std::uint64_t more = found.count() - 1;
        text += "; " + counted(more, "more channel field is", "more channel fields are") + " not " +
                (more == 1 ? "a number" : "numbers") + " either";
    }
    return text;
}

std::string outOfRangeValues(const OutOfRangeValues& found) {
    const std::string line = std::to_string(found.firstLine);
    if (found.count == 1)
        return "1 channel value was outside -1..1 (or not finite) and became -32768, on line " +
               line;
    return groupedCount(found.count) +
           " channel values were outside -1..1 (or not finite) and became -32768; the first on "
           "line " +
           line;
}

} // namespace

std::string groupedCount(std::uint64_t count) {
    const std::string digits = std::to_string(count);
    std::string grouped;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // The digits left, this one included, decide the comma: 1234567 gets one at i = 1 (6 left)
        // and i = 4 (3 left), giving 1,234,567. The test for 0 prevents a leading comma in 123.
        if (i != 0 && (digits.size() - i) % 3 == 0) grouped += ',';
        grouped += digits[i];
    }
    return grouped;
}

std::vector<std::string> composeWarnings(const FieldReader& reader,
                                         const OutOfRangeValues& outOfRange,
                                         std::string_view inputName, std::string_view outputName) {
    std::vector<std::string> warnings;
    const FieldLayout& layout = reader.layout();
    if (const std::optional<FieldLayout::Irregularity> found = layout.irregularity())
        warnings.push_back(irregularLines(*found));
    if (layout.unfinished())
        warnings.emplace_back("the last record is unfinished; its missing fields read as 0");
    if (reader.nonNumbers().count() != 0) warnings.push_back(nonNumbers(reader.nonNumbers()));
    if (outOfRange.count != 0) warnings.push_back(outOfRangeValues(outOfRange));
    if (const std::string_view part = directoryPartCut(inputName); !part.empty()) {
        warnings.push_back("the name was cut at the \".\" in \"" + std::string(part) +
                           "\", so the frames went to " + std::string(outputName));
    }
    return warnings;
}
