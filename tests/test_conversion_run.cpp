/*
 * Runs whole conversions in a scratch directory and checks the exit status, the record count, the
 * report, the error text and the bytes left in the output. Each test writes its input, makes the
 * scratch directory current and calls a helper that joins the converter's two text channels to one
 * capture object. That object also keeps the order of the pieces and can call back in the middle
 * of a run, so a test can change or read files between two steps of the conversion. The tests of
 * failing reads are compiled only when SAMPLECONV_READ_FAULTS is set.
 */
#include "conversion_run.h"
#include "input/text_input.h"
#include "run_output.h"
#include "scratch_dir.h"

#if SAMPLECONV_READ_FAULTS
#include "failing_reads.h"
#include "platform/platform.h"

#include <cerrno>
#include <charconv>
#include <random>
#endif

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

// Runs with relative names need the scratch directory as the current one.
class WorkingIn {
  public:
    // The old directory is saved in the initializer list, before the body changes it. In the tests
    // this object is declared after the ScratchDir, so it is destroyed first and the process has
    // left the directory by the time the ScratchDir goes.
    explicit WorkingIn(const fs::path& dir) : previous_(fs::current_path()) {
        fs::current_path(dir);
    }
    // A copy would restore the directory a second time, at a moment nobody chose.
    WorkingIn(const WorkingIn&) = delete;
    WorkingIn& operator=(const WorkingIn&) = delete;
    ~WorkingIn() {
        // The overload with an error code keeps a failed restore from throwing out of the
        // destructor, which would end the process.
        std::error_code ignored;
        fs::current_path(previous_, ignored);
    }

  private:
    fs::path previous_;
};

// Everything written to the report and to the errors, in the order it came.
struct Console {
    std::string report;
    std::string errors;
    // One letter stands for one call, not for one byte or line: three report pieces and then one
    // error give "RRRE".
    std::string both; // "R" or "E" per piece, in order
    // Runs inside the report write, so the conversion waits until it returns. It may be left
    // empty.
    std::function<void(const std::string& reportSoFar)> onReport;
};

// The context must point to a Console, as the cast cannot check it. The callback comes last, so
// the text it sees already includes the current piece.
void toReport(void* context, std::string_view bytes) {
    auto& console = *static_cast<Console*>(context);
    console.report.append(bytes);
    console.both += 'R';
    if (console.onReport) console.onReport(console.report);
}

void toErrors(void* context, std::string_view bytes) {
    auto& console = *static_cast<Console*>(context);
    console.errors.append(bytes);
    console.both += 'E';
}

RunResult run(Console& console, const std::vector<std::string>& arguments,
              const RunSettings& settings = {}) {
    // Both channels share one Console, which is what makes their order comparable. They differ in
    // line end: the tests expect CR LF in the report and a bare LF in the errors.
    const ConsoleOut report(toReport, &console, REPORT_LINE_END);
    const ConsoleOut errors(toErrors, &console, "\n");
    return runConversion(arguments, report, errors, settings);
}

const std::string THREE_RECORDS = "0 0.5 -1\n0 0.25 0.75\n0 1 -1\n";
// Full scale is 32767 and values round to the nearest integer: 0.5 gives 16383.5 and so 16384,
// 0.25 gives 8191.75 and so 8192, 0.75 gives 24575.25 and so 24575.
const std::string THREE_FRAMES = frames({{16384, -32767}, {8192, 24575}, {32767, -32767}});

TEST(RunBufferLimit, ReachedStopsTheRunAndLeavesTheOutputAlone) {
    for (const bool existing : {false, true}) {
        SCOPED_TRACE(existing ? "over an existing file" : "no file yet");
        ScratchDir dir;
        const WorkingIn here(dir.path());
        dir.write("take.txt", THREE_RECORDS);
        if (existing) dir.write("take.dat", "old frames");

        Console console;
        RunSettings settings;
        // A frame is two 16-bit samples, 4 bytes, so 8 bytes hold two frames and the third record
        // is the one that does not fit.
        settings.bufferLimit = 8;
        const RunResult result = run(console, {"take.txt"}, settings);

        EXPECT_EQ(result.exitStatus, 1);
        EXPECT_EQ(result.records, 2);
        EXPECT_EQ(console.report, report("take.txt", 2));
        EXPECT_NE(console.errors.find("take.dat"), std::string::npos) << console.errors;
        // The first line end must also be the last character. With no error text both sides would
        // be npos and agree, so the search for the name above is what proves that something was
        // written.
        EXPECT_EQ(console.errors.find('\n'), console.errors.size() - 1) << "one line";
        if (existing) {
            EXPECT_EQ(dir.read("take.dat"), "old frames");
        } else {
            EXPECT_FALSE(fs::exists("take.dat"));
        }
    }
}

TEST(RunBufferLimit, FilledExactlyIsNoFailure) {
    ScratchDir dir;
    const WorkingIn here(dir.path());
    dir.write("take.txt", THREE_RECORDS);
    Console console;
    RunSettings settings;
    // Three frames of 4 bytes fill the 12 bytes to the last one, so the limit itself is still
    // allowed.
    settings.bufferLimit = 12;
    const RunResult result = run(console, {"take.txt"}, settings);
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.records, 3);
    EXPECT_EQ(console.errors, "");
    EXPECT_EQ(dir.read("take.dat"), THREE_FRAMES);
}

TEST(RunOrder, TheFirstLineComesBeforeTheInputIsOpened) {
    ScratchDir dir;
    const WorkingIn here(dir.path());
    Console console;
    // The input appears only once line 1 has been written; the run must
    // still find it.
    console.onReport = [&dir](const std::string& soFar) {
        if (soFar == "take.txt\r\n") dir.write("take.txt", THREE_RECORDS);
    };
    const RunResult result = run(console, {"take.txt"});
    EXPECT_EQ(result.records, 3);
    EXPECT_EQ(dir.read("take.dat"), THREE_FRAMES);
}

TEST(RunOrder, TheSecondLineComesBeforeTheOutputIsTouched) {
    ScratchDir dir;
    const WorkingIn here(dir.path());
    dir.write("take.txt", THREE_RECORDS);
    dir.write("take.dat", "old frames");
    Console console;
    std::string outputWhenCounted;
    console.onReport = [&](const std::string& soFar) {
        // If the count line never came, the string would stay empty and the comparison with the
        // old frames below would fail.
        if (soFar.ends_with("samples\r\n")) outputWhenCounted = dir.read("take.dat");
    };
    const RunResult result = run(console, {"take.txt"});
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(outputWhenCounted, "old frames");
    EXPECT_EQ(dir.read("take.dat"), THREE_FRAMES);
}

TEST(RunOrder, AFailureIsReportedAfterBothLines) {
    ScratchDir dir;
    const WorkingIn here(dir.path());
    dir.write("take.txt", THREE_RECORDS);
    // A directory under the output's name makes writing the output fail although the input
    // converts completely, so the count is still 3.
    fs::create_directory("take.dat");
    Console console;
    const RunResult result = run(console, {"take.txt"});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(console.report, report("take.txt", 3));
    ASSERT_NE(console.errors, "");
    // The first error piece must directly follow the last report piece. For "RRE" both sides are
    // 2; for "RER" they are 1 and 3.
    EXPECT_EQ(console.both.find('E'), console.both.find_last_not_of('E') + 1)
        << "report pieces and error pieces interleave: " << console.both;
}

TEST(RunFetchSize, DoesNotChangeTheRecords) {
    // A CR before a CR LF, CR LF pairs and a 0x1A ending the data land on
    // every kind of fetch boundary across these sizes.
    const std::string text = "0 0.5 -1\r\n0 0.25,0.75\r\r\n0 1 -1\r\n\x1a"
                             "0 0.5 0.5\r\n";
    for (const std::size_t fetchSize :
         {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{5}, FETCH_SIZE}) {
        SCOPED_TRACE("fetch size " + std::to_string(fetchSize));
        ScratchDir dir;
        const WorkingIn here(dir.path());
        dir.write("take.txt", text);
        Console console;
        RunSettings settings;
        settings.fetchSize = fetchSize;
        const RunResult result = run(console, {"take.txt"}, settings);
        EXPECT_EQ(result.exitStatus, 0);
        EXPECT_EQ(console.report, report("take.txt", 3));
        EXPECT_EQ(dir.read("take.dat"), THREE_FRAMES);
    }
}

// The header line counts as a record, with its words read as 0, so two lines give two samples. The
// warning names the first bad channel field and counts the other; "time" in field 1 is not among
// them.
TEST(RunWarnings, FollowBothLinesAndComeOnlyWithTheOutput) {
    const std::string header = "time,left,right\n0,0.5,-1\n";
    const std::string warning = "sampleconv: warning: line 1, field 2: \"left\" is not a number "
                                "and reads as 0; 1 more channel field is not a number either\n";
    {
        ScratchDir dir;
        const WorkingIn here(dir.path());
        dir.write("take.csv", header);
        Console console;
        const RunResult result = run(console, {"take.csv"});
        EXPECT_EQ(result.exitStatus, 0);
        EXPECT_EQ(console.report, "take.csv\r\n 2 samples\r\n");
        EXPECT_EQ(console.errors, warning);
        EXPECT_EQ(console.both.find('E'), console.both.find_last_not_of('E') + 1) << console.both;
        // The length is given because the text contains zero bytes. The header's frame is four
        // zeros; then 16384 is 00 40 and -32767 is 01 80, low byte first.
        EXPECT_EQ(dir.read("take.dat"), std::string("\0\0\0\0\x00\x40\x01\x80", 8));
    }
    {
        // A run that fails says why, and nothing of how the file fits.
        ScratchDir dir;
        const WorkingIn here(dir.path());
        dir.write("take.csv", header);
        fs::create_directory("take.dat");
        Console console;
        const RunResult result = run(console, {"take.csv"});
        EXPECT_EQ(result.exitStatus, 1);
        EXPECT_EQ(console.errors.find("warning"), std::string::npos) << console.errors;
    }
}

// A zero byte met in any fetch fails the run as an input that cannot be
// opened does, with no record reported, whatever was read before it.
TEST(RunRefusal, AZeroByteAnywhereInTheDataLeavesTheOutputAlone) {
    std::string text;
    // Lines of 10 bytes stop at exactly 10000, so the zero byte has offset 10000. With full
    // fetches it lies in the third one of 4096 bytes and the second one of 8192.
    while (text.size() < 10000)
        text += "0 0.5 -1\r\n";
    const std::size_t offset = text.size();
    // The explicit length is needed, since "\0" taken as a C string would be empty.
    text += std::string("\0", 1) + "0 0.5 -1\r\n";
    for (const std::size_t fetchSize : {1u, 3u, 4096u, 8192u}) {
        for (const bool existing : {false, true}) {
            SCOPED_TRACE("fetch size " + std::to_string(fetchSize) +
                         (existing ? ", over an existing file" : ""));
            ScratchDir dir;
            const WorkingIn here(dir.path());
            dir.write("take.txt", text);
            if (existing) dir.write("take.dat", "old frames");
            Console console;
            RunSettings settings;
            settings.fetchSize = fetchSize;
            const RunResult result = run(console, {"take.txt"}, settings);
            EXPECT_EQ(result.exitStatus, 1);
            // A thousand good records precede the zero byte, yet none is counted, unlike a failing
            // read, which keeps its count.
            EXPECT_EQ(result.records, 0);
            EXPECT_EQ(console.report, "take.txt\r\n 0 samples\r\n");
            EXPECT_EQ(console.errors, "sampleconv: take.txt is not a text file (a zero byte at "
                                      "offset " +
                                          std::to_string(offset) + "); take.dat was not written\n");
            if (existing) {
                EXPECT_EQ(dir.read("take.dat"), "old frames");
            } else {
                EXPECT_FALSE(fs::exists("take.dat"));
            }
        }
    }
}

#if SAMPLECONV_READ_FAULTS
// Lines as pandas writes them, the shortest text of each double, so that
// the reader finds the records' fields in its masks and reads ahead; each
// line ends with `lineEnd`.
std::string shortestTextLines(int count, const std::string& lineEnd) {
    // The fixed seed gives the same samples on each call, so the LF and CR LF texts differ in
    // their line ends alone.
    std::minstd_rand random(5);
    std::uniform_real_distribution<double> sample(-1.0, 1.0);
    std::string text;
    char buffer[32];
    for (int i = 0; i < count; ++i) {
        const char* separator = "";
        for (const double value : {i / 44100.0, sample(random), sample(random)}) {
            text += separator;
            // to_chars writes no terminating zero, so the text is bounded by the returned pointer.
            // The shortest form of a double has at most 24 characters and fits the buffer.
            text.append(buffer, std::to_chars(std::begin(buffer), std::end(buffer), value).ptr);
            separator = ",";
        }
        text += lineEnd;
    }
    return text;
}

// A read that fails part of the way through fails the run after both
// lines, wherever it fails, and leaves the output alone; the count is that
// of a file of only the bytes before it.
TEST(RunReadFailure, FailsTheRunWhereverTheReadFails) {
    for (const std::string lineEnd : {"\n", "\r\n"}) {
        const std::string text = shortestTextLines(3000, lineEnd);
        ScratchDir dir;
        const WorkingIn here(dir.path());
        const std::string name = dir.write("take.txt", text);
        // The last failure point falls between a CR and its LF where the
        // lines have both.
        for (const std::size_t goodBytes :
             {std::size_t{0}, std::size_t{1000}, FETCH_SIZE - 3, FETCH_SIZE, FETCH_SIZE + 40,
              5 * FETCH_SIZE + 17, text.size() - 1, text.find(lineEnd, 20000) + 1}) {
            for (const std::size_t fetchSize : {std::size_t{7}, FETCH_SIZE}) {
                SCOPED_TRACE(std::string(lineEnd == "\n" ? "LF" : "CR LF") + ", failing after " +
                             std::to_string(goodBytes) + " bytes, fetch " +
                             std::to_string(fetchSize));
                RunSettings settings;
                settings.fetchSize = fetchSize;
                // The reference run reads a real file of just the good bytes with the same fetch
                // size, so the expected count needs no separate calculation, even when the cut
                // falls inside a number.
                dir.write("cut.txt", text.substr(0, goodBytes));
                Console cut;
                const RunResult cutResult = run(cut, {"cut.txt"}, settings);

                // Written anew in each pass, so that output damaged in one pass cannot affect the
                // check of the next.
                dir.write("take.dat", "old frames");
                // Set up only after the reference run and the file writes, and it lasts until the
                // end of this pass.
                const FailingReads failing(name, goodBytes, EIO);
                Console console;
                const RunResult result = run(console, {"take.txt"}, settings);
                EXPECT_EQ(result.exitStatus, 1);
                EXPECT_EQ(result.records, cutResult.records);
                EXPECT_EQ(console.report, report("take.txt", cutResult.records));
                EXPECT_EQ(console.errors,
                          "sampleconv: cannot read take.txt: " + platform::describeError(EIO) +
                              "; take.dat was not written\n");
                EXPECT_EQ(dir.read("take.dat"), "old frames");
            }
        }
    }
}
#endif

} // namespace
