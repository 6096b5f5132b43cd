// The memo of record shapes: its two ways of taking the channel values, and
// when it learns.
#include "input/channel_values.h"
#include "input/field_text.h"
#include "input/record_shape.h"

#include <array>
#include <bit>
#include <cstdint>
#include <gtest/gtest.h>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace {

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
        const ChannelValues plain = valuesScalar(record.data(), first, second);
        const ChannelValues wide = valuesSse2(record.data(), wideChannelsOf(first, second));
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
    // The lines seen so far hold three fields each.
    FieldLayout layout;
    for (int i = 0; i < 3; ++i)
        layout.add(i == 2 ? FieldEnd::LINE_END : FieldEnd::IN_LINE);
    const FieldLayout::RecordEnds ends = {FieldEnd::IN_LINE, FieldEnd::IN_LINE, FieldEnd::LINE_END};
    RecordShapes shapes;
    for (int i = 0; i < 1000; ++i)
        shapes.learn(record, bytes.size(), {4, &integer, 25.0f}, {9, &second, 0.5f}, layout, ends);
    channel_values::ChannelValues values{};
    ASSERT_EQ(shapes.match(bytes, values), nullptr);
    int tries = 0;
    while (shapes.match(bytes, values) == nullptr && tries < 64) {
        shapes.learn(record, bytes.size(), {4, &first, 0.25f}, {9, &second, 0.5f}, layout, ends);
        ++tries;
    }
    EXPECT_LE(tries, 32);
    const RecordShape* const shape = shapes.match(bytes, values);
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->length(), line.size());
    EXPECT_EQ(values.first, 0.25f);
    EXPECT_EQ(values.second, 0.5f);
}

} // namespace
