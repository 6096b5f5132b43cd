#include "field_text_of.h"
#include "input/number_value.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <string_view>

namespace {

struct IntegerCase {
    std::string text;
    std::int64_t expected;
};

void expectValues(const IntegerCase* begin, const IntegerCase* end) {
    for (const IntegerCase* c = begin; c != end; ++c) {
        ASSERT_LE(c->text.size(), FIELD_MAX) << c->text;
        EXPECT_EQ(integerValue(fieldOf(c->text)), c->expected) << "text \"" << c->text << "\"";
    }
}

TEST(IntegerValue, ReadsTheDecimalForm) {
    using namespace std::string_literals;
    const IntegerCase cases[] = {
        {"", 0},
        {"7", 7},
        {"+7", 7},
        {"-12", -12},
        {"-0", 0},
        {"12abc", 12},
        {"12\"3", 12},
        {"1.5", 1},
        {"abc", 0},
        {"0x1F", 0},
        {"nan", 0},
        {"Infinity", 0},
        {"123456789", 123456789},
        {"9999999999", 9999999999},
        {"72057598332895233", 72057598332895233},
        {"999999999999999999", 999999999999999999},
        {"-99999999999999999", -99999999999999999},
        // Tab, vertical tab, form feed and space come before the sign; line
        // ends, other control bytes and bytes of 128 and above do not.
        {"   42", 42},
        {"\t\v\f 42", 42},
        {" \t-42", -42},
        {"\n42", 0},
        {"\r42", 0},
        {"\x1c"
         "42",
         0},
        {"\xa0"
         "42",
         0},
        {"\x85"
         "42",
         0},
        // The sign belongs directly before the digits.
        {"- 5", 0},
        {"+-5", 0},
        {"--5", 0},
        // Only the text before the first zero byte counts.
        {"12\0"
         "34"s,
         12},
        {"\0"
         "34"s,
         0},
    };
    expectValues(std::begin(cases), std::end(cases));
}

TEST(IntegerValue, ReadsTheRadixFormsAfterAnAmpersand) {
    const IntegerCase cases[] = {
        {"&H1F", 31},
        {"&h1f", 31},
        {"&HDEAD", 57005},
        {"&hBeEf", 48879},
        {"&O17", 15},
        {"&o17", 15},
        {"&17", 15},
        {"&1", 1},
        {"&B101", 5},
        {"&b101", 5},
        // Only spaces may stand before the ampersand.
        {" &H10", 16},
        {"   &B11", 3},
        {"\t&H10", 0},
        // The run of valid digits ends at the first other byte.
        {"&H1G2", 1},
        {"&O78", 7},
        {"&B102", 2},
        {"&1.5", 1},
        // No digits, no sign and no blank.
        {"&", 0},
        {"&H", 0},
        {"&9", 0},
        {"&8", 0},
        {"&HG", 0},
        {"&H-1", 0},
        {"&-1", 0},
        {"&H 1", 0},
        {"& 7", 0},
        {"&&H1", 0},
    };
    expectValues(std::begin(cases), std::end(cases));
}

TEST(IntegerValue, WrapsRadixDigitsToTwosComplementOf64Bits) {
    const std::string sixtyFourOnes = "&B" + std::string(64, '1');
    const IntegerCase cases[] = {
        // Every radix form is read in 64 bits: the ten bytes of &HFFFFFFFF
        // are 2^32 - 1, not -1.
        {"&HFFFFFFFF", 4294967295},
        {"&H80000000", 2147483648},
        {"&H7FFFFFFF", INT32_MAX},
        {"&H100000001", 4294967297},
        {"&H123456789", 0x123456789},
        {"&O37777777777", 4294967295},
        {"&HFFFFFFFFFFFFFFFF", -1},
        {"&H7FFFFFFFFFFFFFFF", INT64_MAX},
        {"&H8000000000000000", INT64_MIN},
        {"&H10000000000000001", 1},
        {"&HFFFFFFFFFFFFFFFFF", -1},
        {"&O1777777777777777777777", -1},
        {"&O2000000000000000000001", 1},
        {"&1777777777777777777777", -1},
        {sixtyFourOnes, -1},
        {"&B1" + std::string(63, '0'), INT64_MIN},
        {"&B1" + std::string(63, '0') + "1", 1},
        {"&H" + std::string(65, 'F'), -1},
    };
    expectValues(std::begin(cases), std::end(cases));
}

} // namespace
