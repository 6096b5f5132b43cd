// The output is replaced, never emptied: whatever stops a write, the output
// name holds the old file or the new one, whole, and an input that is its
// own output is never lost.
#include "case_files.h"
#include "program_under_test.h"
#include "scratch_dir.h"
#include "unprivileged.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <gtest/gtest.h>
#include <iostream>
#include <optional>
#include <random>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string repeated(const std::string& piece, int times) {
    std::string whole;
    for (int i = 0; i < times; ++i)
        whole += piece;
    return whole;
}

// Frames of some kilobytes, written in one piece, which a limit can stop
// part-way.
constexpr int RECORDS = 2000;
const std::string TEXT = repeated(TYPICAL_RECORD, RECORDS);
const std::string FRAMES = repeated(TYPICAL_FRAME, RECORDS);
const std::string OLD = "old frames";
constexpr std::size_t PART_WAY = 1000;

// The bytes of `file` against those expected, told briefly: the files are
// kilobytes long.
::testing::AssertionResult holds(const fs::path& file, const std::string& expected) {
    if (!fs::exists(file)) return ::testing::AssertionFailure() << file << " does not exist";
    const std::string actual = readFile(file);
    if (actual == expected) return ::testing::AssertionSuccess();
    const auto differ =
        std::mismatch(actual.begin(), actual.end(), expected.begin(), expected.end());
    return ::testing::AssertionFailure()
           << file << " holds " << actual.size() << " bytes instead of " << expected.size()
           << ", differing from byte " << (differ.first - actual.begin()) << " on";
}

// What lies under the output name before the run.
enum class Before { noOutput, anOldOutput, inputIsOutput };
constexpr std::array<Before, 3> EVERY_BEFORE = {Before::noOutput, Before::anOldOutput,
                                                Before::inputIsOutput};

const char* titleOf(Before before) {
    switch (before) {
    case Before::noOutput:
        return "no output yet";
    case Before::anOldOutput:
        return "an old output";
    case Before::inputIsOutput:
        return "the input is its own output";
    }
    return "";
}

// What the output file holds after the run.
enum class Left {
    asBefore,   // the old bytes, or no file where there was none
    newFrames,  // the whole new output
    firstBytes, // the first PART_WAY bytes of it: written in place and cut
};

struct Outcome {
    int status;
    std::string err; // the whole of standard error
    Left left;
};

const Outcome SUCCESS{0, "", Left::newFrames};
const Outcome KEPT{
    1, "sampleconv: cannot write take.dat: File too large; take.dat was kept as it was\n",
    Left::asBefore};
const Outcome NOT_WRITTEN{
    1, "sampleconv: cannot write take.dat: File too large; take.dat was not written\n",
    Left::asBefore};
const Outcome REFUSED{1, "sampleconv: cannot create take.dat: Permission denied\n", Left::asBefore};
const Outcome CUT_IN_PLACE{1, "sampleconv: cannot write take.dat: File too large\n",
                           Left::firstBytes};

struct WriteCase {
    const char* title;
    std::optional<std::size_t> fileSizeLimit;
    bool readOnlyOutput = false;
    bool readOnlyDirectory = false;
    // take.dat is a link to frames/take.dat, which is the file written.
    bool throughLink = false;
    // By Before; none where the case cannot arise.
    std::array<std::optional<Outcome>, 3> outcomes;
};

void PrintTo(const WriteCase& writeCase, std::ostream* out) {
    *out << writeCase.title;
}

class WritingTheOutput : public ::testing::TestWithParam<WriteCase> {};

TEST_P(WritingTheOutput, LeavesTheOldFileOrTheWholeNewOne) {
    SKIP_UNLESS_NATIVE();
    const WriteCase& writeCase = GetParam();
    const bool permissions = writeCase.readOnlyOutput || writeCase.readOnlyDirectory;
    for (const Before before : EVERY_BEFORE) {
        const std::optional<Outcome>& outcome = writeCase.outcomes[static_cast<int>(before)];
        if (!outcome) continue;
        SCOPED_TRACE(titleOf(before));
        ScratchDir dir;
        ScratchDir bin;
        const std::string output = writeCase.throughLink ? "frames/take.dat" : "take.dat";
        const std::string input = before == Before::inputIsOutput ? "take.dat" : "take.txt";
        fs::create_directory(dir.path() / "frames");
        if (writeCase.throughLink) fs::create_symlink("frames/take.dat", dir.path() / "take.dat");
        if (before != Before::inputIsOutput) layFiles(dir.path(), {{"take.txt", TEXT}});
        std::optional<std::string> old;
        if (before == Before::anOldOutput) old = OLD;
        if (before == Before::inputIsOutput) old = TEXT;
        if (old) layFiles(dir.path(), {{output, *old}});
        if (permissions) handOver(dir);
        // An unusual mode, which the new file must take over.
        const auto mode =
            writeCase.readOnlyOutput
                ? fs::perms::owner_read | fs::perms::group_read
                : fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
        if (old) fs::permissions(dir.path() / output, mode);
        std::set<std::string> expectedFiles = filesIn(dir.path());
        if (outcome->left != Left::asBefore) expectedFiles.insert(output);
        if (writeCase.readOnlyDirectory) {
            fs::permissions(dir.path(), fs::perms::owner_write, fs::perm_options::remove);
            fs::permissions(dir.path() / "frames", fs::perms::owner_write,
                            fs::perm_options::remove);
        }

        RunOptions options;
        options.fileSizeLimit = writeCase.fileSizeLimit;
        const ChildResult run = permissions ? runUnprivileged(dir, bin, {input}, options)
                                            : runSampleconv(dir.path(), {input}, options);
        fs::permissions(dir.path(), fs::perms::owner_write, fs::perm_options::add);
        fs::permissions(dir.path() / "frames", fs::perms::owner_write, fs::perm_options::add);
        SKIP_IF_NOT_STARTED(run);
        ASSERT_FALSE(run.timedOut);
        EXPECT_EQ(run.signal, 0) << "killed by signal " << run.signal;
        EXPECT_EQ(run.exitStatus, outcome->status);
        EXPECT_EQ(run.out, report(input, RECORDS));
        EXPECT_EQ(run.err, outcome->err);

        const fs::path file = dir.path() / output;
        switch (outcome->left) {
        case Left::asBefore:
            if (old) {
                EXPECT_TRUE(holds(file, *old));
            } else {
                EXPECT_FALSE(fs::exists(file));
            }
            break;
        case Left::newFrames:
            EXPECT_TRUE(holds(file, FRAMES));
            break;
        case Left::firstBytes:
            EXPECT_TRUE(holds(file, FRAMES.substr(0, PART_WAY)));
            break;
        }
        if (old) {
            EXPECT_EQ(fs::status(file).permissions(), mode);
        }
        // No new file is left behind, hidden or not.
        EXPECT_EQ(filesIn(dir.path()), expectedFiles);
        if (writeCase.throughLink) {
            EXPECT_TRUE(fs::is_symlink(dir.path() / "take.dat"));
            EXPECT_EQ(fs::read_symlink(dir.path() / "take.dat"), "frames/take.dat");
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Failures, WritingTheOutput,
    ::testing::Values(
        WriteCase{"NothingFails", std::nullopt, false, false, false, {SUCCESS, SUCCESS, SUCCESS}},
        WriteCase{
            "AFileSizeLimitStopsTheFirstWrite", 0, false, false, false, {NOT_WRITTEN, KEPT, KEPT}},
        WriteCase{"AFileSizeLimitStopsTheWritePartWay",
                  PART_WAY,
                  false,
                  false,
                  false,
                  {NOT_WRITTEN, KEPT, KEPT}},
        // A rename would replace it; the run must refuse it first.
        WriteCase{"AReadOnlyOldOutput",
                  std::nullopt,
                  true,
                  false,
                  false,
                  {std::nullopt, REFUSED, REFUSED}},
        // No new file can be made beside the output: it is written in place.
        WriteCase{"AReadOnlyDirectoryWithAWritableOldOutput",
                  std::nullopt,
                  false,
                  true,
                  false,
                  {REFUSED, SUCCESS, SUCCESS}},
        WriteCase{"AReadOnlyDirectoryAndAFileSizeLimit",
                  PART_WAY,
                  false,
                  true,
                  false,
                  {REFUSED, CUT_IN_PLACE, CUT_IN_PLACE}},
        WriteCase{"AnOutputThatIsASymbolicLink",
                  std::nullopt,
                  false,
                  false,
                  true,
                  {SUCCESS, SUCCESS, SUCCESS}},
        WriteCase{"ASymbolicLinkAndAFileSizeLimit",
                  PART_WAY,
                  false,
                  false,
                  true,
                  {NOT_WRITTEN, KEPT, KEPT}}),
    [](const auto& info) { return std::string(info.param.title); });

// In a sticky directory (as /tmp is) only the owner of a file or of the
// directory may rename over it; another user's output that we may write is
// written in place, as it always was, instead of failing the run.
TEST(ReplacingTheOutput, WritesAnotherUsersOutputInAStickyDirectoryInPlace) {
    SKIP_UNLESS_NATIVE();
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to lay another user's file";
    ScratchDir dir;
    ScratchDir bin;
    layFiles(dir.path(), {{"take.txt", TEXT}, {"take.dat", OLD}});
    const auto everyone = fs::perms::all;
    fs::permissions(dir.path(), everyone | fs::perms::sticky_bit);
    fs::permissions(dir.path() / "take.dat", everyone & ~fs::perms::owner_exec &
                                                 ~fs::perms::group_exec & ~fs::perms::others_exec);
    const std::set<std::string> expectedFiles = filesIn(dir.path());

    const ChildResult run = runUnprivileged(dir, bin, {"take.txt"});
    SKIP_IF_NOT_STARTED(run);
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(holds(dir.path() / "take.dat", FRAMES));
    EXPECT_EQ(filesIn(dir.path()), expectedFiles);
}

// The output is a new file: it takes the old one's mode, owner and group,
// while a hard link to the old file keeps the old bytes.
TEST(ReplacingTheOutput, MakesANewFileWithTheOldOnesOwnerAndMode) {
    SKIP_UNLESS_NATIVE();
    ScratchDir dir;
    layFiles(dir.path(), {{"take.txt", TEXT}, {"take.dat", OLD}});
    const fs::path output = dir.path() / "take.dat";
    fs::permissions(output, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                fs::perms::others_write);
    // Root may give the new file to another user; anyone else keeps their own.
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(output.c_str(), NOBODY, NOBODY), 0);
    }
    fs::create_hard_link(output, dir.path() / "copy.dat");
    struct stat oldInfo {};
    ASSERT_EQ(::stat(output.c_str(), &oldInfo), 0);

    const ChildResult run = runSampleconv(dir.path(), {"take.txt"});
    expectSuccess(run);
    EXPECT_TRUE(holds(output, FRAMES));
    EXPECT_TRUE(holds(dir.path() / "copy.dat", OLD));
    struct stat newInfo {};
    ASSERT_EQ(::stat(output.c_str(), &newInfo), 0);
    EXPECT_NE(newInfo.st_ino, oldInfo.st_ino);
    EXPECT_EQ(newInfo.st_nlink, 1u);
    EXPECT_EQ(newInfo.st_mode, oldInfo.st_mode);
    EXPECT_EQ(newInfo.st_uid, oldInfo.st_uid);
    EXPECT_EQ(newInfo.st_gid, oldInfo.st_gid);
    EXPECT_EQ(filesIn(dir.path()), (std::set<std::string>{"copy.dat", "take.dat", "take.txt"}));
}

// Records of random values whose signs change at random, as a text.
std::string randomRecords(int records) {
    std::mt19937 random(20);
    std::uniform_real_distribution<double> channel(-1.0, 1.0);
    std::string text;
    char record[64];
    for (int i = 0; i < records; ++i) {
        const int length = std::snprintf(record, sizeof record, "%.5f %.6f %.6f\r\n", i / 44100.0,
                                         channel(random), channel(random));
        text.append(record, static_cast<std::size_t>(length));
    }
    return text;
}

// A conversion of a large input that is its own output, killed at moments
// spread over its whole run and, more closely, over its last part, from
// report line 2 to its end, where the output is written: the output name
// holds the whole text or the whole output after every one.
TEST(InterruptedRun, AnInPlaceConversionKilledAtAnyMomentLosesNothing) {
    SKIP_UNLESS_NATIVE();
    constexpr int LARGE_RECORDS = 600000; // 19 MB of text, 2.4 MB of frames
    constexpr int MOMENTS = 24;           // over the whole run, and as many at its end
    const std::string text = randomRecords(LARGE_RECORDS);
    ScratchDir dir;
    const fs::path output = dir.path() / "take.dat";

    // The whole output, and how long a run and its last part take.
    std::string converted;
    std::chrono::microseconds whole{0};
    std::chrono::microseconds last{0};
    RunOptions watch;
    watch.timeout = std::chrono::minutes(1);
    watch.killAt = ChildOptions::KillMoment{"samples", std::chrono::hours(1)};
    for (int round = 0; round < 2; ++round) {
        layFiles(dir.path(), {{"take.dat", text}});
        const ChildResult run = runSampleconv(dir.path(), {"take.dat"}, watch);
        expectSuccess(run);
        ASSERT_EQ(run.out, report("take.dat", LARGE_RECORDS));
        converted = readFile(output);
        ASSERT_EQ(converted.size(), std::size_t{4} * LARGE_RECORDS);
        whole = std::max(whole, run.elapsed);
        last = std::max(last, run.elapsed - run.seenAfter.value_or(std::chrono::microseconds{0}));
    }

    std::vector<ChildOptions::KillMoment> moments;
    for (int i = 0; i < MOMENTS; ++i) {
        moments.push_back({"", whole * i / MOMENTS});
        moments.push_back({"samples", last * i / MOMENTS});
    }
    int textLeft = 0;
    int outputLeft = 0;
    int newFileLeft = 0;
    for (const ChildOptions::KillMoment& moment : moments) {
        SCOPED_TRACE((moment.seen.empty() ? "from the start, " : "from report line 2, ") +
                     std::to_string(moment.after.count()) + " us");
        if (readFile(output) != text) layFiles(dir.path(), {{"take.dat", text}});
        RunOptions options;
        options.timeout = std::chrono::minutes(1);
        options.killAt = moment;
        const ChildResult run = runSampleconv(dir.path(), {"take.dat"}, options);
        ASSERT_EQ(run.startFailure, "");
        ASSERT_FALSE(run.timedOut);

        const std::string left = readFile(output);
        EXPECT_TRUE(left == text || left == converted)
            << "take.dat holds " << left.size() << " bytes: neither the text nor the output";
        textLeft += left == text ? 1 : 0;
        outputLeft += left == converted ? 1 : 0;
        // Besides the output name, at most one hidden new file, never visible.
        std::vector<fs::path> others;
        for (const auto& entry : fs::directory_iterator(dir.path())) {
            if (entry.path() != output) others.push_back(entry.path());
        }
        EXPECT_LE(others.size(), 1u);
        for (const fs::path& other : others) {
            EXPECT_TRUE(other.filename().string().starts_with(".take.dat.")) << other;
            fs::remove(other);
            ++newFileLeft;
        }
    }
    std::cout << "killed " << moments.size() << " times: the text left " << textLeft
              << " times, the output " << outputLeft << " times, a hidden new file " << newFileLeft
              << " times\n";
    EXPECT_GT(textLeft, 0) << "no run was killed before its end";
}

} // namespace
