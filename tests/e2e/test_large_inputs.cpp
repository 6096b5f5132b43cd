// Inputs of hundreds of megabytes: the run must end in reasonable time with
// exactly the records the field rules give.
#include "case_files.h"
#include "program_under_test.h"
#include "scratch_dir.h"

#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>

namespace {

constexpr std::size_t MEGABYTE = std::size_t{1024} * 1024;
constexpr std::size_t FIELD_BYTES = 67; // a longer field is cut into pieces of this size
const std::chrono::milliseconds LARGE_TIMEOUT{120000};

// Writes `size` bytes made of `pattern` repeated (size a multiple of it).
void writeRepeated(const std::filesystem::path& file, std::string_view pattern, std::size_t size) {
    std::string chunk;
    while (chunk.size() < MEGABYTE)
        chunk += pattern;
    std::ofstream out(file, std::ios::binary);
    for (std::size_t left = size; left > 0;) {
        const std::size_t piece = std::min(left, chunk.size() - chunk.size() % pattern.size());
        // cppcheck takes piece for 0, but left > 0 and chunk holds whole patterns.
        // cppcheck-suppress invalidFunctionArg
        out.write(chunk.data(), static_cast<std::streamsize>(piece));
        left -= piece;
    }
}

// A count as the warnings write it, with a comma between groups of three
// digits: built from the right by whole groups, where the warnings' own
// code goes from the left digit by digit. (An insert into the string draws
// a false -Wrestrict from GCC 12 in 32-bit builds.)
std::string groupedForTest(std::size_t count) {
    const std::string digits = std::to_string(count);
    std::string grouped;
    std::size_t end = digits.size();
    for (; end > 3; end -= 3)
        grouped = "," + digits.substr(end - 3, 3) + grouped;
    return digits.substr(0, end) + grouped;
}

ChildResult runLarge(const ScratchDir& dir) {
    RunOptions options;
    options.timeout = LARGE_TIMEOUT;
    return runSampleconv(dir.path(), {"take.txt"}, options);
}

void expectSuccess(const ChildResult& run, long long records,
                   const std::vector<std::string>& warnings) {
    expectSuccess(run, warningLines(warnings));
    EXPECT_EQ(run.out, report("take.txt", records));
}

const std::string UNFINISHED = "the last record is unfinished; its missing fields read as 0";

TEST(LargeInput, OnlyBlanksGiveOneRecord) {
    // Leading blanks are dropped until the data ends: one record of three
    // empty fields.
    ScratchDir dir;
    writeRepeated(dir.path() / "take.txt", " \t", 200 * MEGABYTE);
    expectSuccess(runLarge(dir), 1, {UNFINISHED});
    EXPECT_EQ(readFile(dir.path() / "take.dat"), frames({{0, 0}}));
}

TEST(LargeInput, OnlyLineEndsGiveOneEmptyFieldEach) {
    ScratchDir dir;
    const std::size_t lineEnds = 100 * MEGABYTE;
    writeRepeated(dir.path() / "take.txt", "\r\n", 2 * lineEnds);
    const std::size_t records = (lineEnds + 2) / 3;
    // Every line holds one empty field: the lines are regular, but each
    // channel field is empty. The last record has only its leading field.
    ASSERT_EQ(lineEnds % 3, 1u) << "the expectation below assumes this";
    const std::size_t channelFields = 2 * (records - 1);
    expectSuccess(runLarge(dir), static_cast<long long>(records),
                  {UNFINISHED, "line 2, field 1: \"\" is not a number and reads as 0; " +
                                   groupedForTest(channelFields - 1) +
                                   " more channel fields are not numbers either"});

    const std::string dat = readFile(dir.path() / "take.dat");
    EXPECT_EQ(dat.size(), 4 * records);
    EXPECT_TRUE(std::all_of(dat.begin(), dat.end(), [](char byte) { return byte == 0; }));
}

TEST(LargeInput, OneHugeFieldIsCutInto67BytePieces) {
    // Every piece of 67 ones reads as about 1.1e66, beyond single precision:
    // the sample for infinity. The data ends inside the last record, after
    // its first channel, so its second channel is an empty field.
    ScratchDir dir;
    constexpr std::size_t size = 100 * MEGABYTE;
    writeRepeated(dir.path() / "take.txt", "1", size);
    constexpr std::size_t pieces = (size + FIELD_BYTES - 1) / FIELD_BYTES;
    static_assert(pieces % 3 == 2, "the expectation below assumes this");
    const std::size_t records = (pieces + 2) / 3;
    // All pieces lie on the one line, and each channel is out of range.
    expectSuccess(runLarge(dir), static_cast<long long>(records),
                  {"line 1 holds " + groupedForTest(pieces) +
                       " fields, which is neither 1 nor a multiple of 3; records run on across "
                       "lines, so the samples from there on are shifted",
                   UNFINISHED,
                   groupedForTest(2 * records - 1) +
                       " channel values were outside -1..1 (or not finite) and became -32768; "
                       "the first on line 1"});

    std::string expected;
    for (std::size_t i = 1; i < records; ++i)
        expected += frames({{-32768, -32768}});
    expected += frames({{-32768, 0}});
    EXPECT_TRUE(readFile(dir.path() / "take.dat") == expected) << "frames differ";
}

} // namespace
