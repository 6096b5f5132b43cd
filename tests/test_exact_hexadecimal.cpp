// The exact reference for hexadecimal texts is the truth for the fuzz target
// and the generated texts, so it is checked here on the table the conversion
// is checked on, against the compiler's exact hexadecimal literals.
#include "conversion_checks.h"
#include "exact_hexadecimal.h"
#include "hexadecimal_cases.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace {

TEST(ExactHexadecimal, ReadsTheTableTheConversionIsCheckedOn) {
    for (const HexadecimalCase& c : hexadecimalCases())
        EXPECT_EQ(reference::hexadecimalBits(c.text.c_str()), bitsOf(c.expected)) << c.text;
}

TEST(ExactHexadecimal, TakesNothingButTheHexadecimalForm) {
    // A no-break space is no white space.
    const std::string texts[] = {"1.5", "x1", "0 x1", "+-0x1", std::string("\xa0") + "0x1", "inf"};
    for (const std::string& text : texts)
        EXPECT_EQ(reference::hexadecimalBits(text.c_str()), std::nullopt) << text;
}

} // namespace
