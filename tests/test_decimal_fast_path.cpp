// The quick conversions of short decimal texts must round exactly as a
// correctly rounding library conversion does, and hexadecimal texts exactly;
// a large set of generated texts keeps them honest.
#include "conversion_checks.h"
#include "exact_hexadecimal.h"
#include "field_text_of.h"
#include "input/field_scanner.h"
#include "input/number_value.h"
#include <algorithm>

#include <bit>
#include <cmath>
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
        const double value = decimalValue(fieldOf(text));
        EXPECT_TRUE(mismatches(sameBits(text, value, *expected)));
    }
}

// A text of digits with perhaps a point among them and an exponent, of
// every length around the limits of the number read at once: up to 25
// digits, leading zeros, exponents of up to six digits and an exponent
// letter without digits, then a byte that may or may not continue it.
std::string edgyDecimalText(std::mt19937_64& random) {
    const auto pick = [&random](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    std::string text;
    const int zeros = pick(0, 3) == 0 ? pick(1, 12) : 0;
    text.append(static_cast<std::size_t>(zeros), '0');
    const int digits = pick(0, 25);
    for (int i = 0; i < digits; ++i)
        text += static_cast<char>('0' + pick(0, 9));
    if (pick(0, 3) != 0) {
        text.insert(static_cast<std::size_t>(pick(0, static_cast<int>(text.size()))), 1, '.');
        if (pick(0, 3) == 0)
            text.insert(text.find('.') + 1, static_cast<std::size_t>(pick(1, 12)), '0');
    }
    if (pick(0, 2) != 0) {
        static constexpr char LETTERS[] = "eEex";
        text += LETTERS[pick(0, 3)];
        static constexpr char SIGNS[] = "+-x";
        if (pick(0, 1) == 0) text += SIGNS[pick(0, 2)];
        const int exponentDigits = pick(0, 6);
        for (int i = 0; i < exponentDigits; ++i)
            text += static_cast<char>('0' + pick(0, 9));
    }
    static constexpr char AFTER[] = "0.eE+-x \0";
    if (pick(0, 1) == 0) text += AFTER[pick(0, 8)];
    return text.substr(0, FIELD_MAX);
}

// Where the number read at once is taken, it is the number that the digit
// run and the exponent read byte by byte give: the same digits, scale, end
// and cut digits. The common forms must be taken, and the numbers of more
// digits than the mantissa holds too.
TEST(DecimalAtOnce, ReadsAsTheDigitRunAndTheExponentDo) {
    using namespace number_value_detail;
    std::mt19937_64 random(1);
    int taken = 0;
    int takenCut = 0;
    for (int round = 0; round < 300000; ++round) {
        const std::string text = edgyDecimalText(random);
        const FieldText field = fieldOf(text);
        const char* const end = storedTextEnd(field);
        const DecimalAtOnce atOnce = readDecimalAtOnce(field.text);
        if (atOnce.length == 0) continue;
        ++taken;
        const DigitRun<char> run = readDigitRun(field.text, end);
        ASSERT_GT(run.digits, 0) << text;
        ASSERT_EQ(atOnce.cut, run.cutDigits != 0) << text;
        takenCut += atOnce.cut ? 1 : 0;
        const char* numberEnd = run.end;
        int exponent = 0;
        if (numberEnd != end && isLetter(*numberEnd, 'e')) {
            if (const char* after = readExponent(numberEnd + 1, end, exponent)) numberEnd = after;
        }
        std::uint64_t mantissa = atOnce.mantissa;
        if (atOnce.placesOnly) {
            // The mantissa is left to be read where the parts say its digits
            // stand; the places come within a rounding more of their value.
            const DecimalParts& parts = atOnce.parts;
            mantissa = mantissaOfParts(field.text, parts);
            const auto exact = static_cast<double>(
                run.mantissa *
                INTEGER_POWERS_OF_TEN[static_cast<std::size_t>(PLACES - parts.fractionCount)]);
            ASSERT_LE(std::abs(placesOf(field.text, parts) - exact), exact * 0x1p-52) << text;
        }
        ASSERT_EQ(mantissa, run.mantissa) << text;
        ASSERT_EQ(atOnce.scale, exponent - run.fractionDigits + run.cutDigits) << text;
        ASSERT_EQ(atOnce.length, numberEnd - field.text) << text;
    }
    EXPECT_GT(taken, 100000);
    EXPECT_GT(takenCut, 1000);
}

// A text read at once where it stands, followed by a byte that ends a field
// and then by digits and exponent letters, gives the value of its stored
// text wherever it takes it; and it takes every floating text that the
// stored reading reads at once in whole, and no integer one, which is read
// as an integer.
// Whether the scanner marks the text as a floating one.
bool isFloatingText(const std::string& text) {
    using namespace field_scanner_detail;
    return std::any_of(text.begin(), text.end(), [](char byte) {
        return marksFloating(classOf(static_cast<unsigned char>(byte)));
    });
}

TEST(DecimalAtOnce, ReadsInPlaceAsTheStoredText) {
    std::mt19937_64 random(7);
    int taken = 0;
    for (int round = 0; round < 300000; ++round) {
        std::string text = edgyDecimalText(random);
        if (round % 2 == 0) text.insert(0, 1, "-+"[round % 4 / 2]);
        const FieldText field = fieldOf(text);
        // A zero byte in the text ends it early; the reader stores such a
        // text and reads it in full.
        if (text.find('\0') != std::string::npos || text.size() > FIELD_MAX) continue;
        for (const char fieldEnd : {' ', ',', '\n', '\t'}) {
            std::string bytes = text + fieldEnd + "1234567890e+12.5e-7";
            bytes.resize(text.size() + 1 + 1 + number_value_detail::DECIMAL_AT_ONCE_READS, '9');
            const Reading<double> stored = decimalReading<float>(field);
            const number_value_detail::SignedAtOnce read =
                number_value_detail::readSignedAtOnce(field.text);
            const bool storedAtOnce =
                read.atOnce.length != 0 && read.digits + read.atOnce.length == storedTextEnd(field);
            // The digits marked as a classification marks them: as far as
            // the field's end, or well past it.
            const std::size_t marked =
                round % 3 == 0 ? text.size() + 1 : std::min<std::size_t>(bytes.size(), 64);
            std::uint64_t digits = 0;
            for (std::size_t i = 0; i < marked; ++i)
                digits |= std::uint64_t{bytes[i] >= '0' && bytes[i] <= '9'} << i;
            float inPlace = 0;
            const bool took =
                floatingValueAtOnce(bytes.data(), bytes.data() + text.size(), digits, inPlace);
            ASSERT_EQ(took, storedAtOnce && isFloatingText(text)) << text;
            if (!took) continue;
            ++taken;
            ASSERT_TRUE(stored.whole) << text;
            ASSERT_EQ(bitsOf(inPlace), bitsOf(static_cast<float>(stored.value))) << text;
        }
    }
    EXPECT_GT(taken, 200000);
}

// One line of each writer's channels: both signs, zeros, exponents of two
// and three digits, the shortest round-trip texts and numbers of nineteen
// digits. Each is read at once and converts exactly, to double and to
// single; a byte after the text's end, where the reader leaves what it
// read beyond the field, changes nothing.
TEST(DecimalAtOnce, TakesTheFormsOfRealWritersAndRoundsThemExactly) {
    const char* const texts[] = {
        // numpy.savetxt, "%.18e"
        "2.596703308566359128e-02", "-9.999999999999999999e-01", "0.000000000000000000e+00",
        "-0.000000000000000000e+00", "1.000000000000000000e+00", "4.940656458412465442e-324",
        "1.797693134862315708e+308",
        // pandas, the shortest round-trip text
        "-0.20882400082148303", "2.2675736961451248e-05", "0.0", "-1.0", "1e-05", "-3.5e-120",
        "0.00012345678901234567",
        // sox's text dump
        "-0.15661621094", "0.05712890625", "0", "-1", "2.2675737e-05",
        // "%.6f" and " %.8e"
        "-0.247715", "0.000000", "-3.74980885e-01", "1.00000000e+00", "-2.26757370e-105",
        // R's write.table
        "0.372140484518878", "-0.00566285943213168", "2.26757369614512e-05", "1e-04",
        // the typical form
        "0.00002268", "-0.90092739"};
    for (const char* text : texts) {
        FieldText field = fieldOf(text);
        const std::size_t at = field.length;
        EXPECT_NE(number_value_detail::readDecimalAtOnce(field.text + (*text == '-')).length, 0)
            << text;
        const std::optional<double> expected = referenceValue(text);
        ASSERT_TRUE(expected.has_value()) << text;
        for (const char after : {'\0', '5', 'e'}) {
            // What follows the terminating zero byte.
            field.text[at + 1] = after;
            EXPECT_TRUE(sameBits(text, decimalValue(field), *expected));
            const auto single = static_cast<float>(decimalValue<float>(field));
            EXPECT_EQ(bitsOf(single), bitsOf(static_cast<float>(*expected))) << text;
        }
    }
}

} // namespace

// The reference for hexadecimal texts is their exact rounding, not
// from_chars: the conversion hands the texts its exact paths cannot take to
// from_chars, so that library would be checked against itself. Each text
// stands at the start of its field and, after blanks, anywhere up to the
// end of the field's buffer, where its digits are read byte by byte, and
// before stale digits that a longer text left there.
TEST(DecimalFastPath, RoundsGeneratedHexadecimalTextsExactly) {
    std::mt19937_64 random(19700101);
    Mismatches mismatches;
    for (int i = 0; i < 200000 && mismatches.fewEnough(); ++i) {
        const std::string text = generatedHexText(random);
        const std::optional<std::uint64_t> expected = reference::hexadecimalBits(text.c_str());
        ASSERT_TRUE(expected.has_value()) << text;
        const double value = decimalValue(fieldOf(text));
        EXPECT_TRUE(mismatches(sameBits(text, value, std::bit_cast<double>(*expected))));
        const std::size_t room = FIELD_MAX - text.size();
        const std::string moved = std::string(random() % (room + 1), ' ') + text;
        FieldText field = fieldOf(moved + "123456789abcdef123456789abcdef");
        field.text[moved.size()] = '\0';
        field.length = moved.size();
        EXPECT_TRUE(
            mismatches(sameBits(moved, decimalValue(field), std::bit_cast<double>(*expected))));
    }
}
