// The decimal texts that the exact small-exponent path cannot take, and the
// close guess before it: the ties to break to even, and long texts cut right
// beside the midpoints between two doubles or two singles, where a
// conversion that trusts its guess too far or mishandles the cut digits
// gives the wrong neighbour.
#include "conversion_checks.h"
#include "field_text_of.h"
#include "input/number_value.h"

#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

struct RoundingCase {
    const char* text;
    double expected;
};

void expectValues(const RoundingCase* begin, const RoundingCase* end) {
    for (const RoundingCase* c = begin; c != end; ++c) {
        EXPECT_TRUE(sameBits(c->text, decimalValue(fieldOf(c->text)), c->expected));
    }
}

TEST(DecimalRounding, BreaksTiesToEvenAndCrossesPowersOfTwo) {
    const RoundingCase cases[] = {
        // 2^53 + 1 lies halfway between 2^53 and 2^53 + 2: even is 2^53.
        {"9007199254740993", 9007199254740992.0},
        // 2^53 + 3 lies halfway between 2^53 + 2 (odd) and 2^53 + 4 (even).
        {"9007199254740995", 9007199254740996.0},
        // 2^53 - 1/2 lies halfway between 2^53 - 1 and 2^53, above the
        // step change of the last place.
        {"90071992547409915e-1", 9007199254740992.0},
        // Just above and below it, each to its own neighbour.
        {"900719925474099151e-2", 9007199254740992.0},
        {"900719925474099149e-2", 9007199254740991.0},
        // 2^54 + 2 is halfway between 2^54 and 2^54 + 4: even is 2^54.
        {"18014398509481986", 18014398509481984.0},
        // Powers of ten beyond the exact ones, and nineteen digits with them.
        {"5e-27", 5e-27},
        {"1e27", 1e27},
        {"9999999999999999999e-27", 9.999999999999999999e-9},
        {"9999999999999999999e27", 9.999999999999999999e45},
    };
    expectValues(std::begin(cases), std::end(cases));
}

// Texts of more than nineteen significant digits whose kept digits are the
// same and whose cut digits alone put them below, on or above the midpoint
// 2^53 + 1 between 2^53 and 2^53 + 2, or 2^53 + 3 between 2^53 + 2 and
// 2^53 + 4.
TEST(DecimalRounding, CutDigitsDecideBesideAMidpoint) {
    const RoundingCase cases[] = {
        {"9007199254740992.5009", 9007199254740992.0},
        {"9007199254740992.9999", 9007199254740992.0},
        {"9007199254740993.0000", 9007199254740992.0}, // the tie itself
        {"9007199254740993.0001", 9007199254740994.0},
        {"9007199254740993.0010", 9007199254740994.0},
        {"90071992547409930000000000001e-13", 9007199254740994.0},
        {"9007199254740994.9999", 9007199254740994.0},
        {"9007199254740995.0000", 9007199254740996.0},
    };
    expectValues(std::begin(cases), std::end(cases));
}

// The decimal digits of odd * factor^count, for a factor of 2 or 5: the
// digits of a midpoint between two doubles, odd * 2^count, or odd * 2^-count
// as odd * 5^count * 10^-count.
std::string digitsOf(std::uint64_t odd, int factor, int count) {
    std::vector<int> digits; // least significant first
    for (; odd != 0; odd /= 10)
        digits.push_back(static_cast<int>(odd % 10));
    for (int i = 0; i < count; ++i) {
        int carry = 0;
        for (int& digit : digits) {
            const int product = digit * factor + carry;
            digit = product % 10;
            carry = product / 10;
        }
        if (carry != 0) digits.push_back(carry);
    }
    std::string text;
    for (auto digit = digits.rbegin(); digit != digits.rend(); ++digit)
        text += static_cast<char>('0' + *digit);
    return text;
}

// Adds one to the last digit of a digit string.
std::string plusOne(std::string digits) {
    for (auto digit = digits.rbegin(); digit != digits.rend(); ++digit) {
        if (*digit != '9') {
            ++*digit;
            return digits;
        }
        *digit = '0';
    }
    return '1' + digits;
}

// digits * 10^exponent with the point after the first digit, as samples
// are written.
std::string scientificText(const std::string& digits, int exponent) {
    return digits.substr(0, 1) + "." + digits.substr(1) + "e" +
           std::to_string(exponent + static_cast<int>(digits.size()) - 1);
}

// The same number written out without an exponent.
std::string positionalText(const std::string& digits, int exponent) {
    if (exponent >= 0) return digits + std::string(static_cast<std::size_t>(exponent), '0');
    const int whole = static_cast<int>(digits.size()) + exponent;
    if (whole > 0) {
        const auto point = static_cast<std::size_t>(whole);
        return digits.substr(0, point) + "." + digits.substr(point);
    }
    return "0." + std::string(static_cast<std::size_t>(-whole), '0') + digits;
}

// A midpoint between two binary numbers of `bits` significant bits, a
// random odd number times 2^-count (when `small`) or 2^count for a count
// below `counts`, written out exactly, and cut to 16 to 25 significant
// digits: the cut digits and one unit more lie on either side of it.
struct Midpoint {
    std::string exact;
    int exactExponent = 0;
    std::string cut;
    int cutExponent = 0;
};

Midpoint randomMidpoint(std::mt19937_64& random, int bits, bool small, int counts) {
    const std::uint64_t significand = (std::uint64_t{1} << (bits - 1)) | (random() >> (65 - bits));
    const int count = static_cast<int>(random() % static_cast<unsigned>(counts));
    Midpoint midpoint;
    midpoint.exact = digitsOf(2 * significand + 1, small ? 5 : 2, count);
    midpoint.exactExponent = small ? -count : 0;
    const std::size_t kept = std::min<std::size_t>(16 + random() % 10, midpoint.exact.size());
    midpoint.cut = midpoint.exact.substr(0, kept);
    midpoint.cutExponent = midpoint.exactExponent + static_cast<int>(midpoint.exact.size() - kept);
    return midpoint;
}

TEST(DecimalRounding, RoundsTextsBesideMidpointsAsTheExactReference) {
    std::mt19937_64 random(31);
    Mismatches mismatches;
    for (int round = 0; round < 40000 && mismatches.fewEnough(); ++round) {
        // A midpoint of doubles from about 10^-12 to 10^34.
        const bool small = round % 3 != 0;
        const Midpoint midpoint = randomMidpoint(random, 53, small, small ? 93 : 60);
        const std::string& cut = midpoint.cut;
        const int exponent = midpoint.cutExponent;
        std::vector<std::string> texts = {scientificText(cut, exponent),
                                          scientificText(plusOne(cut), exponent)};
        const std::string whole = scientificText(midpoint.exact, midpoint.exactExponent);
        if (whole.size() <= FIELD_MAX) texts.push_back(whole);
        for (const std::string& text : texts) {
            const std::optional<double> expected = referenceValue(text);
            ASSERT_TRUE(expected.has_value()) << text;
            const double value = decimalValue(fieldOf(text));
            EXPECT_TRUE(mismatches(sameBits(text, value, *expected)));
        }
    }
}

// A double close to a midpoint between two singles does not settle its
// single, one farther off does.
TEST(CloseDouble, SettlesASingleOnlyAwayFromItsMidpoints) {
    // 1 + 2^-24 is the midpoint between 1 and the single above it; a
    // double's last place there is 2^-52.
    const double midpoint = 1.0 + 0x1p-24;
    for (int units = -40; units <= 40; ++units) {
        const double close = midpoint + units * 0x1p-52;
        EXPECT_EQ(settlesSingle(close), units < -SINGLE_MARGIN || units > SINGLE_MARGIN) << units;
    }
    // Near the midpoint below 2, and the one below infinity.
    EXPECT_FALSE(settlesSingle(2.0 - 0x1p-24 + 0x1p-51));
    EXPECT_TRUE(settlesSingle(2.0 - 0x1p-24 + 0x1p-45));
    EXPECT_FALSE(settlesSingle(0x1.ffffffp127));
}

// A decimal of one digit before its point and up to seventeen after it may
// be guessed from its places as a double, as a 32-bit build reads it,
// instead of its mantissa: in two more roundings, which the guess's margin
// covers. Beside a midpoint between two singles, and away from one, a guess
// that settles gives the single of the nearest double, in both builds.
TEST(CloseDouble, PlacesSettleOnlyTheSingleOfTheNearestDouble) {
    using namespace number_value_detail;
    std::mt19937_64 random(41);
    int settled = 0;
    for (int round = 0; round < 40000; ++round) {
        const bool small = round % 2 == 0;
        const Midpoint midpoint = randomMidpoint(random, 24, small, small ? 55 : 6);
        // At most sixteen to eighteen significant digits, so that at most
        // seventeen stand after the point.
        const std::size_t kept =
            std::min<std::size_t>(16 + static_cast<std::size_t>(round % 3), midpoint.cut.size());
        const std::string cut = midpoint.cut.substr(0, kept);
        const int exponent = midpoint.cutExponent + static_cast<int>(midpoint.cut.size() - kept);
        for (const std::string& text :
             {scientificText(cut, exponent), scientificText(plusOne(cut), exponent),
              "0." + cut.substr(0, PLACES)}) {
            const FieldText field = fieldOf(text);
            const DecimalAtOnce read = readDecimalAtOnce(field.text);
            ASSERT_EQ(read.length, static_cast<std::int32_t>(text.size())) << text;
            if (read.parts.fractionCount > PLACES) continue; // a carry added a digit
            double close = 0;
            if (!settlingPlacesGuess<float>(field.text, read, close)) continue;
            ++settled;
            const std::optional<double> nearest = referenceValue(text);
            ASSERT_TRUE(nearest.has_value()) << text;
            ASSERT_EQ(bitsOf(static_cast<float>(close)), bitsOf(static_cast<float>(*nearest)))
                << text;
        }
    }
    // Away from the midpoints, most guesses settle.
    EXPECT_GT(settled, 40000);
}

// An integer becomes the double nearest to it, a tie going to the even
// neighbour, across the halves of the 64-bit word and up to its top.
TEST(DoubleOfInteger, RoundsOnceToTheNearestDouble) {
    struct IntegerCase {
        std::uint64_t integer;
        double expected;
    };
    constexpr IntegerCase CASES[] = {
        {0, 0.0},
        {1, 1.0},
        {0xFFFFFFFF, 0x1.fffffffep31},
        {0x100000000, 0x1p32},
        {0x1FFFFFFFFFFFFF, 0x1.fffffffffffffp52},
        {0x20000000000001, 0x1p53},               // a tie, to the even below
        {0x20000000000003, 0x1.0000000000002p53}, // a tie, to the even above
        {0x20000000000005, 0x1.0000000000002p53}, // a tie, to the even below
        {0x8000000000000400, 0x1p63},             // a tie at the top bit
        {0x8000000000000401, 0x1.0000000000001p63},
        {9999999999999999999u, 1e19}, // nineteen nines
        {0xFFFFFFFFFFFFFFFF, 0x1p64},
    };
    for (const IntegerCase& c : CASES)
        EXPECT_EQ(doubleOfInteger(c.integer), c.expected) << c.integer;
    // The low half alone decides where the high half leaves the rounding to
    // it; the compiler's own conversion is the reference.
    std::mt19937_64 random(61);
    for (int i = 0; i < 100000; ++i) {
        const std::uint64_t integer = random() >> (random() % 64);
        ASSERT_EQ(doubleOfInteger(integer), static_cast<double>(integer)) << integer;
    }
}

// Texts right beside the midpoints between two singles, as a sample's
// channel is converted, with an exponent and without: its single must be
// that of the nearest double.
TEST(DecimalRounding, GivesSinglesOfTextsBesideSingleMidpointsAsTheNearestDouble) {
    std::mt19937_64 random(37);
    Mismatches mismatches;
    for (int round = 0; round < 40000 && mismatches.fewEnough(); ++round) {
        // A midpoint of singles from about 10^-9 to 10^9, or, for the doubles'
        // own ties, of doubles, cut to 16 to 25 significant digits.
        const bool ofSingles = round % 4 != 0;
        const bool small = round % 2 == 0;
        const Midpoint midpoint =
            randomMidpoint(random, ofSingles ? 24 : 53, small, small ? 55 : 6);
        const std::string& cut = midpoint.cut;
        const int exponent = midpoint.cutExponent;
        for (const std::string& text :
             {scientificText(cut, exponent), scientificText(plusOne(cut), exponent),
              positionalText(cut, exponent)}) {
            if (text.size() >= FIELD_MAX) continue;
            const std::optional<double> nearest = referenceValue(text);
            ASSERT_TRUE(nearest.has_value()) << text;
            const auto expected = static_cast<float>(*nearest);
            // A blank before the number, as a quoted sample may have, takes
            // the full syntax.
            for (const std::string& field : {text, " " + text}) {
                const auto value = static_cast<float>(decimalValue<float>(fieldOf(field)));
                // Singles widen to doubles exactly, so their bits compare there.
                EXPECT_TRUE(mismatches(sameBits(field, value, expected)));
            }
        }
    }
}

} // namespace
