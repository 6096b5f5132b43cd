// Runs that succeed: the report, the names, the records the input text
// yields and the frames they give, each checked byte for byte.
#include "case_files.h"
#include "program_under_test.h"
#include "scratch_dir.h"

#include <gtest/gtest.h>

namespace {

struct RunCase {
    const char* title;
    std::vector<std::string> arguments;
    std::vector<FileBytes> before; // laid in the directory before the run
    std::string report;            // all of standard output
    std::vector<FileBytes> after;  // exact bytes afterwards; no other file may appear
    bool nativeOnly = false;
};

void PrintTo(const RunCase& runCase, std::ostream* out) {
    *out << runCase.title;
}

class Run : public ::testing::TestWithParam<RunCase> {};

TEST_P(Run, GivesTheReportAndTheFiles) {
    const RunCase& expected = GetParam();
    if (expected.nativeOnly) SKIP_UNLESS_NATIVE();
    ScratchDir dir;
    layFiles(dir.path(), expected.before);

    const ChildResult run = runSampleconv(dir.path(), expected.arguments);
    ASSERT_EQ(run.startFailure, "");
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.out, expected.report);
    EXPECT_EQ(run.err, "");

    std::set<std::string> names;
    for (const FileBytes& file : expected.before)
        names.insert(file.name);
    for (const FileBytes& file : expected.after) {
        names.insert(file.name);
        EXPECT_EQ(readFile(dir.path() / file.name), file.bytes) << file.name;
    }
    EXPECT_EQ(filesIn(dir.path()), names);
}

// 0.5 and -1 as in the typical take.txt.
const std::string TYPICAL = frames({{16384, -32767}});

INSTANTIATE_TEST_SUITE_P(
    NamesAndReport, Run,
    ::testing::Values(RunCase{"TypicalFile",
                              {"take.txt"},
                              {{"take.txt", "0 0.5 -1\r\n"}},
                              report("take.txt", 1),
                              {{"take.txt", "0 0.5 -1\r\n"},
                               {"take.dat", std::string("\x00\x40\x01\x80", 4)}}},
                      RunCase{"ArgumentsJoinWithOneSpace",
                              {"my", "take.txt"},
                              {{"my take.txt", "0 0.5 -1\n"}},
                              report("my take.txt", 1),
                              {{"my take.dat", TYPICAL}}},
                      RunCase{"SpacesAreTrimmedOnlyAtBothEnds",
                              {"  lead", "mid ", " tail.txt  "},
                              {{"lead mid   tail.txt", "0 0.5 -1\n"}},
                              report("lead mid   tail.txt", 1),
                              {{"lead mid   tail.dat", TYPICAL}}},
                      RunCase{"AnEmptyArgumentKeepsItsSpace",
                              {"a", "", "b.txt"},
                              {{"a  b.txt", "0 0.5 -1\n"}},
                              report("a  b.txt", 1),
                              {{"a  b.dat", TYPICAL}}},
                      RunCase{"ATabStaysInTheName",
                              {"\ttab.txt"},
                              {{"\ttab.txt", "0 0.5 -1\n"}},
                              report("\ttab.txt", 1),
                              {{"\ttab.dat", TYPICAL}},
                              true},
                      RunCase{"TheNameIsCutAtTheFirstFullStop",
                              {"take.v2.txt"},
                              {{"take.v2.txt", "0 0.5 -1\n"}},
                              report("take.v2.txt", 1),
                              {{"take.dat", TYPICAL}}},
                      RunCase{"AFullStopInTheDirectoryCutsThePath",
                              {"dir.d/take.txt"},
                              {{"dir.d/take.txt", "0 0.5 -1\n"}},
                              report("dir.d/take.txt", 1),
                              {{"dir.dat", TYPICAL}}},
                      RunCase{"ALeadingFullStopGivesDotDat",
                              {"./take.txt"},
                              {{"take.txt", "0 0.5 -1\n"}},
                              report("./take.txt", 1),
                              {{".dat", TYPICAL}}},
                      RunCase{"ANameWithoutFullStopGetsTheSuffix",
                              {"take"},
                              {{"take", "0 0.5 -1\n"}},
                              report("take", 1),
                              {{"take.dat", TYPICAL}}},
                      RunCase{"SlashSeparatesDirectories",
                              {"sub/take.txt"},
                              {{"sub/take.txt", "0 0.5 -1\n"}},
                              report("sub/take.txt", 1),
                              {{"sub/take.dat", TYPICAL}}},
                      RunCase{"BackslashSeparatesDirectoriesToo",
                              {"sub\\take.txt"},
                              {{"sub/take.txt", "0 0.5 -1\n"}},
                              report("sub\\take.txt", 1),
                              {{"sub/take.dat", TYPICAL}},
                              true},
                      RunCase{"AnInputNamedLikeItsOutputIsReadThenReplaced",
                              {"take.dat"},
                              {{"take.dat", "0 0.5 -1\r\n0 0.25 0.75\r\n"}},
                              report("take.dat", 2),
                              {{"take.dat", frames({{16384, -32767}, {8192, 24575}})}}},
                      RunCase{"AnEmptyInputGivesAnEmptyOutput",
                              {"take.txt"},
                              {{"take.txt", ""}},
                              report("take.txt", 0),
                              {{"take.dat", ""}}}),
    [](const auto& info) { return std::string(info.param.title); });

RunCase records(const char* title, std::string text, std::string dat, long long count) {
    return RunCase{title,
                   {"take.txt"},
                   {{"take.txt", std::move(text)}},
                   report("take.txt", count),
                   {{"take.dat", std::move(dat)}}};
}

// A 0x1A that opens the second fetch of 8192 bytes.
std::string ctrlZStartingAFetch() {
    std::string text = std::string(8, ' ');
    while (text.size() < 8192)
        text += "9 0.5 -0.5\r\n";
    return text + "\x1a" + "9 0.25 0.75\r\n";
}

std::string repeatedFrame(std::array<int, 2> frame, std::size_t count) {
    std::string bytes;
    for (std::size_t i = 0; i < count; ++i)
        bytes += frames({frame});
    return bytes;
}

// The leading number is 9 where it does not matter; 0.5, -0.5, 0.25 and 0.75
// give 16384, -16384, 8192 and 24575.
INSTANTIATE_TEST_SUITE_P(
    Records, Run,
    ::testing::Values(
        records("RecordsAreThreeFieldsRegardlessOfLines", "9 0.5 -0.5\n9,0.25,0.75\n",
                frames({{16384, -16384}, {8192, 24575}}), 2),
        records("BlanksAroundCommas", "9 , 0.5 ,-0.5\n", frames({{16384, -16384}}), 1),
        records("DoubledCommaGivesAnEmptyField", "9,,0.5\n", frames({{0, 16384}}), 1),
        records("AFourthFieldStartsARecord", "9 0.5 -0.5 0.25\n", frames({{16384, -16384}, {0, 0}}),
                2),
        records("ARecordSpansLines", "9 0.5\n-0.5\n", frames({{16384, -16384}}), 1),
        records("ATrailingCommaShiftsTheFields", "9,0.5,-0.5,\n0.25,0.75,1\n",
                frames({{16384, -16384}, {8192, 24575}, {0, 0}}), 3),
        records("ABlankLineAtTheEndIsARecord", "9 0.5 -0.5\n\n", frames({{16384, -16384}, {0, 0}}),
                2),
        records("SpacesAfterTheLastLineEndAreARecord", "9 0.5 -0.5\n  ",
                frames({{16384, -16384}, {0, 0}}), 2),
        records("NoFinalLineEnd", "9 0.5", frames({{16384, 0}}), 1),
        records("CrAloneEndsALine", "9 0.5 -0.5\r9 0.25 0.75\r",
                frames({{16384, -16384}, {8192, 24575}}), 2),
        records("CrCrGivesAnEmptyField", "9 0.5 -0.5\r\r0.25 0.75 9",
                frames({{16384, -16384}, {8192, 24575}, {0, 0}}), 3),
        records("ALineEndClosesAnOpenQuote", "\"9\n0.5 -0.5\n", frames({{16384, -16384}}), 1),
        records("ABlankSplitsASignFromItsDigits", "- 0.5 -0.5\n", frames({{16384, -16384}}), 1),
        records("CtrlZEndsTheData",
                "9 0.5 -0.5\r\n\x1a"
                "9 0.25 0.75\r\n",
                frames({{16384, -16384}}), 1),
        records("CtrlZRightAfterAField", "9 0.5 -0.5\x1a", frames({{16384, -16384}}), 1),
        records("CtrlZAloneGivesNoRecord", "\x1a", "", 0),
        records("CtrlZOpeningALaterFetchAddsNoRecord", ctrlZStartingAFetch(),
                repeatedFrame({16384, -16384}, 682), 682),
        records("AFieldIsCutAfter67Bytes", std::string(67, '0') + "0.5 -0.5\n",
                frames({{16384, -16384}}), 1),
        records("NumberForms", "0 5D-1 0x.8\n0 \"-0.25\" 1e0\n",
                frames({{16384, 16384}, {-8192, 32767}}), 2),
        records("ChannelRangeEnds",
                "0 1 -1\n"
                "0 1.0000152587890625 -1.0000152587890625\n"
                "0 1.00001537799835205078125 -1.00001537799835205078125\n"
                "0 0.50006103515625 0.9999847412109375\n"
                "0 0.1 -0.1\n"
                "0 Infinite -1e999\n"
                "0 nan. 1e39\n"
                "0 1.5 -2\n"
                "0 -0.0 1e-45\n",
                frames({{32767, -32767},
                        {32767, -32767},
                        {-32768, -32768},
                        {16385, 32767},
                        {3277, -3277},
                        {-32768, -32768},
                        {-32768, -32768},
                        {-32768, -32768},
                        {0, 0}}),
                9)),
    [](const auto& info) { return std::string(info.param.title); });

} // namespace
