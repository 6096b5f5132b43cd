// The memo of record shapes: its two ways of taking the channel values, and
// when it learns.
#include "input/channel_values.h"
#include "input/field_text.h"
#include "input/number_value.h"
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

// The fields of a line of decimals, each with where it begins.
std::vector<std::pair<std::size_t, FieldText>> fieldsOf(const std::string& line) {
    std::vector<std::pair<std::size_t, FieldText>> fields;
    for (std::size_t at = 0; at < line.size();) {
        const std::size_t end = line.find_first_of(" ,\n", at);
        if (end != at) {
            FieldText field;
            line.copy(field.text, end - at, at);
            field.length = end - at;
            field.isFloating = true;
            fields.emplace_back(at, field);
        }
        at = end + 1;
    }
    return fields;
}

// The ends of a record of three fields on a line, and lines seen so far of
// such records.
const FieldLayout::RecordEnds THREE_FIELDS = {FieldEnd::IN_LINE, FieldEnd::IN_LINE,
                                              FieldEnd::LINE_END};
FieldLayout threeFieldLines() {
    FieldLayout layout;
    for (int i = 0; i < 3; ++i)
        layout.add(i == 2 ? FieldEnd::LINE_END : FieldEnd::IN_LINE);
    return layout;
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
    const FieldLayout layout = threeFieldLines();
    RecordShapes shapes;
    for (int i = 0; i < 1000; ++i)
        shapes.learn(record, bytes.size(), {4, &integer, 25.0f}, {9, &second, 0.5f}, layout,
                     THREE_FIELDS);
    channel_values::ChannelValues values{};
    ASSERT_EQ(shapes.match(bytes, values), nullptr);
    int tries = 0;
    while (shapes.match(bytes, values) == nullptr && tries < 64) {
        shapes.learn(record, bytes.size(), {4, &first, 0.25f}, {9, &second, 0.5f}, layout,
                     THREE_FIELDS);
        ++tries;
    }
    EXPECT_LE(tries, 32);
    const RecordShape* const shape = shapes.match(bytes, values);
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->length(), line.size());
    EXPECT_EQ(values.first, 0.25f);
    EXPECT_EQ(values.second, 0.5f);
}

// Lines whose samples take either sign at random come in four shapes; once
// the memo has learned each, it serves every line, whichever line follows it
// in the bytes. Lines shorter than the key's bytes end inside them, so the
// key must not look past a line's end.
TEST(RecordShapes, ServesLinesOfEachShapeItLearnedInAnyOrder) {
    if constexpr (!ROUNDS_ONCE || std::endian::native != std::endian::little) GTEST_SKIP();
    const FieldLayout layout = threeFieldLines();
    std::mt19937 random(29);
    // A logger's line, "%.6f" with commas, the signs given and digits at
    // random.
    const auto lineOf = [&random](unsigned signs) {
        std::string line = "0.";
        const auto digits = [&](std::string& text) {
            for (int i = 0; i < 6; ++i)
                text += static_cast<char>('0' + random() % 10);
        };
        digits(line);
        for (unsigned channel = 0; channel < 2; ++channel) {
            line += (signs >> channel & 1) != 0 ? ",-0." : ",0.";
            digits(line);
        }
        return line + "\n";
    };
    const auto learnedFrom = [&](RecordShapes& shapes, const std::string& line) {
        std::vector<unsigned char> bytes(line.begin(), line.end());
        bytes.resize(line.size() + RecordShapes::AT_HAND_FOR_ANY_SHAPE, '9');
        const auto fields = fieldsOf(line);
        return shapes.learn(
            {bytes.data(), line.size()}, bytes.size(),
            {fields[1].first, &fields[1].second, numberValue<float>(fields[1].second)},
            {fields[2].first, &fields[2].second, numberValue<float>(fields[2].second)}, layout,
            THREE_FIELDS);
    };
    RecordShapes shapes;
    for (unsigned signs = 0; signs < 4; ++signs)
        ASSERT_EQ(learnedFrom(shapes, lineOf(signs)), Learning::LEARNED);
    std::vector<std::string> lines;
    std::string text;
    for (int i = 0; i < 400; ++i) {
        lines.push_back(lineOf(static_cast<unsigned>(random() % 4)));
        text += lines.back();
    }
    std::vector<unsigned char> bytes(text.begin(), text.end());
    bytes.resize(text.size() + RecordShapes::AT_HAND_FOR_ANY_SHAPE, '9');
    std::size_t at = 0;
    for (const std::string& line : lines) {
        SCOPED_TRACE(line);
        channel_values::ChannelValues values{};
        const RecordShape* const shape =
            shapes.match(std::span<const unsigned char>(bytes).subspan(at), values);
        ASSERT_NE(shape, nullptr);
        ASSERT_EQ(shape->length(), line.size());
        const auto fields = fieldsOf(line);
        EXPECT_EQ(std::bit_cast<std::uint32_t>(values.first),
                  std::bit_cast<std::uint32_t>(numberValue<float>(fields[1].second)));
        EXPECT_EQ(std::bit_cast<std::uint32_t>(values.second),
                  std::bit_cast<std::uint32_t>(numberValue<float>(fields[2].second)));
        at += line.size();
    }
}

// The memo of exponent forms serves a later line of the shape it learned,
// digits where digits were, with the singles the number stage gives its
// texts; it takes no plain decimal, which the shortest form of a value
// writes in lengths that change from line to line.
TEST(ExponentShapes, ServesLinesOfTheShapeItLearnedWithTheNumberStagesValues) {
    if constexpr (!ROUNDS_ONCE || std::endian::native != std::endian::little) GTEST_SKIP();
    struct Case {
        std::string learned;
        std::string later;
        bool served;
    };
    const Case cases[] = {
        {"0.0e+00 2.5e-01 -5.0e-01\n", "1.0e+00 7.5e-02 -1.5e-03\n", true},
        {" 2.26757370e-05 1.57225281e-01 6.74660934e-01\n",
         " 4.53514739e-05 6.79350606e-02 1.18495305e-01\n", true},
        {"0 9.999999999999999999e-01 -1.000000000000000001e+00\n",
         "0 8.123456789012345678e-03 -7.000000000000000001e+09\n", true},
        {"0 1.5E-01 2.5E+0001\n", "0 9.5E-99 8.5E+9999\n", true},
        // A sign where a digit was makes another shape.
        {"0.0e+00 2.5e-01 -5.0e-01\n", "0.0e+00 -2.5e-01 -5.0e-01\n", false},
        {"0 0.2596703308566359 -0.1563025049176619\n", "0 0.2596703308566359 -0.1563025049176619\n",
         false},
        // Twenty digits are more than the mantissa keeps, leading zeros and
        // all.
        {"0 9.9999999999999999999e-01 1.0e-01\n", "0 9.9999999999999999999e-01 1.0e-01\n", false},
        {"0 0.000000000000000000012345e+00 1.0e-01\n", "0 0.000000000000000000012345e+00 1.0e-01\n",
         false},
    };
    const FieldLayout layout = threeFieldLines();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.learned + c.later);
        // Each line and room after it for whole blocks.
        const auto bytesOf = [](const std::string& line) {
            std::vector<unsigned char> bytes(line.begin(), line.end());
            bytes.resize(line.size() + 2 * ExponentShapes::Shape::MAX_LENGTH, ' ');
            return bytes;
        };
        const std::vector<unsigned char> learned = bytesOf(c.learned);
        const auto fields = fieldsOf(c.learned);
        ASSERT_EQ(fields.size(), 3U);
        ExponentShapes shapes;
        shapes.learn({learned.data(), c.learned.size()}, learned.size(),
                     {fields[1].first, &fields[1].second, numberValue<float>(fields[1].second)},
                     {fields[2].first, &fields[2].second, numberValue<float>(fields[2].second)},
                     layout, THREE_FIELDS);
        channel_values::ChannelValues values{};
        const ExponentShapes::Shape* const shape = shapes.match(bytesOf(c.later), values);
        ASSERT_EQ(shape != nullptr, c.served);
        if (!c.served) continue;
        EXPECT_EQ(shape->length(), c.later.size());
        const auto later = fieldsOf(c.later);
        EXPECT_EQ(std::bit_cast<std::uint32_t>(values.first),
                  std::bit_cast<std::uint32_t>(numberValue<float>(later[1].second)));
        EXPECT_EQ(std::bit_cast<std::uint32_t>(values.second),
                  std::bit_cast<std::uint32_t>(numberValue<float>(later[2].second)));
    }
}

} // namespace
