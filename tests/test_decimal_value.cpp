/*
 * Feeds short texts to the decimal conversion and checks the double that comes back, bit for bit.
 * Tables of text and expected value go through one shared loop, which wraps each text in a field
 * and converts it. The hexadecimal texts come from a table shared with other tests, and the NaN
 * texts are checked against one fixed bit pattern. The tables move from the accepted forms and the
 * sign of zero to rounding ties and the two ends of the range. The cases share no state, so they
 * can be run or extended in any order.
 */
#include "conversion_checks.h"
#include "field_text_of.h"
#include "hexadecimal_cases.h"
#include "input/number_value.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <string_view>

namespace {

struct DecimalCase {
    // A std::string rather than a C string, because some cases hold a zero byte in the middle and
    // its size must count the bytes behind it.
    std::string text;
    double expected;
};

// Compares bit patterns, so that the sign of a zero counts.
void expectValues(const DecimalCase* begin, const DecimalCase* end) {
    for (const DecimalCase* c = begin; c != end; ++c) {
        // A text over the limit would not test what the table says. The assertion leaves only this
        // helper, so the rest of that table goes unchecked.
        ASSERT_LE(c->text.size(), FIELD_MAX) << c->text;
        // A mismatch does not stop the loop, so one run reports every wrong row.
        EXPECT_TRUE(sameBits(c->text, decimalValue(fieldOf(c->text)), c->expected));
    }
}

constexpr double INF = std::numeric_limits<double>::infinity();
// 2^-1074, about 4.94e-324, is the smallest positive double; the next value below it is zero.
constexpr double MIN_SUBNORMAL = 0x1p-1074;
// All 53 significant bits set at the highest exponent, about 1.7977e308.
constexpr double MAX_FINITE = 0x1.fffffffffffffp1023;

TEST(DecimalValue, ReadsTheDecimalForm) {
    using namespace std::string_literals;
    // Some literals are split because an escape would otherwise swallow the digits after it:
    // "\034" is one octal escape, not a zero byte and "34". Reading stops at the first byte that
    // no longer fits, so "1.5.3" gives 1.5. A D is no exponent letter at this stage; the field
    // reader stores it as an E beforehand.
    const DecimalCase cases[] = {
        {"0", 0.0},
        {"25", 25.0},
        {"2.5E1", 25.0},
        {"2.5e+1", 25.0},
        {"250e-1", 25.0},
        {"+1.5", 1.5},
        {"-1.5", -1.5},
        {"5.", 5.0},
        {".5", 0.5},
        {"-.5", -0.5},
        {"0.00002268", 0.00002268},
        {"0.90092739", 0.90092739},
        {"1.5.3", 1.5},
        {"1.5e3x", 1500.0},
        {"1e39", 1e39},
        // An exponent letter needs at least one digit after its sign.
        {"1e", 1.0},
        {"1e+", 1.0},
        {"1E-", 1.0},
        {"1ex", 1.0},
        {"1e 5", 1.0},
        {"2.5D1", 2.5},
        // White space is the bytes 9 to 13 and the space; nothing else.
        {" \t\n\v\f\r1.5", 1.5},
        {"\xa0"
         "1.5",
         0.0},
        {"\x1c"
         "1.5",
         0.0},
        // Only the text before the first zero byte counts.
        {"12\0"
         "34"s,
         12.0},
        {"1e\0"
         "5"s,
         1.0},
        // The sign stands directly before the number.
        {"+-1", 0.0},
        {"- 1", -0.0},
        // Exponents of any length.
        {"1e0000000000000000000000000000000000000000000000000000000000000005", 1e5},
        {"1e-0000000000000000000000000000000000000000000000000000000000000005", 1e-5},
        {"000000000000000000000000000000000000000000000000000000000000001e5", 1e5},
        {"0.0000000000000000000000000000000000000000000000000000000000001e60", 1e-1},
        {"1" + std::string(66, '0'), 1e66},
        {"123456789012345678901234567890123456789012345678901234567890.1234", // 65 bytes
         123456789012345678901234567890123456789012345678901234567890.1234},
    };
    expectValues(std::begin(cases), std::end(cases));
}

TEST(DecimalValue, KeepsTheSignOfZeroAndOfTextsWithoutANumber) {
    // An ordinary == takes 0.0 and -0.0 as equal, so these rows depend on the bit comparison. An
    // incomplete word such as "in" counts as no number.
    const DecimalCase cases[] = {
        {"", 0.0},
        {"0.0", 0.0},
        {"-0", -0.0},
        {"-0.0", -0.0},
        {"-000.000e5", -0.0},
        {"0e99999", 0.0},
        {"-0e-99999", -0.0},
        {"-0x0p5", -0.0},
        // Without a number the zero is negative when a "-" is followed by at
        // least one more byte.
        {"-", 0.0},
        {"  -", 0.0},
        {"-.", -0.0},
        {" -.", -0.0},
        {"-x", -0.0},
        {"-e5", -0.0},
        {"x.5", 0.0},
        {".", 0.0},
        {"+.", 0.0},
        {"e5", 0.0},
        {"in", 0.0},
        {"-in", -0.0},
        {"na", 0.0},
    };
    expectValues(std::begin(cases), std::end(cases));
}

TEST(DecimalValue, ReadsTheHexadecimalForm) {
    // Has its own loop because the rows are of another type than DecimalCase.
    for (const HexadecimalCase& c : hexadecimalCases()) {
        ASSERT_LE(c.text.size(), FIELD_MAX) << c.text;
        EXPECT_TRUE(sameBits(c.text, decimalValue(fieldOf(c.text)), c.expected));
    }
}

TEST(DecimalValue, ReadsInfinityAndNan) {
    // Case does not matter and the first three letters are enough: "Infinite" and "infx" both give
    // infinity.
    const DecimalCase infinities[] = {
        {"inf", INF},      {"INF", INF},       {"Inf", INF},      {"infinity", INF},
        {"Infinity", INF}, {"INFINITY", INF},  {"Infinite", INF}, {"infx", INF},
        {"-inf", -INF},    {"+Infinity", INF}, {" \t-iNf", -INF},
    };
    expectValues(std::begin(infinities), std::end(infinities));

    // Every NaN has the sign bit set, whatever the text says.
    const char* const nans[] = {"nan",      "NaN",  "NAN",  "-nan",       "+nan",
                                "nan(123)", "nan(", "nanx", " nan(abc_1)"};
    // A NaN never equals itself, so only its bits can be compared: sign, full exponent and the top
    // mantissa bit.
    for (const char* text : nans)
        EXPECT_EQ(bitsOf(decimalValue(fieldOf(text))), 0xFFF8000000000000) << text;
}

TEST(DecimalValue, RoundsCorrectlyToDouble) {
    // 9007199254740993 is 2^53 + 1, where doubles are 2 apart, so it ties and goes down to the
    // even 2^53; 2^53 + 3 ties up to 2^53 + 4. 18446744073709551617 is 2^64 + 1, which a wrapping
    // 64-bit mantissa would read as 1.
    const DecimalCase cases[] = {
        // Exactly halfway between two doubles: ties to even.
        {"9007199254740993", 0x1p53},
        {"9007199254740993.0", 0x1p53},
        {"9007199254740995", 0x1.0000000000002p53},
        {"-9007199254740993", -0x1p53},
        // A nonzero digit far behind breaks the tie.
        {"9007199254740993.0000000000000000000000000000000000000000000000001",
         0x1.0000000000001p53},
        {"9007199254740992.9999999999999999999999999999999999999999999999999", 0x1p53},
        {"72057598332895233.0", 72057598332895232.0},
        {"1.0000000596046447753906251", 0x1.000001p0},
        {"1.000000059604644775390625", 0x1.000001p0},
        // Digits beyond 64 bits must not wrap into a small mantissa.
        {"18446744073709551617", 0x1p64},
        {"18446744073709551616e-10", 1844674407.3709551616},
        {"0.1", 0.1},
        {"0.3", 0.3},
        {"1e22", 1e22},
        {"1e23", 1e23},
        {"8.98846567431158e307", 8.98846567431158e307},
        {"123456789012345e-22", 123456789012345e-22},
        {"9007199254740992e22", 9007199254740992e22},
        {"9007199254740993e-22", 9007199254740993e-22},
        {"3.14159265358979323846264338327950288419716939937510582097494459", 0x1.921fb54442d18p1},
        {"2.718281828459045235360287471352662497757247093699959574966967627", 0x1.5bf0a8b145769p1},
    };
    expectValues(std::begin(cases), std::end(cases));
}

TEST(DecimalValue, GivesSubnormalsAndTheSignedEndsOfTheRange) {
    // The two 61-digit texts differ only in their last digit yet fall on opposite sides of the
    // midpoint, so no digit may be dropped unnoticed. At the top, 1.7976931348623158e308 still
    // rounds down to the largest finite value, while a final 9 rounds to infinity. The very long
    // exponents must end in zero or infinity, not wrap round.
    const DecimalCase cases[] = {
        {"4.9e-324", MIN_SUBNORMAL},
        {"5e-324", MIN_SUBNORMAL},
        {"-4.9e-324", -MIN_SUBNORMAL},
        // Halfway below the smallest subnormal lies 2.47032822920623272088e-324.
        {"2.4703282292062327e-324", 0.0},
        {"-2.4703282292062327e-324", -0.0},
        {"2.4703282292062328e-324", MIN_SUBNORMAL},
        {"2.470328229206232720882843964341106861825299013071623822127928e-324", 0.0},
        {"2.470328229206232720882843964341106861825299013071623822127929e-324", MIN_SUBNORMAL},
        {"1e-310", 1e-310},
        {"2.2250738585072011e-308", 0x0.fffffffffffffp-1022},
        {"2.2250738585072014e-308", 0x1p-1022},
        {"1e-400", 0.0},
        {"-1e-400", -0.0},
        {"1e-99999999999999999999999", 0.0},
        {"0.000000000000000000000000000000000000000000000000000000000001e-300", 0.0},
        {"1.7976931348623157e308", MAX_FINITE},
        {"1.7976931348623158e308", MAX_FINITE},
        {"1.7976931348623159e308", INF},
        {"1e309", INF},
        {"-1e309", -INF},
        {"1e999", INF},
        {"-1e99999999999999999999999", -INF},
        {"100000000000000000000000000000000000000000000000000000000000e300", INF},
    };
    expectValues(std::begin(cases), std::end(cases));
}

} // namespace
