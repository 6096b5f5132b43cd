#include "fields_in_masks_check.h"
#include "input/field_scanner.h"

#include <array>
#include <gtest/gtest.h>
#include <random>
#include <string>

namespace {

// The run the scanner stores at once, in SSE2 registers and in an AVX2 one
// where the processor runs it, ends at the first byte the class table does
// not store; its ampersands, floating marks and D letters are taken as byte
// by byte, whatever an earlier run has already seen.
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
        const std::size_t length = storePlainRunScalar(block.data(), plain.data(), plainMarks);
        ASSERT_EQ(storePlainRun(block.data(), stored.data(), marks), length) << round;
        ASSERT_EQ(stored, plain) << round;
        ASSERT_EQ(marks.ampersand, plainMarks.ampersand) << round;
        ASSERT_EQ(marks.floating, plainMarks.floating) << round;
        ASSERT_EQ(plainRunLength(block.data()), length) << round;
#if SAMPLECONV_AVX2_KERNELS
        if (!runsAvx2Kernels()) continue;
        FieldMarks wideMarks = before;
        std::array<char, RUN_SIZE> wide{};
        ASSERT_EQ(PlainRunStepsAvx2::store(block.data(), wide.data(), wideMarks), length) << round;
        ASSERT_EQ(wide, plain) << round;
        ASSERT_EQ(wideMarks.ampersand, plainMarks.ampersand) << round;
        ASSERT_EQ(wideMarks.floating, plainMarks.floating) << round;
        ASSERT_EQ(PlainRunStepsAvx2::length(block.data()), length) << round;
#endif
    }
}

// Every byte the scanner tells apart, and the bytes on either side of the
// digits, weighted towards what samples are written in: digits, points,
// signs, exponents, blanks and line ends.
constexpr unsigned char SCANNED_BYTES[] = {'0', '7',  '9', '.',  '-',  '+',  'e', 'E',
                                           ' ', ' ',  ',', '\n', '\t', '"',  'D', 'd',
                                           '&', '\r', 'x', 0xC5, 0x0B, 0x00, '/', ':'};

using ScannedBytes = std::array<unsigned char, fields_in_masks_check::CHECKED_SIZE>;

ScannedBytes scannedBytes(std::mt19937& random) {
    ScannedBytes bytes{};
    // Mostly the bytes of plain records, now and then any of them.
    for (unsigned char& byte : bytes)
        byte = random() % 12 == 0 ? SCANNED_BYTES[random() % sizeof SCANNED_BYTES]
                                  : SCANNED_BYTES[random() % 11];
    return bytes;
}

// Records of longer fields, up to a few dozen bytes, with D exponents and
// ampersands among their bytes, and now and then any byte.
ScannedBytes longFieldBytes(std::mt19937& random) {
    constexpr unsigned char FIELD_BYTES[] = {'0', '5', '9', '.', '-', 'e', 'D', 'd', '&', 'H'};
    constexpr unsigned char SEPARATING[] = {' ', ' ', '\t', ',', '\n'};
    ScannedBytes bytes{};
    for (unsigned char& byte : bytes) {
        const unsigned pick = random() % 48;
        byte = pick == 0   ? SCANNED_BYTES[random() % sizeof SCANNED_BYTES]
               : pick <= 1 ? SEPARATING[random() % sizeof SEPARATING]
                           : FIELD_BYTES[random() % sizeof FIELD_BYTES];
    }
    return bytes;
}

// Each kernel this processor runs, SSE2 and AVX2 where built in and at hand,
// against the byte-by-byte statement, for the masks of each size.
template <typename Masks> void classifiesAsTheClassTable(unsigned seed) {
    const auto sameMasks = [](const Masks& wide, const Masks& plain) {
        return wide.blanks == plain.blanks && wide.fieldEnds == plain.fieldEnds &&
               wide.leaving == plain.leaving && wide.quotes == plain.quotes &&
               wide.digits == plain.digits;
    };
    std::mt19937 random(seed);
    for (int round = 0; round < 100000; ++round) {
        const auto bytes = scannedBytes(random);
        const Masks plain = classifyScalar<Masks>(bytes.data());
        ASSERT_TRUE(sameMasks(classify<Masks>(bytes.data()), plain)) << round;
#if SAMPLECONV_AVX2_KERNELS
        if (runsAvx2Kernels()) {
            ASSERT_TRUE(sameMasks(classifyAvx2<Masks>(bytes.data()), plain)) << round;
        }
#endif
    }
}

TEST(FieldScanner, ClassifiesAsTheClassTable) {
    classifiesAsTheClassTable<ByteClassMasks>(29);
#if SAMPLECONV_WIDE_MASKS
    classifiesAsTheClassTable<WideByteClassMasks>(30);
#endif
}

#if SAMPLECONV_WIDE_MASKS
// Records of fields quoted in whole and in part, with blanks, commas and
// line ends inside quotes and quotes inside fields, among plain ones.
ScannedBytes quotedFieldBytes(std::mt19937& random) {
    static const char* const FIELDS[] = {
        "\"0.25\"", "\" -1.5D-3\"", "\"&H1F\"", "\"\"",  "\"1,5\"", "\"2\"7", "\"3\"\"4\"",
        "5\"6",     "\"7",          "\"8\n9\"", "0.125", "-4e-2",   "\" \"",  "\"x\"y\"z\""};
    static const char* const SEPARATORS[] = {" ", ",", " , ", "\t", "\n", "  ", ",\t", "\r\n"};
    ScannedBytes bytes{};
    std::size_t at = 0;
    const auto put = [&bytes, &at](const char* text) {
        for (; *text != '\0' && at < bytes.size(); ++text)
            bytes[at++] = static_cast<unsigned char>(*text);
    };
    while (at < bytes.size()) {
        put(FIELDS[random() % std::size(FIELDS)]);
        put(SEPARATORS[random() % std::size(SEPARATORS)]);
    }
    return bytes;
}
#endif

// The records of `rounds` sets of bytes that the Masks take, each held
// against the scans.
template <typename Masks>
int foundInMasks(ScannedBytes (*bytesOf)(std::mt19937&), unsigned seed, int rounds) {
    std::mt19937 random(seed);
    int found = 0;
    for (int round = 0; round < rounds; ++round) {
        const ScannedBytes bytes = bytesOf(random);
        const fields_in_masks_check::Outcome outcome =
            fields_in_masks_check::check<Masks>(bytes.data());
        EXPECT_EQ(outcome.mismatch, "")
            << round << ": " << testing::PrintToString(std::string(bytes.begin(), bytes.end()));
        if (!outcome.mismatch.empty()) return found;
        found += outcome.found ? 1 : 0;
    }
    return found;
}

// Fields found in the masks are the fields the scanner reads, byte for byte,
// wherever the masks take them, and each is left to the scanner only for a
// reason; and they take most records of these bytes, which are mostly plain
// and lie within the classified bytes: short fields, and longer ones with D
// exponents and ampersands, in the masks of each size.
TEST(FieldScanner, FieldsInTheMasksAreTheFieldsScanned) {
    EXPECT_GT(foundInMasks<ByteClassMasks>(scannedBytes, 31, 200000), 50000);
    EXPECT_GT(foundInMasks<ByteClassMasks>(longFieldBytes, 37, 50000), 5000);
#if SAMPLECONV_WIDE_MASKS
    EXPECT_GT(foundInMasks<WideByteClassMasks>(scannedBytes, 41, 100000), 50000);
    // Records past the first CLASSIFIED_SIZE bytes too.
    EXPECT_GT(foundInMasks<WideByteClassMasks>(longFieldBytes, 43, 50000), 15000);
    // The masks that mark quotes take the records whose fields are quoted in
    // whole or not at all, and leave the rest.
    EXPECT_GT(foundInMasks<WideByteClassMasks>(quotedFieldBytes, 47, 50000), 5000);
#endif
}

} // namespace
