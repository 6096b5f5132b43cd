#include "input/hex_digits.h"

#include <array>
#include <cstdint>
#include <gtest/gtest.h>
#include <random>

namespace {

// Sixteen bytes at once tell the hexadecimal digits as the byte-by-byte
// reading does, and give each digit's value in its nibble, the first
// digit's the highest; the bytes around the letters' ranges and those
// whose low four bits look like a digit's are weighted in.
TEST(HexDigits, SixteenAtOnceAsTheBytesSay) {
    static constexpr char NEAR[] = {'0', '9', 'a', 'f', 'A', 'F', '/', ':',  '@',    'G',
                                    '`', 'g', '.', 'p', 'P', 'x', ' ', '\0', '\x7f', '\xc1'};
    std::mt19937 random(16);
    for (int round = 0; round < 200000; ++round) {
        std::array<char, HEX_DIGITS_AT_ONCE> bytes{};
        for (char& byte : bytes)
            byte = random() % 3 == 0 ? NEAR[random() % sizeof NEAR]
                                     : static_cast<char>(random() % 256);
        const std::uint32_t mask = hexDigitMask(bytes.data());
        ASSERT_EQ(mask, hex_digits_detail::hexDigitMaskScalar(bytes.data())) << round;
        const std::uint64_t places = hexPlaces(bytes.data());
        for (std::size_t i = 0; i < HEX_DIGITS_AT_ONCE; ++i) {
            if ((mask >> i & 1) == 0) continue;
            const auto nibble =
                static_cast<int>(places >> (4 * (HEX_DIGITS_AT_ONCE - 1 - i)) & 0xF);
            ASSERT_EQ(nibble, hexDigitValue(bytes[i])) << round << " at " << i;
        }
    }
}

} // namespace
