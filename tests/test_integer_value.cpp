#include "field_text_of.h"
#include "input/number_value.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <string_view>

namespace {

struct IntegerCase {
    std::string text;
    int width;
    std::int64_t expected;
};

void expectValues(const IntegerCase* begin, const IntegerCase* end) {
    for (const IntegerCase* c = begin; c != end; ++c) {
        ASSERT_LE(c->text.size(), FIELD_MAX) << c->text;
        EXPECT_EQ(integerValue(fieldOf(c->text), c->width), c->expected)
            << "text \"" << c->text << "\", width " << c->width;
    }
}

TEST(IntegerValue, ReadsTheDecimalForm) {
    using namespace std::string_literals;
    const IntegerCase cases[] = {
        {"", 32, 0},
        {"7", 32, 7},
        {"+7", 32, 7},
        {"-12", 32, -12},
        {"-0", 32, 0},
        {"12abc", 32, 12},
        {"12\"3", 32, 12},
        {"1.5", 32, 1},
        {"abc", 32, 0},
        {"0x1F", 32, 0},
        {"nan", 32, 0},
        {"Infinity", 64, 0},
        {"123456789", 32, 123456789},
        {"9999999999", 64, 9999999999},
        {"72057598332895233", 64, 72057598332895233},
        {"999999999999999999", 64, 999999999999999999},
        {"-99999999999999999", 64, -99999999999999999},
        // Tab, vertical tab, form feed and space come before the sign; line
        // ends, other control bytes and bytes of 128 and above do not.
        {"   42", 32, 42},
        {"\t\v\f 42", 32, 42},
        {" \t-42", 32, -42},
        {"\n42", 32, 0},
        {"\r42", 32, 0},
        {"\x1c"
         "42",
         32, 0},
        {"\xa0"
         "42",
         32, 0},
        {"\x85"
         "42",
         32, 0},
        // The sign belongs directly before the digits.
        {"- 5", 32, 0},
        {"+-5", 32, 0},
        {"--5", 32, 0},
        // Only the text before the first zero byte counts.
        {"12\0"
         "34"s,
         32, 12},
        {"\0"
         "34"s,
         32, 0},
    };
    expectValues(std::begin(cases), std::end(cases));
}

TEST(IntegerValue, ReadsTheRadixFormsAfterAnAmpersand) {
    const IntegerCase cases[] = {
        {"&H1F", 32, 31},
        {"&h1f", 32, 31},
        {"&HDEAD", 32, 57005},
        {"&hBeEf", 32, 48879},
        {"&O17", 32, 15},
        {"&o17", 32, 15},
        {"&17", 32, 15},
        {"&1", 32, 1},
        {"&B101", 32, 5},
        {"&b101", 32, 5},
        // Only spaces may stand before the ampersand.
        {" &H10", 32, 16},
        {"   &B11", 32, 3},
        {"\t&H10", 32, 0},
        // The run of valid digits ends at the first other byte.
        {"&H1G2", 32, 1},
        {"&O78", 32, 7},
        {"&B102", 32, 2},
        {"&1.5", 32, 1},
        // No digits, no sign and no blank.
        {"&", 32, 0},
        {"&H", 32, 0},
        {"&9", 32, 0},
        {"&8", 32, 0},
        {"&HG", 32, 0},
        {"&H-1", 32, 0},
        {"&-1", 32, 0},
        {"&H 1", 32, 0},
        {"& 7", 32, 0},
        {"&&H1", 32, 0},
    };
    expectValues(std::begin(cases), std::end(cases));
}

TEST(IntegerValue, WrapsRadixDigitsToTwosComplementOfTheWidth) {
    const std::string sixtyFourOnes = "&B" + std::string(64, '1');
    const IntegerCase cases[] = {
        {"&HFFFFFFFF", 32, -1},
        {"&HFFFFFFFF", 64, 4294967295},
        {"&H80000000", 32, INT32_MIN},
        {"&H7FFFFFFF", 32, INT32_MAX},
        {"&H100000001", 32, 1},
        {"&H123456789", 32, 0x23456789},
        {"&O37777777777", 32, -1},
        {"&HFFFFFFFFFFFFFFFF", 64, -1},
        {"&H7FFFFFFFFFFFFFFF", 64, INT64_MAX},
        {"&H8000000000000000", 64, INT64_MIN},
        {"&H10000000000000001", 64, 1},
        {"&HFFFFFFFFFFFFFFFFF", 64, -1},
        {"&O1777777777777777777777", 64, -1},
        {"&O2000000000000000000001", 64, 1},
        {"&1777777777777777777777", 64, -1},
        {sixtyFourOnes, 64, -1},
        {sixtyFourOnes, 32, -1},
        {"&B1" + std::string(63, '0'), 64, INT64_MIN},
        {"&B1" + std::string(63, '0') + "1", 64, 1},
        {"&H" + std::string(65, 'F'), 64, -1},
    };
    expectValues(std::begin(cases), std::end(cases));
}

// The field reader picks width 32 for texts of up to 9 bytes on the premise
// that both widths agree there.
TEST(IntegerValue, GivesTheSameValueInBothWidthsForShortTexts) {
    const char* const texts[] = {"999999999", "-99999999", "&H7FFFFFF", "&HFFFFFFF", "&77777777",
                                 "&O7777777", "&B1111111", "&h0000001", " &HFFFFFF", "+12345678"};
    for (const char* text : texts) {
        const FieldText field = fieldOf(text);
        EXPECT_EQ(integerValue(field, 32), integerValue(field, 64)) << text;
    }
}

} // namespace
