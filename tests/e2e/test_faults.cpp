// Runs that fail, and inputs that must not upset the run. A failure leaves
// the two report lines intact, adds one line on standard error and ends with
// status 1; nothing on disk changes that should not.
#include "case_files.h"
#include "program_under_test.h"
#include "scratch_dir.h"
#include "unprivileged.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

void expectFailure(const ChildResult& run, const std::string& report, std::string_view named) {
    ASSERT_EQ(run.startFailure, "");
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.out, report);
    EXPECT_TRUE(isOneLineNaming(run.err, named));
}

TEST(OutputCannotBeCreated, WhereADirectoryHasItsName) {
    ScratchDir dir;
    layFiles(dir.path(), {{"take.txt", TYPICAL_RECORD}});
    fs::create_directory(dir.path() / "take.dat");
    expectFailure(runSampleconv(dir.path(), {"take.txt"}), report("take.txt", 1), "take.dat");
    EXPECT_TRUE(fs::is_directory(dir.path() / "take.dat"));
    EXPECT_TRUE(fs::is_empty(dir.path() / "take.dat"));
}

// An input that cannot be opened fails the run before any output is made:
// a mistyped name must not replace the frames of an earlier run.
struct UnopenableCase {
    const char* title;
    std::vector<std::string> arguments;
    std::string inputName;  // as report line 1 shows it
    std::string outputName; // relative to the run's directory
    std::string named;      // what the line on standard error must mention
    void (*makeInput)(const fs::path& dir) = nullptr;
    bool usageHint = false;
    bool nativeOnly = false;
    bool unprivileged = false; // only a user whom permissions stop is refused
};

void PrintTo(const UnopenableCase& unopenable, std::ostream* out) {
    *out << unopenable.title;
}

class InputCannotBeOpened : public ::testing::TestWithParam<UnopenableCase> {};

TEST_P(InputCannotBeOpened, FailsAndLeavesTheOutputAsItWas) {
    const UnopenableCase& unopenable = GetParam();
    if (unopenable.nativeOnly) SKIP_UNLESS_NATIVE();
    for (const bool existing : {false, true}) {
        SCOPED_TRACE(existing ? "over an existing output" : "no output yet");
        ScratchDir dir;
        ScratchDir bin;
        if (unopenable.makeInput != nullptr) unopenable.makeInput(dir.path());
        if (existing) layFiles(dir.path(), {{unopenable.outputName, "old frames"}});
        const std::set<std::string> before = filesIn(dir.path());

        const ChildResult run = unopenable.unprivileged
                                    ? runUnprivileged(dir, bin, unopenable.arguments)
                                    : runSampleconv(dir.path(), unopenable.arguments);
        SKIP_IF_NOT_STARTED(run);
        ASSERT_FALSE(run.timedOut) << "opening must never block";
        EXPECT_EQ(run.exitStatus, 1);
        EXPECT_EQ(run.out, report(unopenable.inputName, 0));
        EXPECT_TRUE(isOneLineNaming(run.err, unopenable.named));
        EXPECT_EQ(run.err.find("usage: sampleconv NAME") != std::string::npos, unopenable.usageHint)
            << run.err;
        EXPECT_EQ(filesIn(dir.path()), before);
        if (existing) {
            EXPECT_EQ(readFile(dir.path() / unopenable.outputName), "old frames");
        }
    }
}

void makeDirectory(const fs::path& dir) {
    fs::create_directories(dir / "data" / "inner");
}

void makeFifo(const fs::path& dir) {
    ASSERT_EQ(::mkfifo((dir / "take.txt").c_str(), 0644), 0) << std::strerror(errno);
}

void makeUnreadable(const fs::path& dir) {
    layFiles(dir, {{"take.txt", TYPICAL_RECORD}});
    fs::permissions(dir / "take.txt", fs::perms::none);
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, InputCannotBeOpened,
    ::testing::Values(
        UnopenableCase{"AMistypedName", {"take.tx"}, "take.tx", "take.dat", "take.tx"},
        UnopenableCase{"ADirectory", {"data"}, "data", "data.dat", "data", makeDirectory},
        UnopenableCase{"AFifoWithoutWriter",
                       {"take.txt"},
                       "take.txt",
                       "take.dat",
                       "not a regular file",
                       makeFifo,
                       false,
                       true},
        UnopenableCase{"AnUnreadableFile",
                       {"take.txt"},
                       "take.txt",
                       "take.dat",
                       "take.txt",
                       makeUnreadable,
                       false,
                       true,
                       true},
        UnopenableCase{"NoArguments", {}, "", ".dat", "no input name", nullptr, true},
        UnopenableCase{"OnlySpaces", {"   "}, "", ".dat", "no input name", nullptr, true},
        UnopenableCase{
            "AnOptionThatIsNoFile", {"--help"}, "--help", "--help.dat", "--help", nullptr, true}),
    [](const auto& info) { return std::string(info.param.title); });

TEST(InputCannotBeOpened, InAMissingDirectory) {
    ScratchDir dir;
    expectFailure(runSampleconv(dir.path(), {"nodir/take.txt"}), report("nodir/take.txt", 0),
                  "cannot open nodir/take.txt");
    EXPECT_TRUE(filesIn(dir.path()).empty());
}

TEST(InputCannotBeOpened, AHelpRequestGetsTheUsage) {
    // "/?" is an absolute name here, so no old output can be laid beside it.
    ScratchDir dir;
    const ChildResult run = runSampleconv(dir.path(), {"/?"});
    ASSERT_EQ(run.startFailure, "");
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.out, report("/?", 0));
    EXPECT_TRUE(isOneLineNaming(run.err, "usage: sampleconv NAME"));
    EXPECT_TRUE(filesIn(dir.path()).empty());
}

// A read-only output, or a directory that may not be written, is among the
// write failures of test_replacing_output.cpp.

TEST(OutputCannotBeWritten, OnAFullDevice) {
    SKIP_UNLESS_NATIVE();
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    ScratchDir dir;
    layFiles(dir.path(), {{"take.txt", TYPICAL_RECORD}});
    fs::create_symlink("/dev/full", dir.path() / "take.dat");
    const ChildResult run = runSampleconv(dir.path(), {"take.txt"});
    expectFailure(run, report("take.txt", 1), "take.dat");
    // A device is written as it is, with no new file beside it.
    EXPECT_EQ(run.err, "sampleconv: cannot write take.dat: No space left on device\n");
    EXPECT_EQ(filesIn(dir.path()), (std::set<std::string>{"take.dat", "take.txt"}));
}

// A regular file of 4096 bytes whose every read fails (EINVAL) on Linux.
const fs::path FAILING_READ = "/sys/class/net/lo/speed";

bool readsFail(const fs::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY);
    if (fd < 0) return false;
    char byte = 0;
    const bool failed = ::read(fd, &byte, 1) < 0;
    ::close(fd);
    return failed;
}

#define SKIP_UNLESS_READS_FAIL()                                                                   \
    do {                                                                                           \
        SKIP_UNLESS_NATIVE();                                                                      \
        if (!readsFail(FAILING_READ))                                                              \
            GTEST_SKIP() << FAILING_READ << " is missing or reads fine here";                      \
    } while (false)

// Whether the one pass begun before the failure counts is the reader's
// business; the report must still be its two lines.
void expectReadFailureReport(const std::string& out, const std::string& inputName) {
    EXPECT_TRUE(out == report(inputName, 0) || out == report(inputName, 1)) << out;
}

TEST(InputCannotBeRead, FailsTheRunWithTheInputNamed) {
    SKIP_UNLESS_READS_FAIL();
    ScratchDir dir;
    const ChildResult run = runSampleconv(dir.path(), {FAILING_READ.string()});
    ASSERT_EQ(run.startFailure, "");
    ASSERT_FALSE(run.timedOut) << "a failing read must end the record loop";
    EXPECT_EQ(run.exitStatus, 1);
    expectReadFailureReport(run.out, FAILING_READ.string());
    EXPECT_TRUE(isOneLineNaming(run.err, FAILING_READ.string()));
    EXPECT_FALSE(fs::exists(FAILING_READ.string() + ".dat"));
}

TEST(InputCannotBeRead, LeavesTheOutputFileAlone) {
    SKIP_UNLESS_READS_FAIL();
    for (const bool existing : {false, true}) {
        SCOPED_TRACE(existing ? "over an existing file" : "no file yet");
        ScratchDir dir;
        fs::create_symlink(FAILING_READ, dir.path() / "take.txt");
        if (existing) layFiles(dir.path(), {{"take.dat", "old frames"}});
        const ChildResult run = runSampleconv(dir.path(), {"take.txt"});
        ASSERT_FALSE(run.timedOut) << "a failing read must end the record loop";
        EXPECT_EQ(run.exitStatus, 1);
        expectReadFailureReport(run.out, "take.txt");
        EXPECT_TRUE(isOneLineNaming(run.err, "take.txt"));
        if (existing) {
            EXPECT_EQ(readFile(dir.path() / "take.dat"), "old frames");
        } else {
            EXPECT_FALSE(fs::exists(dir.path() / "take.dat"));
        }
    }
}

TEST(StandardOutputCannotBeWritten, TheRunGoesOnAndSucceeds) {
    SKIP_UNLESS_NATIVE();
    for (const StdoutMode mode : {StdoutMode::closed, StdoutMode::brokenPipe}) {
        SCOPED_TRACE(mode == StdoutMode::closed ? "closed" : "a pipe nobody reads");
        ScratchDir dir;
        layFiles(dir.path(), {{"take.txt", TYPICAL_RECORD}});
        RunOptions options;
        options.stdoutMode = mode;
        const ChildResult run = runSampleconv(dir.path(), {"take.txt"}, options);
        EXPECT_EQ(run.signal, 0) << "killed by signal " << run.signal;
        expectSuccess(run);
        EXPECT_EQ(readFile(dir.path() / "take.dat"), TYPICAL_FRAME);
    }
}

// Frames that need more memory than the host grants end the run with a
// line that says so, before any output is written; the output of an earlier
// run stays, and the process is never killed for it.
TEST(MemoryRunsShort, TheRunFailsAndTheOldOutputStays) {
    SKIP_UNLESS_NATIVE();
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's own memory does not fit under the limit";
#endif
    constexpr std::size_t RECORDS = 1500000; // 6 MB of frames
    std::string text;
    text.reserve(6 * RECORDS);
    for (std::size_t i = 0; i < RECORDS; ++i)
        text += "0 0 0\n";
    ScratchDir dir;
    layFiles(dir.path(), {{"take.txt", text}, {"take.dat", "old"}});
    RunOptions options;
    options.dataLimit = std::size_t{4} << 20;
    const ChildResult run = runSampleconv(dir.path(), {"take.txt"}, options);
    ASSERT_EQ(run.startFailure, "");
    EXPECT_EQ(run.signal, 0) << "killed by signal " << run.signal;
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_TRUE(run.out.starts_with("take.txt")) << run.out;
    EXPECT_TRUE(isOneLineNaming(run.err, "out of memory"));
    EXPECT_TRUE(isOneLineNaming(run.err, "take.dat"));
    EXPECT_EQ(readFile(dir.path() / "take.dat"), "old");
}

TEST(InputThatIsNoFile, DevZeroHasNoRecords) {
    SKIP_UNLESS_NATIVE();
    ScratchDir dir;
    fs::create_symlink("/dev/zero", dir.path() / "zero.txt");
    const ChildResult run = runSampleconv(dir.path(), {"zero.txt"});
    expectSuccess(run);
    EXPECT_EQ(run.out, report("zero.txt", 0));
    EXPECT_TRUE(fs::exists(dir.path() / "zero.dat"));
    EXPECT_EQ(readFile(dir.path() / "zero.dat"), "");
}

} // namespace
