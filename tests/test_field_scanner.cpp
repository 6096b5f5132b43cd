#include "input/field_scanner.h"

#include <array>
#include <gtest/gtest.h>
#include <random>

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

} // namespace
