// The wide steps over eight and sixteen bytes against the plain byte by byte
// statement of the same step, on bytes chosen to sit at the digit edges.
#include "input/byte_block.h"
#include "input/channel_values.h"
#include "input/digit_run.h"
#include "input/eight_digits.h"
#include "input/field_scanner.h"
#include "input/record_shape.h"

#include <array>
#include <bit>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Digits mostly, and the bytes next to them in the code table.
std::array<unsigned char, 16> edgyBytes(std::mt19937& random) {
    static constexpr unsigned char NEIGHBOURS[] = {'/',  ':',  0x00, 0x0D, 0x0A, 0x80,
                                                   0xB0, 0xB9, 0xFF, '.',  '-',  ' ',
                                                   0x89, 0x8A, 'D',  'd',  'e',  0xA9};
    std::array<unsigned char, 16> bytes{};
    for (unsigned char& byte : bytes) {
        const unsigned pick = random() % 16;
        byte = pick < 10 ? static_cast<unsigned char>('0' + pick)
                         : NEIGHBOURS[random() % sizeof NEIGHBOURS];
    }
    return bytes;
}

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

// A set as the field scanner uses one: bytes on both sides of the digits,
// a line end, and a byte with its top bit set.
[[maybe_unused]] constexpr std::array<unsigned char, 5> SOME_BYTES = {'/', ':', 0x0A, 0x89, ' '};
// Two bytes that differ only in bit 5 are tested as one; 'd' and ' ' have
// their partners ('D', 0x00) among the bytes tested, not in the set.
[[maybe_unused]] constexpr std::array<unsigned char, 6> PAIRED_BYTES = {'e', 0x89, 'E',
                                                                        'd', 0xA9, ' '};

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
            ASSERT_EQ(eight_digits_detail::digitsValueByHalves(bytes.data(), taken), value)
                << round << " " << taken;
        }
    }
}

TEST(ByteBlock, MasksAsTheBytesSay) {
    std::mt19937 random(11);
    for (int round = 0; round < 100000; ++round) {
        const std::array<unsigned char, 16> block = edgyBytes(random);
        ASSERT_EQ(equalMask(block.data(), 0x0D),
                  byte_block_detail::equalMaskByBytes(block.data(), 0x0D));
        ASSERT_EQ(digitMask(block.data()), byte_block_detail::digitMaskByBytes(block.data()));
#if defined(__SSE2__)
        const auto expectAnyOf = [&block, round ]<const auto & SET>() {
            std::uint32_t anyOfThem = 0;
            for (unsigned char byte : SET)
                anyOfThem |= byte_block_detail::equalMaskByBytes(block.data(), byte);
            ASSERT_EQ(byte_block_detail::maskOf(
                          byte_block_detail::anyOf<SET>(byte_block_detail::load(block.data()))),
                      anyOfThem)
                << round;
        };
        expectAnyOf.operator()<SOME_BYTES>();
        expectAnyOf.operator()<PAIRED_BYTES>();
#endif
    }
}

// The first of the bytes wanted, wherever it falls among the steps of four
// blocks, the single blocks and the bytes past the last whole one; a second
// one later must not be taken for it.
TEST(ByteBlock, FirstIndexOfFindsTheFirstOne) {
    constexpr std::size_t SIZE = 150;
    for (std::size_t size : {std::size_t{0}, std::size_t{15}, std::size_t{64}, SIZE}) {
        for (std::size_t first = 0; first <= size; ++first) {
            std::vector<unsigned char> bytes(size, 0x1B);
            if (first < size) bytes[first] = 0x1A;
            if (first + 20 < size) bytes[first + 20] = 0x1A;
            ASSERT_EQ(firstIndexOf(bytes.data(), size, 0x1A), first) << size << " " << first;
        }
    }
}

// Three blocks checked at once, as a record of a remembered shape is: a
// byte outside its bound in any block, just below or just above, fails the
// whole check; bytes at either end of a bound pass.
TEST(ByteBlock, AllWithinChecksEveryBlock) {
    constexpr std::size_t BYTES = 3 * BLOCK_SIZE;
    std::mt19937 random(12);
    for (int round = 0; round < 20000; ++round) {
        std::array<unsigned char, BYTES> lowest{};
        std::array<unsigned char, BYTES> spans{};
        std::array<unsigned char, BYTES> bytes{};
        for (std::size_t i = 0; i < BYTES; ++i) {
            lowest[i] = static_cast<unsigned char>(random());
            // Spans of 0 (a byte that must stay), 9 (a digit), anything.
            const unsigned room = 255U - lowest[i];
            const unsigned pick = random() % 3;
            spans[i] = static_cast<unsigned char>(pick == 0   ? 0
                                                  : pick == 1 ? std::min(9U, room)
                                                              : room);
            // Mostly within, often at a bound; now and then one past it,
            // where a wrong comparison shows, so that about a quarter of
            // the rounds pass.
            const unsigned span = spans[i];
            const auto inside = static_cast<int>(random() % 3 == 0   ? 0U
                                                 : random() % 2 == 0 ? span
                                                                     : random() % (span + 1));
            const int outside = random() % 2 == 0 ? -1 : spans[i] + 1;
            bytes[i] =
                static_cast<unsigned char>(lowest[i] + (random() % 100 < 97 ? inside : outside));
        }
        for (std::size_t blocks = 1; blocks <= 3; ++blocks)
            ASSERT_EQ(allWithin(bytes.data(), lowest.data(), spans.data(), blocks),
                      byte_block_detail::allWithinByBytes(bytes.data(), lowest.data(), spans.data(),
                                                          blocks))
                << round << " " << blocks;
    }
}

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

// The run the scanner stores at once ends at the first byte the class table
// does not store; its ampersands, floating marks and D letters are taken as
// byte by byte, whatever an earlier run has already seen.
TEST(FieldScanner, StoredRunAsByteByByte) {
    using namespace field_scanner_detail;
    static constexpr unsigned char BYTES[] = {'0', '9', 'x',  '.', 'E',  'e',  'D',  'd', '&',
                                              '"', ' ', '\t', ',', '\r', '\n', 0x00, 0xC5};
    std::mt19937 random(13);
    for (int round = 0; round < 200000; ++round) {
        std::array<unsigned char, RUN_SIZE> block{};
        for (unsigned char& byte : block)
            byte = random() % 5 == 0 ? BYTES[random() % sizeof BYTES] : BYTES[random() % 3];
        const FieldMarks before{random() % 4 == 0, random() % 4 == 0};
        FieldMarks plainMarks = before;
        FieldMarks marks = before;
        std::array<char, RUN_SIZE> plain{};
        std::array<char, RUN_SIZE> stored{};
        const std::size_t length = storeRunByBytes(block.data(), plain.data(), plainMarks);
        ASSERT_EQ(storeRun(block.data(), stored.data(), marks), length) << round;
        ASSERT_EQ(stored, plain) << round;
        ASSERT_EQ(marks.ampersand, plainMarks.ampersand) << round;
        ASSERT_EQ(marks.floating, plainMarks.floating) << round;
    }
}

#if defined(__SSE2__)
TEST(RecordShape, BothChannelsAtOnceGiveTheValuesOfOneAtATime) {
    using namespace channel_values;
    std::mt19937 random(13);
    std::array<unsigned char, 48> record{};
    for (int round = 0; round < 200000; ++round) {
        for (unsigned char& byte : record)
            byte = static_cast<unsigned char>('0' + random() % 10);
        const auto channel = [&random](std::uint8_t at) {
            ChannelDigits digits;
            digits.whole = at;
            digits.wholeCount = static_cast<std::uint8_t>(random() % 5);
            digits.fraction = static_cast<std::uint8_t>(at + digits.wholeCount + 1);
            digits.fractionCount = static_cast<std::uint8_t>(random() % 9);
            digits.negative = random() % 2 == 0;
            return digits;
        };
        const ChannelDigits first = channel(static_cast<std::uint8_t>(random() % 8));
        const ChannelDigits second = channel(static_cast<std::uint8_t>(16 + random() % 8));
        const ChannelValues plain = valuesOneByOne(record.data(), first, second);
        const ChannelValues wide = valuesTogether(record.data(), wideChannelsOf(first, second));
        ASSERT_EQ(std::bit_cast<std::uint32_t>(wide.first),
                  std::bit_cast<std::uint32_t>(plain.first));
        ASSERT_EQ(std::bit_cast<std::uint32_t>(wide.second),
                  std::bit_cast<std::uint32_t>(plain.second));
    }
}
#endif

// After a long stretch of records the memo cannot take, it still learns the
// first shape it can take within a stride of records, and serves it then.
TEST(RecordShapes, LearnsAgainAfterAStretchOfRecordsItCannotTake) {
    if constexpr (!ROUNDS_ONCE || std::endian::native != std::endian::little) GTEST_SKIP();
    const std::string line = "0.1 0.25 0.5\n";
    // The record and room after it for whole blocks.
    std::vector<unsigned char> bytes(line.begin(), line.end());
    bytes.resize(line.size() + 64, ' ');
    const std::span<const unsigned char> record(bytes.data(), line.size());
    const auto textOf = [](std::string_view text, bool isFloating) {
        FieldText field;
        text.copy(field.text, text.size());
        field.length = text.size();
        field.isFloating = isFloating;
        return field;
    };
    const FieldText first = textOf("0.25", true);
    const FieldText second = textOf("0.5", true);
    // An integer text is no channel the memo takes.
    const FieldText integer = textOf("25", false);
    RecordShapes shapes;
    for (int i = 0; i < 1000; ++i)
        shapes.learn(record, bytes.size(), {4, &integer, 25.0f}, {9, &second, 0.5f});
    channel_values::ChannelValues values{};
    ASSERT_EQ(shapes.match(bytes, values), 0u);
    int tries = 0;
    while (shapes.match(bytes, values) == 0 && tries < 64) {
        shapes.learn(record, bytes.size(), {4, &first, 0.25f}, {9, &second, 0.5f});
        ++tries;
    }
    EXPECT_LE(tries, 32);
    EXPECT_EQ(shapes.match(bytes, values), line.size());
    EXPECT_EQ(values.first, 0.25f);
    EXPECT_EQ(values.second, 0.5f);
}

} // namespace
