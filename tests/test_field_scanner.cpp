#include "input/byte_sources.h"
#include "input/field_scanner.h"

#include <array>
#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <string>

namespace {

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
        const std::size_t length = storePlainRunScalar(block.data(), plain.data(), plainMarks);
        ASSERT_EQ(storePlainRun(block.data(), stored.data(), marks), length) << round;
        ASSERT_EQ(stored, plain) << round;
        ASSERT_EQ(marks.ampersand, plainMarks.ampersand) << round;
        ASSERT_EQ(marks.floating, plainMarks.floating) << round;
    }
}

// Every byte the scanner tells apart, weighted towards what samples are
// written in: digits, points, signs, exponents, blanks and line ends.
constexpr unsigned char SCANNED_BYTES[] = {'0', '7',  '9', '.',  '-',  '+', 'e', 'E',
                                           ' ', ' ',  ',', '\n', '\t', '"', 'D', 'd',
                                           '&', '\r', 'x', 0xC5, 0x0B, 0x00};

std::array<unsigned char, 2 * CLASSIFIED_SIZE> scannedBytes(std::mt19937& random) {
    std::array<unsigned char, 2 * CLASSIFIED_SIZE> bytes{};
    // Mostly the bytes of plain records, now and then any of them.
    for (unsigned char& byte : bytes)
        byte = random() % 12 == 0 ? SCANNED_BYTES[random() % sizeof SCANNED_BYTES]
                                  : SCANNED_BYTES[random() % 11];
    return bytes;
}

TEST(FieldScanner, ClassifiesAsTheClassTable) {
    std::mt19937 random(29);
    for (int round = 0; round < 100000; ++round) {
        const auto bytes = scannedBytes(random);
        const ByteClassMasks plain = classifyScalar(bytes.data());
        const ByteClassMasks wide = classify(bytes.data());
        ASSERT_EQ(wide.blanks, plain.blanks) << round;
        ASSERT_EQ(wide.fieldEnds, plain.fieldEnds) << round;
        ASSERT_EQ(wide.floating, plain.floating) << round;
        ASSERT_EQ(wide.leaving, plain.leaving) << round;
    }
}

// What three scans in a row over the bytes in place read: each field, where
// its text began, and the bytes taken, the last put back or not.
struct ScannedInPlace {
    std::array<FieldText, 3> fields;
    std::array<FieldEnd, 3> ends{};
    std::array<std::size_t, 3> begins{};
    std::size_t taken = 0;
    bool lastPutBack = false;
};

ScannedInPlace scanThreeInPlace(const unsigned char* bytes, std::size_t size) {
    ScannedInPlace scanned;
    std::size_t at = 0;
    for (std::size_t i = 0; i < 3; ++i) {
        BytesInPlace source({bytes + at, size - at});
        scanned.ends[i] = scanField(source, scanned.fields[i]);
        scanned.begins[i] = static_cast<std::size_t>(source.textBegin() - bytes);
        scanned.lastPutBack = source.lastPutBack();
        at += source.taken() - (scanned.lastPutBack ? 1 : 0);
    }
    scanned.taken = at + (scanned.lastPutBack ? 1 : 0);
    return scanned;
}

// Fields found in the masks are the fields the scanner reads, byte for byte,
// wherever the masks take them; and they take every record of plain fields
// that lies within the classified bytes.
TEST(FieldScanner, FieldsInTheMasksAreTheFieldsScanned) {
    std::mt19937 random(31);
    int found = 0;
    for (int round = 0; round < 200000; ++round) {
        const auto bytes = scannedBytes(random);
        std::array<FieldInMasks, 3> inMasks;
        bool lastPutBack = false;
        const std::size_t taken =
            fieldsInMasks(bytes.data(), classify(bytes.data()), inMasks, lastPutBack);
        const ScannedInPlace scanned = scanThreeInPlace(bytes.data(), bytes.size());
        if (taken == 0) {
            // Left to the scanner only for a reason: it read past the
            // classified bytes, or met a byte that the masks leave to it.
            bool leaves = scanned.taken > CLASSIFIED_SIZE;
            for (std::size_t at = 0; at < scanned.taken && !leaves; ++at)
                leaves =
                    field_scanner_detail::leavesMasks(field_scanner_detail::classOf(bytes[at]));
            ASSERT_TRUE(leaves) << round;
            continue;
        }
        ++found;
        ASSERT_EQ(taken, scanned.taken) << round;
        ASSERT_EQ(lastPutBack, scanned.lastPutBack) << round;
        for (std::size_t i = 0; i < 3; ++i) {
            SCOPED_TRACE(std::to_string(round) + " field " + std::to_string(i));
            const FieldText& expected = scanned.fields[i];
            ASSERT_EQ(inMasks[i].begin, scanned.begins[i]);
            ASSERT_EQ(inMasks[i].end, scanned.ends[i]);
            FieldText stored;
            storeFieldInMasks(bytes.data(), inMasks[i], stored);
            ASSERT_EQ(stored.length, expected.length);
            ASSERT_EQ(std::memcmp(stored.text, expected.text, expected.length + 1), 0);
            ASSERT_EQ(stored.isFloating, expected.isFloating);
        }
    }
    // Most records of these bytes are plain and short.
    EXPECT_GT(found, 50000);
}

} // namespace
