// The steps over eight and sixteen digits against the plain byte by byte
// statement of the same step.
#include "edgy_bytes.h"
#include "input/eight_digits.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <gtest/gtest.h>
#include <random>

namespace {

int plainLeadingDigits(const unsigned char* bytes, int width = 8) {
    int count = 0;
    while (count < width && bytes[count] >= '0' && bytes[count] <= '9')
        ++count;
    return count;
}

std::uint64_t plainValue(const unsigned char* bytes, int count) {
    std::uint64_t value = 0;
    for (int i = 0; i < count; ++i)
        value = value * 10 + static_cast<std::uint64_t>(bytes[i] - '0');
    return value;
}

TEST(EightDigits, CountAndValueAsTheBytesSayOnEveryPath) {
    std::mt19937 random(7);
    for (int round = 0; round < 200000; ++round) {
        const std::array<unsigned char, 16> bytes = edgyBytes(random);
        const int count = plainLeadingDigits(bytes.data());
        ASSERT_EQ(leadingDigitCount(bytes.data()), count) << round;
        const std::uint64_t word = eight_digits_detail::loadEight(bytes.data());
        if constexpr (std::endian::native == std::endian::little) {
            ASSERT_EQ(eight_digits_detail::leadingDigitCountOfWord(word), count) << round;
        }
        for (int taken = 0; taken <= count; ++taken) {
            const std::uint64_t value = plainValue(bytes.data(), taken);
            ASSERT_EQ(digitsValue(bytes.data(), taken), value) << round << " " << taken;
            if constexpr (std::endian::native == std::endian::little) {
                ASSERT_EQ(eight_digits_detail::digitsValueOfWord(word, taken), value) << round;
            }
        }
    }
}

// The exact division by 5^k is a multiplication by its inverse modulo 2^64.
constexpr bool invertsThePowersOfFive() {
    std::uint64_t power = 1;
    for (const std::uint64_t inverse : eight_digits_detail::INVERSES_OF_FIVE) {
        if (power * inverse != 1) return false;
        power *= 5;
    }
    return true;
}
static_assert(invertsThePowersOfFive());

// Sixteen at once: the count, and the value with the digits past it taken
// out again as an exact division by their power of ten.
TEST(EightDigits, SixteenAtOnceAsTheBytesSay) {
    std::mt19937 random(9);
    for (int round = 0; round < 200000; ++round) {
        std::array<unsigned char, 16> bytes = edgyBytes(random);
        // Mostly long runs, which reach the second eight.
        for (std::size_t i = 0; i < bytes.size() && random() % 8 != 0; ++i)
            bytes[i] = static_cast<unsigned char>('0' + random() % 10);
        const int count = plainLeadingDigits(bytes.data(), 16);
        ASSERT_EQ(leadingDigitCount16(bytes.data()), count) << round;
        for (int taken = 0; taken <= count; ++taken) {
            const std::uint64_t value = plainValue(bytes.data(), taken);
            ASSERT_EQ(digitsValue16(bytes.data(), taken), value) << round << " " << taken;
            ASSERT_EQ(eight_digits_detail::digitsValue16Scalar(bytes.data(), taken), value)
                << round << " " << taken;
        }
    }
}

// Sixteen places and a seventeenth digit in the same steps, whatever the
// count up to seventeen.
TEST(EightDigits, UpToSeventeenAtOnceAsTheBytesSay) {
    std::mt19937 random(10);
    for (int round = 0; round < 200000; ++round) {
        const std::array<unsigned char, 16> first = edgyBytes(random);
        std::array<unsigned char, 17> bytes{};
        std::copy(first.begin(), first.end(), bytes.begin());
        bytes[16] = edgyBytes(random)[0];
        // Mostly long runs, which reach the seventeenth byte.
        for (std::size_t i = 0; i < bytes.size() && random() % 12 != 0; ++i)
            bytes[i] = static_cast<unsigned char>('0' + random() % 10);
        const int count = plainLeadingDigits(bytes.data(), 17);
        for (int taken = 0; taken <= count; ++taken) {
            ASSERT_EQ(digitsValue17(bytes.data(), taken), plainValue(bytes.data(), taken))
                << round << " " << taken;
        }
    }
}

// The seventeen places come to the double nearest to their value: the
// places past the digits are zeros, and the compiler's own conversion of
// the integer is the reference.
TEST(EightDigits, SeventeenPlacesComeToTheNearestDouble) {
    std::mt19937 random(11);
    for (int round = 0; round < 200000; ++round) {
        std::array<unsigned char, 17> bytes{};
        for (unsigned char& byte : bytes)
            byte = static_cast<unsigned char>('0' + random() % 10);
        // Past the digits, any byte.
        const int count = static_cast<int>(random() % 18);
        for (std::size_t i = static_cast<std::size_t>(count); i < bytes.size(); ++i)
            bytes[i] = edgyBytes(random)[0];
        std::uint64_t places = plainValue(bytes.data(), count);
        for (int i = count; i < 17; ++i)
            places *= 10;
        ASSERT_EQ(std::bit_cast<std::uint64_t>(seventeenPlacesClose(bytes.data(), count)),
                  std::bit_cast<std::uint64_t>(static_cast<double>(places)))
            << round << " " << count;
    }
}

} // namespace
