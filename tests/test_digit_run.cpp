#include "input/digit_run.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string_view>

namespace {

// The mantissa keeps the leading nineteen significant digits wherever the
// steps of sixteen and eight bytes and the point fall among them, and
// counts the rest.
TEST(DigitRun, KeepsNineteenSignificantDigitsAndCountsTheRest) {
    struct Case {
        std::string_view text;
        std::uint64_t mantissa;
        int digits;
        int fractionDigits;
        int cutDigits;
    };
    const Case cases[] = {
        {"1234567890123456789", 1234567890123456789u, 19, 0, 0},
        {"12345678901234567890", 1234567890123456789u, 20, 0, 1},
        {"99999999999999999999999", 9999999999999999999u, 23, 0, 4},
        // Leading zeros are not significant, before or after the point.
        {"0.000226757369614512483", 226757369614512483u, 22, 21, 0},
        {"0.0002267573696145124831", 2267573696145124831u, 23, 22, 0},
        {"0.00022675736961451248317", 2267573696145124831u, 24, 23, 1},
        {"00000000000000000000000001", 1, 26, 0, 0},
        // The cut within the steps of sixteen and of eight, and in the
        // byte-by-byte tail.
        {"1.23456789012345678901234", 1234567890123456789u, 24, 23, 5},
        {"123456789012345678.9012", 1234567890123456789u, 22, 4, 3},
        {"1234567890123.456789012345", 1234567890123456789u, 25, 12, 6},
        // Room for seven of eight, with the fewest digits that leave less
        // than eight.
        {"123456789012.3456789012345", 1234567890123456789u, 25, 13, 6},
        {"12345678901234567890123456.5", 1234567890123456789u, 27, 1, 8},
        // Steps of sixteen: whole, cut within, and cut past a run of zeros.
        {"0.1234567890123456789", 1234567890123456789u, 20, 19, 0},
        {"0.12345678901234567890123", 1234567890123456789u, 24, 23, 4},
        {"12.345678901234567890123", 1234567890123456789u, 23, 21, 4},
        {"0.000000000000000012345678901234567890", 1234567890123456789u, 37, 36, 1},
        {"98765432109876543.21", 9876543210987654321u, 19, 2, 0},
        {"98765432109876543.210", 9876543210987654321u, 20, 3, 1},
    };
    for (const Case& c : cases) {
        const DigitRun<char> run = readDigitRun(c.text.data(), c.text.data() + c.text.size());
        EXPECT_EQ(run.end, c.text.data() + c.text.size()) << c.text;
        EXPECT_EQ(run.mantissa, c.mantissa) << c.text;
        EXPECT_EQ(run.digits, c.digits) << c.text;
        EXPECT_EQ(run.fractionDigits, c.fractionDigits) << c.text;
        EXPECT_EQ(run.cutDigits, c.cutDigits) << c.text;
    }
}

} // namespace
