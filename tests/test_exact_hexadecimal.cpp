// The exact reference for hexadecimal texts is the truth for the fuzz target
// and the generated texts, so it is checked here against bit patterns known
// from the binary64 layout: sign, 11 exponent bits biased by 1023, 52
// mantissa bits; a subnormal's bits count steps of 2^-1074.
#include "exact_hexadecimal.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace {

struct ReferenceCase {
    std::string text;
    std::optional<std::uint64_t> bits;
};

TEST(ExactHexadecimal, RoundsToTheNearestDoubleTiesToEven) {
    using namespace std::string_literals;
    const ReferenceCase cases[] = {
        {"0x1.8p1", 0x4008000000000000},                 // 3: exponent 1 + 1023, mantissa .1
        {"0X1E", 0x403E000000000000},                    // 30 = 1.111b * 2^4
        {" \t-0x.4p0", 0xBFD0000000000000},              // -0.25: sign, exponent -2 + 1023
        {"+0x1p-1022", 0x0010000000000000},              // the smallest normal
        {"0x1p-1074", 0x0000000000000001},               // the smallest subnormal
        {"0x1p-1075", 0x0000000000000000},               // halfway below it: to the even zero
        {"-0x1p-1075", 0x8000000000000000},              // the same, negative
        {"0x1.0000000000001p-1075", 0x0000000000000001}, // just above halfway
        {"0x1.8p-1075", 0x0000000000000001},             // three quarters of the step
        {"0x3p-1076", 0x0000000000000001},               // the same quarters, as an integer
        // 2^52 - 1/2 steps: halfway above the largest subnormal, which is odd,
        // so up to 2^52 steps, the smallest normal.
        {"0x0.fffffffffffff8p-1022", 0x0010000000000000},
        // 1129282379287312.625 steps, so 1129282379287313 (0x403138b118b11).
        {"0X08062716231621.4P-1075", 0x000403138B118B11},
        {"0x1.fffffffffffffp1023", 0x7FEFFFFFFFFFFFFF}, // the largest finite
        {"0x1.fffffffffffff7ffp1023", 0x7FEFFFFFFFFFFFFF},
        // Halfway above the largest finite, which is odd: up to 2^1024.
        {"0x1.fffffffffffff8p1023", 0x7FF0000000000000},
        {"0x1p1024", 0x7FF0000000000000},
        {"-0x1p99999999999999999999", 0xFFF0000000000000},
        {"0x1p-99999999999999999999", 0x0000000000000000},
        // 1 + 2^-53 + 2^-232: the far digit breaks the tie.
        {"0x1.0000000000000800000000000000000000000000000000000000000001p0", 0x3FF0000000000001},
        {"0x00000000000000000000000000000000000000000000000000000000000001p4", 0x4030000000000000},
    };
    for (const ReferenceCase& c : cases)
        EXPECT_EQ(reference::hexadecimalBits(c.text.c_str()), c.bits) << c.text;
}

TEST(ExactHexadecimal, ReadsTheFieldSyntaxAndNothingElse) {
    using namespace std::string_literals;
    const ReferenceCase cases[] = {
        {"0x", 0x0000000000000000}, // no digit: the zero before the "x"
        {"-0x.p5", 0x8000000000000000},
        {"0x1p", 0x3FF0000000000000}, // a "p" without digits ends the number
        {"0x1p-", 0x3FF0000000000000},
        {"0x1.8.8", 0x3FF8000000000000},  // the second "." ends it
        {"0x1\0p4"s, 0x3FF0000000000000}, // so does the first zero byte
        {"1.5", std::nullopt},
        {"x1", std::nullopt},
        {"0 x1", std::nullopt},
        {"+-0x1", std::nullopt},
        {"\xa0"
         "0x1",
         std::nullopt},
        {"inf", std::nullopt},
    };
    for (const ReferenceCase& c : cases)
        EXPECT_EQ(reference::hexadecimalBits(c.text.c_str()), c.bits) << c.text;
}

} // namespace
