#include "input/field_reader.h"
#include "scratch_dir.h"

#include <bit>
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

struct Record {
    double leading;
    float first;
    float second;
    bool operator==(const Record&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Record& r) {
    return out << '(' << r.leading << ", " << r.first << ", " << r.second << ')';
}

// Reads the text the way the conversion run does: records until the end test.
std::vector<Record> readRecords(std::string_view text) {
    ScratchDir dir;
    TextInput input;
    EXPECT_TRUE(input.open(dir.write("in.txt", text)));
    FieldReader reader;
    std::vector<Record> records;
    while (!input.atEnd() && records.size() < 1000) {
        reader.beginRecord(input);
        Record r{};
        r.leading = reader.readDouble();
        r.first = reader.readSingle();
        r.second = reader.readSingle();
        records.push_back(r);
    }
    input.close();
    return records;
}

struct RecordCase {
    std::string text;
    std::vector<Record> records;
};

TEST(FieldReader, SplitsTheStreamIntoRecordsOfThreeFieldsRegardlessOfLines) {
    const std::string seventyDigits(70, '7');
    const RecordCase cases[] = {
        {"1 2 3\n4,5,6\n", {{1, 2, 3}, {4, 5, 6}}},
        {"1 , 2 ,3\n", {{1, 2, 3}}},
        {"1,,3\n", {{1, 0, 3}}},
        {"1 2 3 4\n", {{1, 2, 3}, {4, 0, 0}}},
        {"1 2\n3\n", {{1, 2, 3}}},
        {"1,2,3, \n4,5,6\n", {{1, 2, 3}, {0, 4, 5}, {6, 0, 0}}},
        {"1 2 3\n\n", {{1, 2, 3}, {0, 0, 0}}},
        {"1 2 3\n  ", {{1, 2, 3}, {0, 0, 0}}},
        {"1 2", {{1, 2, 0}}},
        {"1 2 3\r4 5 6\r", {{1, 2, 3}, {4, 5, 6}}},
        {"1 2 3\r\r4 5 6", {{1, 2, 3}, {0, 4, 5}, {6, 0, 0}}},
        {"1\t2\t3\n", {{1, 2, 3}}},
        {"\"1\n2 3\n", {{1, 2, 3}}},
        {"- 7 8\n", {{0, 7, 8}}},
        {seventyDigits + "\n", {{std::stod(seventyDigits.substr(0, 67)), 777, 0}}},
        {"", {}},
        {"\n", {{0, 0, 0}}},
        {"0 0.5 -1\r\n", {{0, 0.5f, -1}}},
        {"1 2 3\r\n\x1A"
         "4 5 6\r\n",
         {{1, 2, 3}}},
    };
    for (const RecordCase& c : cases) {
        EXPECT_EQ(readRecords(c.text), c.records) << testing::PrintToString(c.text);
    }
}

struct SplitCase {
    std::string text;                // the bytes of the input
    std::vector<std::string> fields; // the texts the reader produces, in order
};

std::vector<FieldText> readFields(std::string_view text, std::size_t count) {
    ScratchDir dir;
    TextInput input;
    EXPECT_TRUE(input.open(dir.write("in.txt", text)));
    FieldReader reader;
    reader.beginRecord(input);
    std::vector<FieldText> fields;
    for (std::size_t i = 0; i < count; ++i)
        fields.push_back(reader.nextField());
    return fields;
}

TEST(FieldReader, CollectsTheTextOfEachField) {
    const std::string cut(67, '1');
    const SplitCase cases[] = {
        {"\" &H10\"", {" &H10", ""}},
        {"\"1,5\",2", {"1,5", "2"}},
        {"\"ab\"cd x", {"abce", "x"}},
        {"12\"3 4", {"12\"3", "4"}},
        {"\"a\"\"b\" c", {"a\"b\"", "c"}},
        {"2.5D1 &HDEAD 1d-3", {"2.5E1", "&HDEAD", "1e-3"}},
        {"\"1 2\n3", {"1 2", "3"}},
        {"  ,  ,\n", {"", "", ""}},
        {cut + "2", {cut, "2"}},
        {cut + "\"2\"", {cut, "2"}},
        {"\"" + cut + " 9\"", {cut, "9\""}},
        {cut + " , 5", {cut, "5"}},
        {std::string("a\0b c", 5), {std::string("a\0b", 3), "c"}},
        {"\x80\xFF\x0B\x0C x", {"\x80\xFF\x0B\x0C", "x"}},
        {"1\r\r2", {"1", "", "2"}},
    };
    for (const SplitCase& c : cases) {
        const std::vector<FieldText> fields = readFields(c.text, c.fields.size());
        for (std::size_t i = 0; i < c.fields.size(); ++i) {
            EXPECT_EQ(std::string(fields[i].text, fields[i].length), c.fields[i])
                << testing::PrintToString(c.text) << " field " << i;
            EXPECT_EQ(fields[i].text[fields[i].length], '\0');
        }
    }
}

TEST(FieldReader, MarksFloatingFieldsOnlyBeforeAnAmpersand) {
    const std::pair<std::string, bool> cases[] = {
        {"1", false},        {"1.5", true},      {"1e3", true},   {"1E3", true}, {"1d3", true},
        {"1D3", true},       {"&H1E", false},    {"&HD", false},  {"1.&", true}, {"nan", false},
        {"Infinity", false}, {"Infinite", true}, {"\".\"", true},
    };
    for (const auto& [text, floating] : cases) {
        EXPECT_EQ(readFields(text, 1)[0].isFloating, floating) << text;
    }
}

TEST(FieldReader, AtTheEndEveryFieldIsEmpty) {
    ScratchDir dir;
    TextInput input;
    ASSERT_TRUE(input.open(dir.write("in.txt", "5")));
    FieldReader reader;
    reader.beginRecord(input);
    EXPECT_EQ(reader.readDouble(), 5.0);
    for (int i = 0; i < 3; ++i) {
        const FieldText field = reader.nextField();
        EXPECT_EQ(field.length, 0u);
        EXPECT_FALSE(field.isFloating);
    }
    EXPECT_TRUE(input.atEnd());
}

TEST(FieldReader, AnUnboundReaderYieldsZeros) {
    TextInput closed;
    FieldReader reader;
    reader.beginRecord(closed);
    EXPECT_EQ(reader.nextField().length, 0u);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(reader.readDouble()), 0u);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(reader.readSingle()), 0u);
}

struct ValueCase {
    std::string field;
    double asDouble;
    float asSingle;
};

// Both precisions from the same text: integers of 10 to 18 bytes are rounded
// once, decimal texts twice (to double, then to single).
TEST(FieldReader, ChoosesTheConversionByTheFieldText) {
    const double inf = HUGE_VAL;
    const ValueCase cases[] = {
        {"+7", 7, 7},
        {"2.5D1", 25, 25},
        {"1.5.3", 1.5, 1.5f},
        {"12abc", 12, 12},
        {"1e", 1, 1},
        {"&H1F", 31, 31},
        {"&h1f", 31, 31},
        {"&HDEAD", 57005, 57005},
        {"&O17", 15, 15},
        {"&17", 15, 15},
        {"&B101", 5, 5},
        {"\" &H10\"", 16, 16},
        {"&", 0, 0},
        {"&H", 0, 0},
        {"&9", 0, 0},
        {"&HFFFFFFFFFFFFFFFF", -1, -1},
        {"&H10000000000000001", 1, 1},
        {"0x1F", 0, 0},
        {"0x1D", 30, 30},
        {"0x1.8p1", 3, 3},
        {"nan", 0, 0},
        {"Infinity", 0, 0},
        {"Infinite", inf, static_cast<float>(inf)},
        {"1e39", 1e39, static_cast<float>(inf)},
        {"1e999", inf, static_cast<float>(inf)},
        {"\"1,5\"", 1, 1},
        {"\"ab\"cd", 0, 0},
        {"12\"3", 12, 12},
        {"123456789", 123456789, 123456792.0f},
        {"9999999999", 9999999999.0, 10000000000.0f},
        {"72057598332895233", 72057598332895232.0, 72057602627862528.0f},
        {"72057598332895233.0", 72057598332895232.0, 72057594037927936.0f},
        {"1.0000000596046447753906251", 1.000000059604644775390625, 1.0f},
        {"1234567890123456789", 1234567890123456789.0, static_cast<float>(1234567890123456789.0)},
    };
    for (const ValueCase& c : cases) {
        for (int target = 0; target < 2; ++target) {
            ScratchDir dir;
            TextInput input;
            ASSERT_TRUE(input.open(dir.write("in.txt", c.field)));
            FieldReader reader;
            reader.beginRecord(input);
            if (target == 0) {
                EXPECT_EQ(std::bit_cast<std::uint64_t>(reader.readDouble()),
                          std::bit_cast<std::uint64_t>(c.asDouble))
                    << c.field;
            } else {
                EXPECT_EQ(std::bit_cast<std::uint32_t>(reader.readSingle()),
                          std::bit_cast<std::uint32_t>(c.asSingle))
                    << c.field;
            }
        }
    }
}

TEST(FieldReader, KeepsTheSignOfZeroAsTheTextSaysIt) {
    const std::pair<std::string, bool> cases[] = {
        {"-0", false}, {"-0.0", true}, {"-.", true}, {"x.5", false}, {"0.0", false},
    };
    for (const auto& [text, negative] : cases) {
        ScratchDir dir;
        TextInput input;
        ASSERT_TRUE(input.open(dir.write("in.txt", text + " " + text)));
        FieldReader reader;
        reader.beginRecord(input);
        const double d = reader.readDouble();
        const float s = reader.readSingle();
        EXPECT_EQ(d, 0.0) << text;
        EXPECT_EQ(std::signbit(d), negative) << text;
        EXPECT_EQ(std::signbit(s), negative) << text;
    }
}

TEST(FieldReader, APlainNanReachesSinglePrecisionAsTheNegativeQuietNan) {
    ScratchDir dir;
    TextInput input;
    ASSERT_TRUE(input.open(dir.write("in.txt", "nan.  +nan(1)e -NaN.")));
    FieldReader reader;
    reader.beginRecord(input);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(reader.readDouble()), 0xFFF8000000000000u);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(reader.readSingle()), 0xFFC00000u);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(reader.readSingle()), 0xFFC00000u);
}

// Reads as the conversion run does: the leading field skipped, two singles.
std::vector<std::uint32_t> readAsTheRun(const std::string& name, std::size_t fetchSize) {
    TextInput input(fetchSize);
    EXPECT_TRUE(input.open(name));
    FieldReader reader;
    std::vector<std::uint32_t> bits;
    while (!input.atEnd() && bits.size() < 2000) {
        reader.beginRecord(input);
        reader.skipField();
        bits.push_back(std::bit_cast<std::uint32_t>(reader.readSingle()));
        bits.push_back(std::bit_cast<std::uint32_t>(reader.readSingle()));
    }
    input.close();
    return bits;
}

// Fields whose bytes are all at hand are read straight from the input's
// buffer; a one-byte fetch never has them at hand and reads every field
// byte by byte. Both must give the same values and leave the same position.
TEST(FieldReader, ReadsTheSameWhetherOrNotTheFieldIsAtHand) {
    const std::string cases[] = {
        "-1.5 +2.25 3\n0.1 -0.0 -0\n-.5 5. +.25\n",
        "123456789012345678 -12345678901234567 1234567890123456789\n",
        "1 -999999999 1000000000\n1 123456789 -123456789\n",
        // 18 bytes are an exact integer, 19 go through double precision.
        "1 072057598332895233 0072057598332895233\n1 -72057598332895233 -072057598332895233\n",
        // 20 digits wrap a 64-bit mantissa round to 1.
        "1 1844674407370955161.7 18446744073709551617.0\n",
        "1 0.1234567890123456789 0.12345678901234567891\n",
        "1 0.0000000000000000000001 0.00000000000000000000001\n",
        "1 9007199254740993.0 9007199254740992.0\n1 00000000000000000001.5 0.5000000000000000000\n",
        "1\t2,3\r4 5 6\r\n7 , 8 ,9\n1,2,3,\n1 2 3 x 4\n",
        "1 2 3\n\"4\" 5 \"6 7\"\n1.5e3 2D1 3&H1\n+ - .\n12abc 3 4\n",
        ",,\n,1,\n   1    2   3   \n",
        std::string(66, '1') + " 2 3\n" + std::string(67, '1') + " 2 3\n" + std::string(70, '1') +
            " 4 5\n",
        "\"1 2\" 3 4\n&H1F 2 3\n1D0 2 3\n" + std::string("1\0 2 3\n", 7) +
            std::string("1 2\0 3\n", 7),
        "0.00002268 0.05011866 0.90092739\n 0.5,\t-0.25 \r\n0.75",
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text);
        ScratchDir dir;
        const std::string name = dir.write("in.txt", text);
        const std::vector<std::uint32_t> byteByByte = readAsTheRun(name, 1);
        EXPECT_EQ(readAsTheRun(name, FETCH_SIZE), byteByByte);
        EXPECT_EQ(readAsTheRun(name, 7), byteByByte);
    }
}

} // namespace
