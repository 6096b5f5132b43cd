// The exact decimal conversion and the close guess before it: the 128-bit
// steps, the ties to break to even, and long texts cut right beside the
// midpoints between two doubles or two singles, where a conversion that
// trusts its guess too far or mishandles the cut digits gives the wrong
// neighbour.
#include "field_text_of.h"
#include "input/field_reader.h"
#include "input/nearest_double.h"
#include "input/number_value.h"
#include "input/wide_integer.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

TEST(WideInteger, ProductShiftAndComparisonAsByHalves) {
    std::mt19937_64 random(5);
    const std::uint64_t EDGES[] = {0, 1, 0xFFFFFFFF, 0x100000000, ~std::uint64_t{0}};
    for (int round = 0; round < 100000; ++round) {
        const std::uint64_t a = round < 25 ? EDGES[round % 5] : random();
        const std::uint64_t b = round < 25 ? EDGES[round / 5] : random() >> (random() % 64);
        const WideInteger product = wideProduct(a, b);
        const WideInteger halves = wide_integer_detail::productByHalves(a, b);
        ASSERT_EQ(product.high, halves.high) << a << " " << b;
        ASSERT_EQ(product.low, halves.low) << a << " " << b;
        // Shifting the product of b by a power of two equals the product
        // of b with that power, as far as it fits.
        const int shift = static_cast<int>(random() % 64);
        const WideInteger shifted = shiftedLeft(WideInteger{0, b}, shift);
        const WideInteger byPower = wideProduct(b, std::uint64_t{1} << shift);
        ASSERT_EQ(compareWide(shifted, byPower), 0) << b << " " << shift;
        ASSERT_EQ(bitWidth(shifted), b == 0 ? 0 : static_cast<int>(std::bit_width(b)) + shift);
    }
    EXPECT_EQ(compareWide({1, 0}, {0, ~std::uint64_t{0}}), 1);
    EXPECT_EQ(compareWide({0, 5}, {0, 6}), -1);
    EXPECT_EQ(bitWidth(shiftedLeft({0, 1}, 127)), 128);
}

std::uint64_t bitsOf(double value) {
    return std::bit_cast<std::uint64_t>(value);
}

// The correctly rounded value of a decimal text. libstdc++'s from_chars is
// exact on x86-64; its 32-bit x86 build rounds twice on the x87 unit, so
// there glibc's strtod, which is exact on both, is the reference.
double referenceValue(const std::string& text) {
#if defined(__i386__)
    return std::strtod(text.c_str(), nullptr);
#else
    double value = 0.0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
#endif
}

TEST(NearestDouble, BreaksTiesToEvenAndCrossesPowersOfTwo) {
    struct Case {
        std::uint64_t digits = 0;
        int exponent = 0;
        double expected = 0;
    };
    const Case cases[] = {
        // 2^53 + 1 lies halfway between 2^53 and 2^53 + 2: even is 2^53.
        {9007199254740993, 0, 9007199254740992.0},
        // 2^53 + 3 lies halfway between 2^53 + 2 (odd) and 2^53 + 4 (even).
        {9007199254740995, 0, 9007199254740996.0},
        // 2^53 - 1/2 lies halfway between 2^53 - 1 and 2^53, above the
        // step change of the last place.
        {90071992547409915, -1, 9007199254740992.0},
        // Just above and below it, each to its own neighbour.
        {900719925474099151, -2, 9007199254740992.0},
        {900719925474099149, -2, 9007199254740991.0},
        // 2^54 + 2 is halfway between 2^54 and 2^54 + 4: even is 2^54.
        {18014398509481986, 0, 18014398509481984.0},
        // Exact doubles at both ends of the exponents taken.
        {5, -27, 5e-27},
        {1, 27, 1e27},
        {9999999999999999999u, -27, 9.999999999999999999e-9},
        {9999999999999999999u, 27, 9.999999999999999999e45},
    };
    for (const Case& c : cases) {
        const std::optional<double> value = nearestDouble(c.digits, c.exponent, false);
        ASSERT_TRUE(value.has_value()) << c.digits << "e" << c.exponent;
        EXPECT_EQ(bitsOf(*value), bitsOf(c.expected)) << c.digits << "e" << c.exponent;
    }
    EXPECT_FALSE(nearestDouble(0, 0, false));
    EXPECT_FALSE(nearestDouble(1, 28, false));
    EXPECT_FALSE(nearestDouble(1, -28, false));
}

TEST(NearestDouble, GivesNoValueForACutNumberThatAMidpointSplits) {
    // The midpoint 2^53 + 1 between 2^53 and 2^53 + 2, against cut numbers
    // whose range runs from their digits up to one unit more.
    struct Case {
        std::uint64_t digits = 0;
        int exponent = 0;
        std::optional<double> expected;
    };
    const Case cases[] = {
        {9007199254740992500u, -3, 9007199254740992.0}, // wholly below
        {9007199254740992999u, -3, 9007199254740992.0}, // ends at it, which is left out
        {9007199254740993000u, -3, std::nullopt},       // begins at it: a tie or above
        {9007199254740993001u, -3, 9007199254740994.0}, // wholly above
        {900719925474099, 1, std::nullopt},             // across it
        {9007199254740993, 0, std::nullopt},            // 2^53 + 1 and more digits
    };
    for (const Case& c : cases) {
        const std::optional<double> value = nearestDouble(c.digits, c.exponent, true);
        ASSERT_EQ(value.has_value(), c.expected.has_value()) << c.digits << "e" << c.exponent;
        if (value) {
            EXPECT_EQ(bitsOf(*value), bitsOf(*c.expected)) << c.digits << "e" << c.exponent;
        }
    }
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

TEST(NearestDouble, RoundsTextsBesideMidpointsAsTheExactReference) {
    std::mt19937_64 random(31);
    int mismatches = 0;
    for (int round = 0; round < 40000 && mismatches < 10; ++round) {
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
            const double expected = referenceValue(text);
            const double value = FieldReader::decimalValue(fieldOf(text));
            if (bitsOf(value) != bitsOf(expected)) {
                ++mismatches;
                ADD_FAILURE() << "text \"" << text << "\": got " << std::hexfloat << value
                              << ", expected " << expected;
            }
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

// Texts right beside the midpoints between two singles, as a sample's
// channel is converted, with an exponent and without: its single must be
// that of the nearest double.
TEST(NearestDouble, GivesSinglesOfTextsBesideSingleMidpointsAsTheNearestDouble) {
    std::mt19937_64 random(37);
    int mismatches = 0;
    for (int round = 0; round < 40000 && mismatches < 10; ++round) {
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
            const auto expected = static_cast<float>(referenceValue(text));
            // A blank before the number, as a quoted sample may have, takes
            // the full syntax.
            for (const std::string& field : {text, " " + text}) {
                const auto value = static_cast<float>(decimalValue<float>(fieldOf(field)));
                if (std::bit_cast<std::uint32_t>(value) != std::bit_cast<std::uint32_t>(expected)) {
                    ++mismatches;
                    ADD_FAILURE() << "text \"" << field << "\": got " << std::hexfloat << value
                                  << ", expected " << expected;
                }
            }
        }
    }
}

} // namespace
