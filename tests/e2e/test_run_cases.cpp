// Runs that succeed: the report, the names, the records the input text
// yields and the frames they give, each checked byte for byte.
#include "case_files.h"
#include "program_under_test.h"
#include "record_cases.h"
#include "scratch_dir.h"

#include <gtest/gtest.h>

namespace {

// One run and everything it must leave behind. Cases fill it by position, and the last two members
// have defaults, so a case that lists warnings must spell out nativeOnly first, even when it is
// false.
struct RunCase {
    const char* title;
    std::vector<std::string> arguments;
    // Names here are relative to the scratch directory and written with "/", so they can differ
    // from the argument: the argument "sub\take.txt" is laid as "sub/take.txt".
    std::vector<FileBytes> before; // laid in the directory before the run
    // Names the input as the joined and trimmed arguments give it, not as it was laid:
    // "./take.txt" stays so in the report although the file is take.txt.
    std::string report;            // all of standard output
    // An input left out of this list must still exist after the run, but its bytes are compared
    // only if it is listed, as TypicalFile does.
    std::vector<FileBytes> after;  // exact bytes afterwards; no other file may appear
    bool nativeOnly = false;
    // Each without the "sampleconv: warning: " that begins its line.
    std::vector<std::string> warnings = {};
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of RunCase.
// A failure then shows the title instead of a dump of the struct.
void PrintTo(const RunCase& runCase, std::ostream* out) {
    *out << runCase.title;
}

// Holds no state: it only ties the one test body to both tables below, NamesAndReport and Records.
class Run : public ::testing::TestWithParam<RunCase> {};

TEST_P(Run, GivesTheReportAndTheFiles) {
    const RunCase& expected = GetParam();
    if (expected.nativeOnly) SKIP_UNLESS_NATIVE();
    ScratchDir dir;
    layFiles(dir.path(), expected.before);

    const ChildResult run = runSampleconv(dir.path(), expected.arguments);
    expectSuccess(run, warningLines(expected.warnings));
    EXPECT_EQ(run.out, expected.report);

    // The union of both lists. Being a set, it holds a name once when the input is its own output,
    // as with take.dat in both lists.
    std::set<std::string> names;
    for (const FileBytes& file : expected.before)
        names.insert(file.name);
    for (const FileBytes& file : expected.after) {
        names.insert(file.name);
        // An expectation, not an assertion, so one wrong file does not hide the others or the
        // check of the names.
        EXPECT_EQ(readFile(dir.path() / file.name), file.bytes) << file.name;
    }
    // Equality works both ways: a stray file fails the case, and so does an input that has
    // vanished.
    EXPECT_EQ(filesIn(dir.path()), names);
}

// The output name is the joined name up to its first full stop, wherever that lies, plus ".dat":
// "dir.d/take.txt" gives "dir.dat", outside the directory. Joining "mid " and " tail.txt  " leaves
// three spaces between the words, one from each argument and one from the join, while the outer
// ones go. The expected samples agree with scaling by 32767 and rounding to the nearest integer:
// 0.25 gives 8191.75, so 8192, and 0.75 gives 24575.25, so 24575.
INSTANTIATE_TEST_SUITE_P(
    NamesAndReport, Run,
    ::testing::Values(RunCase{"TypicalFile",
                              {"take.txt"},
                              {{"take.txt", TYPICAL_RECORD}},
                              report("take.txt", 1),
                              {{"take.txt", TYPICAL_RECORD}, {"take.dat", TYPICAL_FRAME}}},
                      RunCase{"ArgumentsJoinWithOneSpace",
                              {"my", "take.txt"},
                              {{"my take.txt", "0 0.5 -1\n"}},
                              report("my take.txt", 1),
                              {{"my take.dat", TYPICAL_FRAME}}},
                      RunCase{"SpacesAreTrimmedOnlyAtBothEnds",
                              {"  lead", "mid ", " tail.txt  "},
                              {{"lead mid   tail.txt", "0 0.5 -1\n"}},
                              report("lead mid   tail.txt", 1),
                              {{"lead mid   tail.dat", TYPICAL_FRAME}}},
                      RunCase{"AnEmptyArgumentKeepsItsSpace",
                              {"a", "", "b.txt"},
                              {{"a  b.txt", "0 0.5 -1\n"}},
                              report("a  b.txt", 1),
                              {{"a  b.dat", TYPICAL_FRAME}}},
                      RunCase{"ATabStaysInTheName",
                              {"\ttab.txt"},
                              {{"\ttab.txt", "0 0.5 -1\n"}},
                              report("\ttab.txt", 1),
                              {{"\ttab.dat", TYPICAL_FRAME}},
                              true},
                      RunCase{"TheNameIsCutAtTheFirstFullStop",
                              {"take.v2.txt"},
                              {{"take.v2.txt", "0 0.5 -1\n"}},
                              report("take.v2.txt", 1),
                              {{"take.dat", TYPICAL_FRAME}}},
                      RunCase{"AFullStopInTheDirectoryCutsThePath",
                              {"dir.d/take.txt"},
                              {{"dir.d/take.txt", "0 0.5 -1\n"}},
                              report("dir.d/take.txt", 1),
                              {{"dir.dat", TYPICAL_FRAME}},
                              false,
                              {"the name was cut at the \".\" in \"dir.d/\", so the frames went "
                               "to dir.dat"}},
                      RunCase{"ALeadingFullStopGivesDotDat",
                              {"./take.txt"},
                              {{"take.txt", "0 0.5 -1\n"}},
                              report("./take.txt", 1),
                              {{".dat", TYPICAL_FRAME}},
                              false,
                              {"the name was cut at the \".\" in \"./\", so the frames went to "
                               ".dat"}},
                      RunCase{"ANameWithoutFullStopGetsTheSuffix",
                              {"take"},
                              {{"take", "0 0.5 -1\n"}},
                              report("take", 1),
                              {{"take.dat", TYPICAL_FRAME}}},
                      RunCase{"SlashSeparatesDirectories",
                              {"sub/take.txt"},
                              {{"sub/take.txt", "0 0.5 -1\n"}},
                              report("sub/take.txt", 1),
                              {{"sub/take.dat", TYPICAL_FRAME}}},
                      RunCase{"BackslashSeparatesDirectoriesToo",
                              {"sub\\take.txt"},
                              {{"sub/take.txt", "0 0.5 -1\n"}},
                              report("sub\\take.txt", 1),
                              {{"sub/take.dat", TYPICAL_FRAME}},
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

// The shared table of texts and the frames of their records, each run as
// take.txt.
std::vector<RunCase> recordRuns() {
    std::vector<RunCase> runs;
    for (const RecordCase& c : recordCases()) {
        // Stays empty for a case without frames, which then expects an empty take.dat, not a
        // missing one.
        std::string dat;
        // Encoding frames one by one and joining them is right because the output is nothing but
        // frames of 4 bytes each, with no header or count: three frames make 12 bytes.
        for (const std::array<int, 2>& frame : c.frames)
            dat += frames({frame});
        // The count in the report is the number of expected frames, so text that yields no frame
        // must not be counted. The input is not listed among the files afterwards, so only its
        // presence is checked.
        runs.push_back(RunCase{c.title,
                               {"take.txt"},
                               {{"take.txt", c.text}},
                               report("take.txt", static_cast<long long>(c.frames.size())),
                               {{"take.dat", dat}},
                               false,
                               c.warnings});
    }
    return runs;
}

// Titles become test names, so each one in the shared table must be unique there and made of
// letters, digits and underscores. The Records prefix keeps them apart from equal titles in
// NamesAndReport.
INSTANTIATE_TEST_SUITE_P(Records, Run, ::testing::ValuesIn(recordRuns()),
                         [](const auto& info) { return std::string(info.param.title); });

} // namespace
