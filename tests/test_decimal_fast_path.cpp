// The quick conversions of short decimal texts must round exactly as a
// correctly rounding library conversion does, and hexadecimal texts exactly;
// a large set of generated texts keeps them honest.
#include "conversion_checks.h"
#include "exact_hexadecimal.h"
#include "field_text_of.h"
#include "input/field_reader.h"

#include <bit>
#include <cstdint>
#include <gtest/gtest.h>
#include <optional>
#include <random>
#include <string>

namespace {

// A text of 1 to 17 significant digits, perhaps with leading or trailing
// zeros, a "." anywhere, an exponent of -30 to 30 and a sign.
std::string generatedText(std::mt19937_64& random) {
    const auto pick = [&random](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    std::string digits;
    if (pick(0, 7) == 0) digits.append(static_cast<std::size_t>(pick(1, 3)), '0');
    const int significant = pick(1, 17);
    digits += static_cast<char>('0' + pick(1, 9));
    for (int i = 1; i < significant; ++i)
        digits += static_cast<char>('0' + pick(0, 9));
    if (pick(0, 7) == 0) digits.append(static_cast<std::size_t>(pick(1, 5)), '0');

    std::string text;
    const int sign = pick(0, 3);
    if (sign == 1) text += '-';
    if (sign == 2) text += '+';
    const int point = pick(-1, static_cast<int>(digits.size()));
    if (point < 0) {
        text += digits;
    } else {
        text.append(digits, 0, static_cast<std::size_t>(point));
        text += '.';
        text.append(digits, static_cast<std::size_t>(point));
    }
    const int exponentForm = pick(0, 5);
    if (exponentForm > 0) {
        text += exponentForm % 2 == 0 ? 'e' : 'E';
        const int exponent = pick(-30, 30);
        if (exponent >= 0 && exponentForm > 3) text += '+';
        text += std::to_string(exponent);
    }
    return text;
}

// A hexadecimal text of 1 to 18 significant digits, a "." anywhere and a
// binary exponent that reaches both ends of the range and beyond, or one
// that puts the leading digit among the subnormals.
std::string generatedHexText(std::mt19937_64& random) {
    const auto pick = [&random](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    static constexpr char HEX_DIGITS[] = "0123456789abcdefABCDEF";
    std::string digits;
    const int count = pick(1, 18);
    for (int i = 0; i < count; ++i)
        digits += HEX_DIGITS[pick(0, 21)];
    const int point = pick(-1, count);
    if (point >= 0) digits.insert(static_cast<std::size_t>(point), 1, '.');
    const int integerDigits = point < 0 ? count : point;
    const int form = pick(0, 3);
    const int exponent = form == 0   ? pick(-30, 30)
                         : form == 3 ? pick(-1080, -1018) - 4 * integerDigits
                                     : pick(-1140, 1040);
    return (pick(0, 1) == 0 ? "-0x" : "0x") + digits + 'p' + std::to_string(exponent);
}

TEST(DecimalFastPath, RoundsGeneratedTextsExactlyAsFromChars) {
    std::mt19937_64 random(20240611);
    Mismatches mismatches;
    for (int i = 0; i < 400000 && mismatches.fewEnough(); ++i) {
        const std::string text = generatedText(random);
        const std::optional<double> expected = referenceValue(text);
        ASSERT_TRUE(expected.has_value()) << text;
        const double value = FieldReader::decimalValue(fieldOf(text));
        EXPECT_TRUE(mismatches(sameBits(text, value, *expected)));
    }
}

} // namespace

// The reference for hexadecimal texts is their exact rounding, not
// from_chars: the conversion hands the texts its exact paths cannot take to
// from_chars, so that library would be checked against itself.
TEST(DecimalFastPath, RoundsGeneratedHexadecimalTextsExactly) {
    std::mt19937_64 random(19700101);
    Mismatches mismatches;
    for (int i = 0; i < 200000 && mismatches.fewEnough(); ++i) {
        const std::string text = generatedHexText(random);
        const std::optional<std::uint64_t> expected = reference::hexadecimalBits(text.c_str());
        ASSERT_TRUE(expected.has_value()) << text;
        const double value = FieldReader::decimalValue(fieldOf(text));
        EXPECT_TRUE(mismatches(sameBits(text, value, std::bit_cast<double>(*expected))));
    }
}
