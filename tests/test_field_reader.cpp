#include "conversion_checks.h"
#include "field_by_field.h"
#include "frame.h"
#include "input/field_reader.h"
#include "record_cases.h"
#include "record_loop.h"
#include "scratch_dir.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <gtest/gtest.h>
#include <optional>
#include <random>
#include <string>
#include <vector>

// Read in a failing check as its three numbers.
void PrintTo(const FieldLayout::Irregularity& found, std::ostream* out) {
    *out << "line " << found.line << " holds " << found.fields << ", line 1 "
         << found.firstLineFields;
}

namespace {

using record_cases_detail::repeatedText;

// An input holding `text`, with its fields read one at a time: the set-up
// of the cases that read single fields.
class ReaderOver {
  public:
    explicit ReaderOver(std::string_view text, std::size_t fetchSize = FETCH_SIZE)
        : input_(fetchSize), fields_(opened(input_, dir_.write("in.txt", text))) {}

    FieldByField& fields() { return fields_; }
    TextInput& input() { return input_; }

  private:
    static TextInput& opened(TextInput& input, const std::string& name) {
        EXPECT_TRUE(input.open(name)) << name;
        return input;
    }

    ScratchDir dir_;
    TextInput input_;
    FieldByField fields_;
};

// The frames of the records the run reads from the text.
std::vector<std::array<int, 2>> readFrames(std::string_view text, std::size_t fetchSize) {
    const ScratchDir dir;
    std::vector<std::array<int, 2>> frames;
    for (const FieldReader::Channels& channels : readRecords(dir.write("in.txt", text), fetchSize))
        frames.push_back({encodeChannel(channels.first), encodeChannel(channels.second)});
    return frames;
}

TEST(FieldReader, SplitsTheStreamIntoRecordsOfThreeFieldsRegardlessOfLines) {
    for (const RecordCase& c : recordCases()) {
        for (const std::size_t fetchSize : {std::size_t{1}, std::size_t{7}, FETCH_SIZE})
            EXPECT_EQ(readFrames(c.text, fetchSize), c.frames)
                << c.title << " at fetch size " << fetchSize;
    }
}

struct SplitCase {
    std::string text;                // the bytes of the input
    std::vector<std::string> fields; // the texts the reader produces, in order
};

// The fields in order; the one at `skipped`, if any, is read past as a
// record's leading field is, and stands as an empty text.
std::vector<FieldText> readFields(std::string_view text, std::size_t count,
                                  std::size_t fetchSize = FETCH_SIZE,
                                  std::size_t skipped = SIZE_MAX) {
    ReaderOver over(text, fetchSize);
    std::vector<FieldText> fields;
    for (std::size_t i = 0; i < count; ++i) {
        if (i == skipped) {
            over.fields().skip();
            fields.emplace_back();
        } else {
            fields.push_back(over.fields().next());
        }
    }
    return fields;
}

// Fields read in place among the bytes at hand and fields read through the
// input, which fetches more, must come out the same: the fetch sizes move
// every field across a fetch boundary somewhere.
void expectSameAtEveryFetchSize(std::string_view text, std::size_t count) {
    const std::vector<FieldText> whole = readFields(text, count);
    std::vector<std::size_t> fetchSizes;
    for (std::size_t size = 1; size <= 17; ++size)
        fetchSizes.push_back(size);
    for (const std::size_t fetchSize : fetchSizes) {
        const std::vector<FieldText> split = readFields(text, count, fetchSize);
        for (std::size_t i = 0; i < count; ++i) {
            EXPECT_EQ(std::string(split[i].text, split[i].length),
                      std::string(whole[i].text, whole[i].length))
                << testing::PrintToString(std::string(text)) << " field " << i << " fetch size "
                << fetchSize;
            EXPECT_EQ(split[i].isFloating, whole[i].isFloating);
        }
    }
    // A field read past ends where it ends when read.
    for (std::size_t skipped = 0; skipped < count; ++skipped) {
        for (const std::size_t fetchSize : {std::size_t{1}, std::size_t{7}, FETCH_SIZE}) {
            const std::vector<FieldText> fields = readFields(text, count, fetchSize, skipped);
            for (std::size_t i = skipped + 1; i < count; ++i) {
                EXPECT_EQ(std::string(fields[i].text, fields[i].length),
                          std::string(whole[i].text, whole[i].length))
                    << testing::PrintToString(std::string(text)) << " field " << i
                    << " after skipping " << skipped << ", fetch size " << fetchSize;
            }
        }
    }
}

TEST(FieldReader, CollectsTheTextOfEachField) {
    const std::string cut(67, '1');
    // Blanks inside quotes count towards the cut like any other byte.
    std::string spaced;
    for (int i = 0; i < 34; ++i)
        spaced += "1 ";
    // A quoted blank at byte 35 leaves room for 32 bytes before the cut; the
    // field before it has the input fetch the bytes, so they are at hand.
    const std::string ones35(35, '1');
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
        {"\"" + spaced + "9\" 8", {spaced.substr(0, 67), "9\"", "8"}},
        {"1 \"" + ones35 + " " + std::string(40, '1') + "\" 8",
         {"1", ones35 + " " + std::string(31, '1'), std::string(9, '1') + "\"", "8"}},
        // A zero byte ends the data, as text never holds one.
        {std::string("a\0b c", 5), {"a", ""}},
        {"\x80\xFF\x0B\x0C x", {"\x80\xFF\x0B\x0C", "x"}},
        {"1\r\r2", {"1", "", "2"}},
        // Columns padded to a width: runs of blanks shorter than, as long as
        // and longer than a block, tabs among them, before and after fields.
        {std::string(15, ' ') + "0" + std::string(16, ' ') + "-0.5 \t \t" + std::string(17, ' ') +
             "0.25 \r\n" + std::string(33, ' ') + "1" + std::string(32, ' ') + ",\t\t2",
         {"0", "-0.5", "0.25", "1", "2"}},
    };
    for (const SplitCase& c : cases) {
        expectSameAtEveryFetchSize(c.text, c.fields.size() + 1);
        const std::vector<FieldText> fields = readFields(c.text, c.fields.size());
        for (std::size_t i = 0; i < c.fields.size(); ++i) {
            EXPECT_EQ(std::string(fields[i].text, fields[i].length), c.fields[i])
                << testing::PrintToString(c.text) << " field " << i;
        }
    }
}

// A field is shown as the input has it, quotes aside: a D stays a D, however
// the field was read, in place in runs of bytes or through the input.
TEST(FieldReader, ShowsEachFieldAsTheInputHasIt) {
    const std::string longRun = std::string(40, '1') + "d" + std::string(20, '2');
    const SplitCase cases[] = {
        {"2.5D1 &HDEAD 1d-3 id", {"2.5D1", "&HDEAD", "1d-3", "id"}},
        {"\"ab\"dd \"1 d\",x", {"abdd", "1 d", "x"}},
        {longRun + " " + std::string(70, 'D') + "\n", {longRun, std::string(67, 'D'), "DDD"}},
        {"Date,left\r\n", {"Date", "left"}},
    };
    for (const SplitCase& c : cases) {
        for (const std::size_t fetchSize : {std::size_t{1}, std::size_t{2}, std::size_t{7},
                                            std::size_t{16}, std::size_t{17}, FETCH_SIZE}) {
            const std::vector<FieldText> fields = readFields(c.text, c.fields.size(), fetchSize);
            for (std::size_t i = 0; i < c.fields.size(); ++i) {
                EXPECT_EQ(std::string(fields[i].shown, fields[i].length), c.fields[i])
                    << testing::PrintToString(c.text) << " field " << i << " fetch size "
                    << fetchSize;
            }
        }
    }
}

TEST(FieldReader, MarksFloatingFieldsOnlyBeforeAnAmpersand) {
    const std::pair<std::string, bool> cases[] = {
        {"1", false},   {"1.5", true},       {"1e3", true},      {"1E3", true},   {"1d3", true},
        {"1D3", true},  {"&H1E", false},     {"&HD", false},     {"1.&", true},   {"&1.&", false},
        {"nan", false}, {"Infinity", false}, {"Infinite", true}, {"\".\"", true},
    };
    for (const auto& [text, floating] : cases) {
        expectSameAtEveryFetchSize(text, 2);
        EXPECT_EQ(readFields(text, 1)[0].isFloating, floating) << text;
    }
}

TEST(FieldReader, AtTheEndEveryFieldIsEmpty) {
    ReaderOver over("5");
    EXPECT_EQ(over.fields().value<double>(), 5.0);
    for (int i = 0; i < 3; ++i) {
        const FieldText& field = over.fields().next();
        EXPECT_EQ(field.length, 0u);
        EXPECT_FALSE(field.isFloating);
    }
    EXPECT_TRUE(over.input().atEnd());
}

TEST(FieldReader, AnUnboundReaderYieldsZeros) {
    TextInput closed;
    FieldByField fields(closed);
    EXPECT_EQ(fields.next().length, 0u);
    EXPECT_EQ(bitsOf(fields.value<double>()), 0u);
    EXPECT_EQ(bitsOf(fields.value<float>()), 0u);
    FieldReader reader(closed);
    const FieldReader::Channels channels = reader.readChannels();
    EXPECT_EQ(bitsOf(channels.first), 0u);
    EXPECT_EQ(bitsOf(channels.second), 0u);
}

struct ValueCase {
    std::string field;
    double asDouble;
    float asSingle;
};

// Both precisions from the same text. A text without a floating mark is an
// integer, and one of 10 to 18 bytes or in a radix form is rounded once;
// every other text is decimal and rounded twice (to double, then to
// single). The forms themselves are the number stage's own tests.
TEST(FieldReader, ChoosesTheConversionByTheFieldText) {
    const double inf = HUGE_VAL;
    const ValueCase cases[] = {
        {"+7", 7, 7},
        // A D is stored as an E, but not after an ampersand.
        {"2.5D1", 25, 25},
        {"0x1D", 30, 30},
        {"&HDEAD", 57005, 57005},
        {"\" &H10\"", 16, 16},
        // Radix forms of 18 bytes and more stay integers.
        {"&HFFFFFFFFFFFFFFFF", -1, -1},
        {"&H10000000000000001", 1, 1},
        // Without a floating mark, hexadecimal and words are integers up to
        // 18 bytes; from 19 bytes on a text is decimal.
        {"0x1F", 0, 0},
        {"0x0000000000000001", 0, 0},
        {"0x00000000000000001", 1, 1},
        {"nan", 0, 0},
        {"Infinity", 0, 0},
        {"Infinite", inf, static_cast<float>(inf)},
        {"1e39", 1e39, static_cast<float>(inf)},
        {"\"1,5\"", 1, 1},
        {"\"ab\"cd", 0, 0},
        {"123456789", 123456789, 123456792.0f},
        {"9999999999", 9999999999.0, 10000000000.0f},
        {"72057598332895233", 72057598332895232.0, 72057602627862528.0f},
        {"72057598332895233.0", 72057598332895232.0, 72057594037927936.0f},
        {"1.0000000596046447753906251", 1.000000059604644775390625, 1.0f},
        {"1234567890123456789", 1234567890123456789.0, static_cast<float>(1234567890123456789.0)},
    };
    for (const ValueCase& c : cases) {
        for (int target = 0; target < 2; ++target) {
            ReaderOver over(c.field);
            FieldByField& fields = over.fields();
            if (target == 0) {
                EXPECT_EQ(bitsOf(fields.value<double>()), bitsOf(c.asDouble)) << c.field;
            } else {
                EXPECT_EQ(bitsOf(fields.value<float>()), bitsOf(c.asSingle)) << c.field;
            }
        }
    }
}

TEST(FieldReader, KeepsTheSignOfZeroAsTheTextSaysIt) {
    const std::pair<std::string, bool> cases[] = {
        {"-0", false}, {"-0.0", true}, {"-.", true}, {"x.5", false}, {"0.0", false},
    };
    for (const auto& [text, negative] : cases) {
        ReaderOver over(text + " " + text);
        const double d = over.fields().value<double>();
        const float s = over.fields().value<float>();
        EXPECT_EQ(d, 0.0) << text;
        EXPECT_EQ(std::signbit(d), negative) << text;
        EXPECT_EQ(std::signbit(s), negative) << text;
    }
}

TEST(FieldReader, APlainNanReachesSinglePrecisionAsTheNegativeQuietNan) {
    ReaderOver over("nan.  +nan(1)e -NaN.");
    FieldByField& fields = over.fields();
    EXPECT_EQ(bitsOf(fields.value<double>()), 0xFFF8000000000000u);
    EXPECT_EQ(bitsOf(fields.value<float>()), 0xFFC00000u);
    EXPECT_EQ(bitsOf(fields.value<float>()), 0xFFC00000u);
}

// The bits of both channels of every record, as the run reads them.
std::vector<std::uint32_t> readAsTheRun(const std::string& name, std::size_t fetchSize) {
    std::vector<std::uint32_t> bits;
    for (const FieldReader::Channels& channels : readRecords(name, fetchSize)) {
        bits.push_back(bitsOf(channels.first));
        bits.push_back(bitsOf(channels.second));
    }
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
        // Lines of one shape, digits where digits were, and lines that look
        // like it but differ in one byte: a letter or a sign where a digit
        // stood, a point moved, a fourth field, a longer time, no line end.
        std::string(
            "  0.00000000 0.01941030 -0.46949906\r\n  0.00002268 0.12345678 -0.87654321\r\n") +
            "  0.00004535 0.9999999x -0.12345678\r\n  0.00006803 0.99999999 --0.1234567\r\n" +
            "  0.00009070 0.19749830 -0.56347087\r\n  0.00011338 0.1380847.9 -0.4173142\r\n" +
            "  0.00013605 0.21970831 -0.46491526 7\r\n  0.00015873 0.30221493 -0.44198828\r\n" +
            "  10.00018141 0.23713681 -0.46196386\r\n  0.00020408 0.31034882 -0.4468797\r\n" +
            "  0.00022676 0.37802100 -0.41577522\r\n  0.00024943 0.51243724 -0.47103467",
        std::string("0 0.5 0.25\n0 0.7 0.35\n0 0.7 0.35 1 0.5 0.25\n0 0.5 0.25\n0 1.5 9.25\n") +
            "0 0.5 0.2D\n0 0.5 0.25\n0 \"0.5\" 0.25\n0 0.5 0.25\n0 0.5 +0.25\n0 0.5 0.25\n" +
            "0 0.5 0.25\r\r\n",
        // Sixteen digits no longer fit the exact path's bound of 2^53.
        std::string("0 12345678.12345678 0.5\n0 99999999.99999999 0.5\n") +
            "0 1.123456789012345 0.5\n0 9.999999999999999 0.5\n",
        // Exponent forms of one width, as numpy and Octave write them, lines
        // of each shape repeated, and lines that look like them but differ:
        // a D for the E, a capital E, three exponent digits, an exponent
        // of four, nineteen and twenty significant digits, signed zeros, a
        // letter and a sign where digits were.
        repeatedText("0.000000000000000000e+00 2.596703308566359128e-02 -1.563025049176619274e-01\n"
                     "2.267573696145124763e-05 -1.489238047383504571e-01 4.177414964729154745e-01\n"
                     "4.535147392290249526e-05 2.117466403861375801e-01 6.810843669662165478e-01\n",
                     40) +
            repeatedText(" 2.26757370e-05 -1.57225281e-01 6.74660934e-01\n", 40) +
            " 2.26757370e-05 -1.57225281D-01 6.74660934e-01\n" +
            " 2.26757370e-05 -1.57225281E-01 6.74660934e-01\n" +
            " 2.26757370e-05 -1.57225281e-101 6.74660934e-01\n" +
            " 2.26757370e-05 -1.5722528e-1001 6.74660934e-01\n" +
            " 2.26757370e-05 -9.99999999e-01 6.74660934e-00\n" +
            " 2.26757370e-05 -0.00000000e+00 0.00000000e+00\n" +
            " 2.26757370e-05 -1.57225281e-0x 6.74660934e-01\n" +
            " 2.26757370e-05 --.57225281e-01 6.74660934e-01\n" +
            repeatedText("0 9.999999999999999999e-01 -1.000000000000000001e+00\n", 20) +
            repeatedText("0 9.9999999999999999999e-01 -1.0000000000000000001e+00\n", 20),
    };
    for (const std::string& once : cases) {
        // Repeated, each record has bytes enough at hand for the whole
        // record's fields to be found at once from the classes of its bytes.
        for (const std::string& text : {once, repeatedText(once + "\n", 8)}) {
            SCOPED_TRACE(text);
            ScratchDir dir;
            const std::string name = dir.write("in.txt", text);
            const std::vector<std::uint32_t> byteByByte = readAsTheRun(name, 1);
            for (const std::size_t fetchSize : {std::size_t{7}, std::size_t{50}, FETCH_SIZE})
                EXPECT_EQ(readAsTheRun(name, fetchSize), byteByByte) << "fetch size " << fetchSize;
        }
    }
}

// Lines of one shape are converted from their digits at known places; the
// values must round to single exactly as the field by field path rounds
// them. The hardest texts lie next to the midpoint between two singles:
// plain decimals of up to four whole digits and 1 to 8 decimals, and
// exponent forms with 1 to 18 digits after the point, either sign.
TEST(FieldReader, LinesOfOneShapeRoundLikeFieldsNearSingleMidpoints) {
    struct Form {
        const char* title;
        float largest;
        // The line at step `i` for `midpoint`, or for a text a step or two
        // off it.
        void (*write)(char* line, std::size_t size, double midpoint, int i);
    };
    const Form forms[] = {
        {"plain decimals", 9999.0f,
         [](char* line, std::size_t size, double midpoint, int i) {
             const int decimals = i < 15000 ? 8 : 1 + i / 2000 % 8;
             const double scale = std::pow(10.0, decimals);
             const double digits = std::nearbyint(midpoint * scale) + (i % 5) - 2;
             std::snprintf(line, size, "0.00 %0*.*f -%0*.*f\n", decimals + 5, decimals,
                           digits / scale, decimals + 5, decimals, digits / scale);
         }},
        {"exponent forms", 1.0f,
         [](char* line, std::size_t size, double midpoint, int i) {
             const int decimals = i < 12000 ? 8 : 1 + i / 1000 % 18;
             const int exponent = static_cast<int>(std::floor(std::log10(midpoint)));
             const double near = midpoint + ((i % 5) - 2) * std::pow(10.0, exponent - decimals);
             std::snprintf(line, size, "0.00 %.*e %s%.*e\n", decimals, near, i % 2 != 0 ? "-" : "",
                           decimals, near);
         }},
    };
    for (const Form& form : forms) {
        SCOPED_TRACE(form.title);
        std::mt19937_64 random(20261223);
        std::string text;
        char line[128];
        for (int i = 0; i < 30000; ++i) {
            const float below = std::uniform_real_distribution<float>(0.0f, form.largest)(random);
            const double midpoint =
                (static_cast<double>(below) + std::nextafter(below, HUGE_VALF)) / 2;
            form.write(line, sizeof line, midpoint, i);
            text += line;
        }
        ScratchDir dir;
        const std::string name = dir.write("in.txt", text);
        EXPECT_EQ(readAsTheRun(name, FETCH_SIZE), readAsTheRun(name, 1));
    }
}

// What the reader tells about a text read as the run reads it: how its
// fields stand in lines, the channel fields that are no numbers, and the
// lines of every record's channels.
struct Findings {
    std::optional<FieldLayout::Irregularity> irregular;
    bool unfinished = false;
    std::uint32_t nonNumbers = 0;
    FieldLayout::Position firstAt;
    std::string firstShown;
    float firstValue = 0.0f;
    std::vector<std::array<std::uint32_t, 2>> channelLines;
};

Findings findingsOf(const std::string& name, std::size_t fetchSize) {
    TextInput input(fetchSize);
    EXPECT_TRUE(input.open(name));
    FieldReader reader(input);
    Findings found;
    while (!input.atEnd() && found.channelLines.size() < 100000) {
        reader.readChannels();
        found.channelLines.push_back({reader.channelLine(0), reader.channelLine(1)});
    }
    input.close();
    found.irregular = reader.layout().irregularity();
    found.unfinished = reader.layout().unfinished();
    const NonNumbers& words = reader.nonNumbers();
    found.nonNumbers = words.count();
    if (words.count() != 0) {
        found.firstAt = words.firstAt();
        found.firstShown.assign(words.first().shown, words.first().length);
        found.firstValue = words.firstValue();
    }
    return found;
}

// Fetch sizes of 1 to 17 bytes read every field through the input, byte by
// byte, and split the in-place reads at every place; 8192 reads nearly
// every field in place, and lets the memo serve repeated lines.
std::vector<std::size_t> everyFetchSize() {
    std::vector<std::size_t> sizes;
    for (std::size_t size = 1; size <= 17; ++size)
        sizes.push_back(size);
    sizes.push_back(FETCH_SIZE);
    return sizes;
}

struct LayoutCase {
    const char* title;
    std::string text;
    std::optional<FieldLayout::Irregularity> irregular;
    bool unfinished = false;
};

using Irregularity = FieldLayout::Irregularity;

// Lines as the real writers write them, whose lengths change from line to
// line so that no memo serves them, read past the first hundred records
// straight from the classified bytes; now and then a line that must be read
// otherwise: quoted, a D exponent, an integer or a hexadecimal channel, too
// many digits, a word, a short line, a lone CR. Every fetch size must read
// what the byte-by-byte reading reads: the values, where the lines stop
// being regular, the first field that is no number and every channel's line.
TEST(FieldReader, LinesNoMemoServesReadAsFieldByField) {
    const char* const odd[] = {"0,\"0.5\",-0.25\n",
                               "0 1.5D-01 -2.5d+00\n",
                               "0,0,-1\n",
                               "0 0x1.8p-1 -0x1p-2\n",
                               "0,0.1234567890123456789012345,1\n",
                               "0 abc -0.5\n",
                               "0 0.5\n",
                               "0,0.25,0.5\r",
                               "0 &H10 1e5\n"};
    struct Form {
        const char* title;
        const char* format; // time, then both channels
    };
    const Form forms[] = {{"pandas", "%.17g,%.17g,%.17g\n"},
                          {"R", "%.15g %.15g %.15g\n"},
                          {"sox", "   %.8g   %14.11f   %14.11f \r\n"}};
    std::mt19937 random(5);
    std::uniform_real_distribution<double> sample(-1.0, 1.0);
    for (const Form& form : forms) {
        for (const bool withOddLines : {false, true}) {
            std::string text;
            char line[160];
            for (int i = 0; i < 3000; ++i) {
                if (withOddLines && i > 100 && random() % 23 == 0) {
                    text += odd[random() % std::size(odd)];
                    continue;
                }
                const double first = random() % 50 == 0 ? 0.0 : sample(random);
                std::snprintf(line, sizeof line, form.format, i / 44100.0, first, sample(random));
                text += line;
            }
            SCOPED_TRACE(std::string(form.title) + (withOddLines ? ", odd lines" : ""));
            ScratchDir dir;
            const std::string name = dir.write("in.txt", text);
            const std::vector<std::uint32_t> byteByByte = readAsTheRun(name, 1);
            const Findings expected = findingsOf(name, 1);
            for (const std::size_t fetchSize : {std::size_t{7}, std::size_t{300}, FETCH_SIZE}) {
                SCOPED_TRACE("fetch size " + std::to_string(fetchSize));
                EXPECT_EQ(readAsTheRun(name, fetchSize), byteByByte);
                const Findings found = findingsOf(name, fetchSize);
                EXPECT_EQ(found.irregular, expected.irregular);
                EXPECT_EQ(found.unfinished, expected.unfinished);
                EXPECT_EQ(found.nonNumbers, expected.nonNumbers);
                EXPECT_EQ(found.firstAt.line, expected.firstAt.line);
                EXPECT_EQ(found.firstAt.field, expected.firstAt.field);
                EXPECT_EQ(found.firstShown, expected.firstShown);
                EXPECT_EQ(bitsOf(found.firstValue), bitsOf(expected.firstValue));
                EXPECT_EQ(found.channelLines, expected.channelLines);
            }
        }
    }
}

// A text is regular when every line holds as many fields as line 1, and
// that is 1 or a multiple of 3. Lines of a remembered shape, which the memo
// serves, count as any other line.
TEST(FieldReader, TellsWhereTheLinesStopBeingRegular) {
    const std::string three = "0 0.25 -0.5\n";
    const std::string six = "0 0.25 -0.5 0 0.75 0.5\n";
    const std::string single = "0\n0.25\n-0.5\n";
    const LayoutCase cases[] = {
        {"three a line", "0 0.5 -0.5\n0 0.25 0.75\n", std::nullopt},
        {"one a line", "0\n0.5\n-0.5\n0\n0.25\n0.75\n", std::nullopt},
        {"six a line", six + six, std::nullopt},
        {"CR LF and lone CR", "0 0.5 -0.5\r\n0 0.25 0.75\r", std::nullopt},
        {"no final line end", "0 0.5 -0.5\n0 0.25 0.75", std::nullopt},
        {"blanks and commas", "  0 ,0.5,\t-0.5  \n0,\"0 .25\",0.75\n", std::nullopt},
        {"no text", "", std::nullopt},
        {"two a line", "0.5 -0.5\n0.25 0.75\n", Irregularity{1, 2, 0}, true},
        {"four a line", ",t,l,r\n0,0,0.5,-0.5\n", Irregularity{1, 4, 0}, true},
        {"a short line 2", "0 0.5 -0.5\n0 0.5\n0 0.5 -0.5\n", Irregularity{2, 2, 3}, true},
        {"a blank line", "0 0.5 -0.5\n\n0 0.25 0.75\n", Irregularity{2, 1, 3}, true},
        {"a line of blanks", "0 0.5 -0.5\n \t\n0 0.25 0.75\n", Irregularity{2, 1, 3}, true},
        {"trailing commas", "0,0.5,-0.5,\n0,0.25,0.75,\n", Irregularity{1, 4, 0}, true},
        {"a blank line first", "\n0 0.5 -0.5\n", Irregularity{2, 3, 1}, true},
        {"CR CR", "0 0.5 -0.5\r\r0 0.25 0.75\r", Irregularity{2, 1, 3}, true},
        {"a short last line", "0 0.5 -0.5\n0 0.5", Irregularity{2, 2, 3}, true},
        {"one line of four", "1 2 3 4\n1 2 3 4\n1 2 3 4\n", Irregularity{1, 4, 0}},
        {"a cut field", std::string(70, '1') + " 1 2\n", Irregularity{1, 4, 0}, true},
        {"an unfinished single line", "0\n0.5\n", std::nullopt, true},
        // After two hundred lines the memo serves, whose counting must go on
        // line by line.
        {"served lines, then a short one",
         repeatedText(three, 200) + "0 0.5\n" + repeatedText(three, 10), Irregularity{201, 2, 3},
         true},
        {"served half lines, then a short one",
         repeatedText(six, 200) + three + repeatedText(six, 10), Irregularity{201, 3, 6}},
        {"served lines of one field, then two", repeatedText(single, 100) + "0 0.5\n" + single,
         Irregularity{301, 2, 1}, true},
        {"served lines of one field", repeatedText(single, 200), std::nullopt},
        // A remembered line served where it does not begin a line.
        {"a double line among served ones",
         repeatedText(three, 200) + three.substr(0, 11) + " " + three + repeatedText(three, 10),
         Irregularity{201, 6, 3}},
        {"a double line, then a blank one",
         repeatedText(three, 200) + "0 0.25 -0.5 " + three + repeatedText(three, 10) + "\n" +
             repeatedText(three, 10),
         Irregularity{201, 6, 3}, true},
        {"a blank line, then a double one",
         repeatedText(three, 200) + "\n" + repeatedText(three, 10) + "0 0.25 -0.5 " + three +
             repeatedText(three, 10),
         Irregularity{201, 1, 3}, true},
    };
    ScratchDir dir;
    for (const LayoutCase& c : cases) {
        const std::string name = dir.write("in.txt", c.text);
        for (const std::size_t fetchSize : everyFetchSize()) {
            SCOPED_TRACE(std::string(c.title) + ", fetch size " + std::to_string(fetchSize));
            const Findings found = findingsOf(name, fetchSize);
            EXPECT_EQ(found.irregular, c.irregular);
            EXPECT_EQ(found.unfinished, c.unfinished);
        }
    }
}

// Each record's channels stand on the lines the text puts them on, however
// the record was read: field by field, or served by the memo.
TEST(FieldReader, KnowsTheLinesOfEachRecordsChannels) {
    struct LinesCase {
        const char* title;
        std::string text;
        std::vector<std::array<std::uint32_t, 2>> lines;
    };
    const auto linesOf = [](std::size_t records, auto lineOf) {
        std::vector<std::array<std::uint32_t, 2>> lines;
        for (std::uint32_t i = 0; i < records; ++i)
            lines.push_back(lineOf(i));
        return lines;
    };
    const LinesCase cases[] = {
        {"three a line", repeatedText("0 0.25 -0.5\n", 300),
         linesOf(300,
                 [](std::uint32_t i) {
                     return std::array<std::uint32_t, 2>{i + 1, i + 1};
                 })},
        {"one a line", repeatedText("0\n0.25\n-0.5\n", 300),
         linesOf(300,
                 [](std::uint32_t i) {
                     return std::array<std::uint32_t, 2>{3 * i + 2, 3 * i + 3};
                 })},
        {"six a line", repeatedText("0 0.25 -0.5 0 0.75 0.5\n", 150),
         linesOf(300,
                 [](std::uint32_t i) {
                     return std::array<std::uint32_t, 2>{i / 2 + 1, i / 2 + 1};
                 })},
        {"three a line, exponent forms", repeatedText("0.0e+00 2.5e-01 -5.0e-01\n", 300),
         linesOf(300,
                 [](std::uint32_t i) {
                     return std::array<std::uint32_t, 2>{i + 1, i + 1};
                 })},
        {"two, then one", repeatedText("0 0.25\n-0.5\n", 300),
         linesOf(300,
                 [](std::uint32_t i) {
                     return std::array<std::uint32_t, 2>{2 * i + 1, 2 * i + 2};
                 })},
    };
    ScratchDir dir;
    for (const LinesCase& c : cases) {
        const std::string name = dir.write("in.txt", c.text);
        for (const std::size_t fetchSize : everyFetchSize()) {
            SCOPED_TRACE(std::string(c.title) + ", fetch size " + std::to_string(fetchSize));
            EXPECT_EQ(findingsOf(name, fetchSize).channelLines, c.lines);
        }
    }
}

// A channel field is a number when the conversion its text takes reads the
// whole text as one of its forms; blanks before the number count, as the
// conversions pass over them.
TEST(FieldReader, TellsWhichChannelTextsAreNumbersInWhole) {
    const std::pair<std::string, bool> cases[] = {
        {"0.5", true},
        {"-1", true},
        {"+7", true},
        {"1.", true},
        {".5", true},
        {"-.5", true},
        {"1e5", true},
        {"1E-05", true},
        {"2.5D1", true},
        {"1d3", true},
        {"&H1F", true},
        {"&h1f", true},
        {"&O17", true},
        {"&17", true},
        {"&B101", true},
        {"&HFFFFFFFFFFFFFFFFFF", true},
        {"0x1D", true},
        {"0x1.8p1", true},
        {"0X.8", true},
        {"0x0.0p+0", true},
        {"0x1.", true},
        {"\" 0.5\"", true},
        {"\"\t-0.25\"", true},
        {"\" &H10\"", true},
        {"1234567890123456789", true},
        {"12345678901", true},
        {std::string(67, '7'), true},
        {"1e999", true},
        {"-0", true},
        {"00012", true},
        {"nan(e)", true},
        {"time", false},
        {"12abc", false},
        {"inf", false},
        {"infinity", false},
        {"nan", false},
        {"Infinite", false},
        {"nan.", false},
        {"1e", false},
        {"1e+", false},
        {"1.5.3", false},
        {"0;5", false},
        {".", false},
        {"-", false},
        {"&", false},
        {"&H", false},
        {"&9", false},
        {"&HG", false},
        {"0x", false},
        {"0x.", false},
        {"0x1F", false},
        // Without a point, an E or a D the integer form reads it: 0, up to the x.
        {"0x0p5", false},
        {"0x1.8p", false},
        {"\"1,5\"", false},
        {"\"ab\"cd", false},
        {"12\"3", false},
        {"\" \"", false},
        {"\"0.5 \"", false},
        {"\"\"", false},
    };
    ScratchDir dir;
    for (const auto& [text, whole] : cases) {
        const std::string name = dir.write("in.txt", "9 " + text + " 0.5\n");
        for (const std::size_t fetchSize : everyFetchSize()) {
            SCOPED_TRACE(text + ", fetch size " + std::to_string(fetchSize));
            const Findings found = findingsOf(name, fetchSize);
            ASSERT_EQ(found.nonNumbers, whole ? 0u : 1u);
            if (!whole) {
                EXPECT_EQ(found.firstAt.line, 1u);
                EXPECT_EQ(found.firstAt.field, 2u);
            }
        }
    }
}

// The first channel field that is no number is kept with its place, its
// bytes as the input has them and the value it reads as; the rest are
// counted. A field that the data no longer holds is not one of them.
TEST(FieldReader, KeepsTheFirstChannelFieldThatIsNoNumber) {
    struct WordCase {
        const char* title;
        std::string text;
        std::uint32_t count;
        FieldLayout::Position at;
        std::string shown;
        float value;
    };
    const WordCase cases[] = {
        {"a header", "time,left,right\n0,0.5,-1\n", 2, {1, 2}, "left", 0.0f},
        {"a readable beginning", "9 12abc 0.5\n", 1, {1, 2}, "12abc", 12.0f},
        {"the second channel", "9 0.5 x\n", 1, {1, 3}, "x", 0.0f},
        {"D stays D", "9 0.5 id\n", 1, {1, 3}, "id", 0.0f},
        // The second channel reaches past the bytes at hand at many fetch
        // sizes, after the first was read in place.
        {"D stays D before a long channel", "9 id 0.1234567890123\n", 1, {1, 2}, "id", 0.0f},
        {"quotes are dropped", "9 \"ab\"cd 0.5\n", 1, {1, 2}, "abcd", 0.0f},
        {"an empty field", "9,,0.5\n", 1, {1, 2}, "", 0.0f},
        {"six a line", "9 0.5 0.5 9 y 0.5\n", 1, {1, 5}, "y", 0.0f},
        {"one a line", "9\n0.5\nz\n", 1, {3, 1}, "z", 0.0f},
        {"after served lines",
         repeatedText("0 0.25 -0.5\n", 200) + "0 w 0.5\n",
         1,
         {201, 2},
         "w",
         0.0f},
        {"missing fields are not counted", "9 a", 1, {1, 2}, "a", 0.0f},
        {"every field", "9 a b\n9 c d\n", 4, {1, 2}, "a", 0.0f},
    };
    ScratchDir dir;
    for (const WordCase& c : cases) {
        const std::string name = dir.write("in.txt", c.text);
        for (const std::size_t fetchSize : everyFetchSize()) {
            SCOPED_TRACE(std::string(c.title) + ", fetch size " + std::to_string(fetchSize));
            const Findings found = findingsOf(name, fetchSize);
            EXPECT_EQ(found.nonNumbers, c.count);
            EXPECT_EQ(found.firstAt.line, c.at.line);
            EXPECT_EQ(found.firstAt.field, c.at.field);
            EXPECT_EQ(found.firstShown, c.shown);
            EXPECT_EQ(found.firstValue, c.value);
        }
    }
}

} // namespace
