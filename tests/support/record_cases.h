// Texts and the frames their records give, read by the field reader in the
// unit tests and by the whole program in the end-to-end tests, with the
// warnings the program gives for them. The leading number is 9 where it
// does not matter; 0.5, -0.5, 0.25 and 0.75 give the samples 16384, -16384,
// 8192 and 24575, so every field shows where it went.
#pragma once

#include "input/text_input.h"

#include <array>
#include <initializer_list>
#include <string>
#include <vector>

struct RecordCase {
    const char* title;
    std::string text;
    std::vector<std::array<int, 2>> frames; // (first, second) sample per record
    // Each without the "sampleconv: warning: " that begins its line.
    std::vector<std::string> warnings = {};
};

namespace record_cases_detail {

// A 0x1A that opens the second fetch: eight blanks, then records of twelve
// bytes up to the end of the first.
inline constexpr std::size_t RECORDS_BEFORE_CTRL_Z = (FETCH_SIZE - 8) / 12;
static_assert((FETCH_SIZE - 8) % 12 == 0);

inline std::string ctrlZStartingAFetch() {
    std::string text = std::string(8, ' ');
    for (std::size_t i = 0; i < RECORDS_BEFORE_CTRL_Z; ++i)
        text += "9 0.5 -0.5\r\n";
    return text + "\x1a" + "9 0.25 0.75\r\n";
}

inline std::vector<std::array<int, 2>> repeated(std::array<int, 2> frame, std::size_t count) {
    return std::vector<std::array<int, 2>>(count, frame);
}

inline std::string repeatedText(const std::string& text, std::size_t count) {
    std::string all;
    for (std::size_t i = 0; i < count; ++i)
        all += text;
    return all;
}

inline std::vector<std::array<int, 2>>
joined(std::initializer_list<std::vector<std::array<int, 2>>> parts) {
    std::vector<std::array<int, 2>> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Lines of one shape, repeated so that a reader that remembers the shape
// of a line could serve the next ones from it, and then a line or record
// that looks like them but must be read differently.

// A ':' beyond the first 32 bytes, where a digit stood, ends the number.
inline const std::string ONE_SHAPE = "0.000000000000000000000 0.25 -0.75\n";
inline std::string colonWhereADigitWas() {
    return repeatedText(ONE_SHAPE, 6) + "0.000000000000000000000 0.25 -0.:5\n" +
           repeatedText(ONE_SHAPE, 2);
}

// Lines of nine decimals after lines of eight.
inline std::string nineDecimalsAfterEight() {
    return repeatedText("0 0.50000000 -0.25000000\n", 4) + "0 0.000000000 -0.000000000\n" +
           repeatedText("0 0.500000001 -0.250000001\n", 3) +
           repeatedText("0 0.50000000 -0.25000000\n", 2);
}

// Lines that end at a lone CR, then the same line with an LF after its CR
// (a CR CR LF in the file, whose CR LF reaches the reader as an LF): that CR
// and LF are one line end, which the record of the line takes whole.
inline std::string crLfAfterLinesEndingInCr() {
    return repeatedText("9 0.5 -0.5\r", 8) + "9 0.5 -0.5\r\r\n" + repeatedText("9 0.25 0.75\r", 4);
}

// A record that ends in a blank, the next one on its line; then the same
// record followed by a comma, which belongs to it.
inline const std::string ENDS_IN_A_BLANK = "0.000000000000000000000000 0.5 0.25 ";
inline std::string recordsWithinALine() {
    return ENDS_IN_A_BLANK + "9 0.75 0.125\n" +
           repeatedText(ENDS_IN_A_BLANK + ",9 0.75 0.125\n", 3);
}

inline const std::string UNFINISHED = "the last record is unfinished; its missing fields read as 0";

// The warning for lines that stop being regular at `line`, holding
// `fields` where line 1 holds `firstLine` (0: line 1 itself is irregular).
inline std::string shiftedAt(int line, int fields, int firstLine = 0) {
    std::string text = "line " + std::to_string(line) + " holds " + std::to_string(fields) +
                       (fields == 1 ? " field" : " fields");
    text += firstLine == 0 ? ", which is neither 1 nor a multiple of 3"
                           : " where line 1 holds " + std::to_string(firstLine);
    return text + "; records run on across lines, so the samples from there on are shifted";
}

} // namespace record_cases_detail

inline const std::vector<RecordCase>& recordCases() {
    using namespace record_cases_detail;
    static const std::vector<RecordCase> cases = {
        {"RecordsAreThreeFieldsRegardlessOfLines",
         "9 0.5 -0.5\n9,0.25,0.75\n",
         {{16384, -16384}, {8192, 24575}}},
        {"BlanksAroundCommas", "9 , 0.5 ,-0.5\n", {{16384, -16384}}},
        {"TabsAreBlanks", "9\t0.5\t-0.5\n", {{16384, -16384}}},
        {"DoubledCommaGivesAnEmptyField",
         "9,,0.5\n",
         {{0, 16384}},
         {"line 1, field 2: \"\" is not a number and reads as 0"}},
        {"AFourthFieldStartsARecord",
         "9 0.5 -0.5 0.25\n",
         {{16384, -16384}, {0, 0}},
         {shiftedAt(1, 4), UNFINISHED}},
        {"ARecordSpansLines", "9 0.5\n-0.5\n", {{16384, -16384}}, {shiftedAt(1, 2)}},
        {"ATrailingCommaShiftsTheFields",
         "9,0.5,-0.5,\n0.25,0.75,1\n",
         {{16384, -16384}, {8192, 24575}, {0, 0}},
         {shiftedAt(1, 4), UNFINISHED}},
        {"ABlankLineAtTheEndIsARecord",
         "9 0.5 -0.5\n\n",
         {{16384, -16384}, {0, 0}},
         {shiftedAt(2, 1, 3), UNFINISHED}},
        {"SpacesAfterTheLastLineEndAreARecord",
         "9 0.5 -0.5\n  ",
         {{16384, -16384}, {0, 0}},
         {shiftedAt(2, 1, 3), UNFINISHED}},
        {"NoFinalLineEnd", "9 0.5", {{16384, 0}}, {shiftedAt(1, 2), UNFINISHED}},
        {"ALineEndAloneIsARecord", "\n", {{0, 0}}, {UNFINISHED}},
        {"NoTextNoRecord", "", {}},
        {"CrLfIsOneLineEnd", "0 0.5 -1\r\n", {{16384, -32767}}},
        {"CrAloneEndsALine", "9 0.5 -0.5\r9 0.25 0.75\r", {{16384, -16384}, {8192, 24575}}},
        {"CrCrGivesAnEmptyField",
         "9 0.5 -0.5\r\r0.25 0.75 9",
         {{16384, -16384}, {8192, 24575}, {0, 0}},
         {shiftedAt(2, 1, 3), UNFINISHED}},
        {"ALineEndClosesAnOpenQuote", "\"9\n0.5 -0.5\n", {{16384, -16384}}, {shiftedAt(2, 2, 1)}},
        {"ABlankSplitsASignFromItsDigits", "- 0.5 -0.5\n", {{16384, -16384}}},
        {"CtrlZEndsTheData",
         "9 0.5 -0.5\r\n\x1a"
         "9 0.25 0.75\r\n",
         {{16384, -16384}}},
        {"CtrlZRightAfterAField", "9 0.5 -0.5\x1a", {{16384, -16384}}},
        {"CtrlZAloneGivesNoRecord", "\x1a", {}},
        {"CtrlZOpeningALaterFetchAddsNoRecord", ctrlZStartingAFetch(),
         repeated({16384, -16384}, RECORDS_BEFORE_CTRL_Z)},
        {"ANonDigitBesideTheDigitsOfARepeatedShape",
         colonWhereADigitWas(),
         joined({repeated({8192, -24575}, 6), {{8192, 0}}, repeated({8192, -24575}, 2)}),
         {"line 7, field 3: \"-0.:5\" is not a number and reads as -0"}},
        {"NineDecimalsAfterEight", nineDecimalsAfterEight(),
         joined({repeated({16384, -8192}, 4), {{0, 0}}, repeated({16384, -8192}, 5)})},
        {"ACrLfAfterLinesEndingInCr", crLfAfterLinesEndingInCr(),
         joined({repeated({16384, -16384}, 9), repeated({8192, 24575}, 4)})},
        {"ARecordEndingInABlankBeforeTheNextOnItsLine", recordsWithinALine(),
         joined({{{16384, 8192}, {24575, 4096}},
                 {{16384, 8192}, {24575, 4096}},
                 {{16384, 8192}, {24575, 4096}},
                 {{16384, 8192}, {24575, 4096}}})},
        {"AFieldIsCutAfter67Bytes", std::string(67, '0') + "0.5 -0.5\n", {{16384, -16384}}},
        {"SeventyDigitsAreCutInTwo", std::string(67, '7') + "000 0.5\n", {{0, 16384}}},
        {"NumberForms", "0 5D-1 0x.8\n0 \"-0.25\" 1e0\n", {{16384, 16384}, {-8192, 32767}}},
        {"ChannelRangeEnds",
         "0 1 -1\n"
         "0 1.0000152587890625 -1.0000152587890625\n"
         "0 1.00001537799835205078125 -1.00001537799835205078125\n"
         "0 0.50006103515625 0.9999847412109375\n"
         "0 0.1 -0.1\n"
         "0 Infinite -1e999\n"
         "0 nan. 1e39\n"
         "0 1.5 -2\n"
         "0 -0.0 1e-45\n",
         {{32767, -32767},
          {32767, -32767},
          {-32768, -32768},
          {16385, 32767},
          {3277, -3277},
          {-32768, -32768},
          {-32768, -32768},
          {-32768, -32768},
          {0, 0}},
         // The value of 1 + 129 * 2^-23 is out of range; that of its
         // negative rounds to -32768 in range. "Infinite" and "nan." read as
         // a number and a rest.
         {"line 6, field 2: \"Infinite\" is not a number and reads as inf; 1 more channel "
          "field is not a number either",
          "7 channel values were outside -1..1 (or not finite) and became -32768; the first on "
          "line 3"}},
    };
    return cases;
}
