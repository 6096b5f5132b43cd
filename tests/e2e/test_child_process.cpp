// The harness itself: the fault cases mean something only if a broken pipe
// really bites and a child that hangs is really stopped.
#include "child_process.h"
#include "scratch_dir.h"

#include <chrono>
#include <csignal>
#include <gtest/gtest.h>

namespace {

ChildResult runShell(const std::string& script, StdoutMode mode,
                     std::chrono::milliseconds timeout = std::chrono::milliseconds(10000)) {
    // Lives until runChild has returned, so the child's working directory is there for the whole
    // run.
    const ScratchDir dir;
    ChildOptions options;
    options.command = {"sh", "-c", script};
    options.workingDir = dir.path();
    options.stdoutMode = mode;
    options.timeout = timeout;
    return runChild(options);
}

TEST(ChildProcess, CapturesBothStreamsAndTheStatus) {
    // The doubled backslashes leave the escapes to the shell's printf, which writes CR and LF;
    // both must come back unchanged.
    const ChildResult run =
        runShell("printf 'a\\r\\n'; printf e >&2; exit 3", StdoutMode::captured);
    EXPECT_EQ(run.startFailure, "");
    EXPECT_EQ(run.out, "a\r\n");
    EXPECT_EQ(run.err, "e");
    EXPECT_EQ(run.exitStatus, 3);
}

TEST(ChildProcess, ABrokenPipeKillsAChildThatDoesNotIgnoreIt) {
    const ChildResult run = runShell("echo lost", StdoutMode::brokenPipe);
    EXPECT_EQ(run.signal, SIGPIPE);
}

TEST(ChildProcess, AClosedStdoutFailsTheWrite) {
    // With no descriptor 1 the echo fails, and only then does the shell reach exit 4; a write that
    // worked would give 0.
    const ChildResult run = runShell("echo lost || exit 4", StdoutMode::closed);
    EXPECT_EQ(run.exitStatus, 4);
}

TEST(ChildProcess, AChildThatHangsIsStopped) {
    const ChildResult run =
        runShell("sleep 30", StdoutMode::captured, std::chrono::milliseconds(200));
    EXPECT_TRUE(run.timedOut);
}

TEST(ChildProcess, AFileSizeLimitFailsTheWriteWithoutKilling) {
    const ScratchDir dir;
    ChildOptions options;
    // Of the 3000 bytes the first 1000 fit and the next write fails, so head ends with 1 and wc
    // counts 1000. Both numbers travel through the pipe, which the file limit does not touch.
    options.command = {"sh", "-c", "head -c 3000 /dev/zero > big; echo $?; wc -c < big"};
    options.workingDir = dir.path();
    options.fileSizeLimit = 1000;
    const ChildResult run = runChild(options);
    EXPECT_EQ(run.signal, 0);
    EXPECT_EQ(run.out, "1\n1000\n");
    EXPECT_NE(run.err.find("File too large"), std::string::npos) << run.err;
}

TEST(ChildProcess, IsKilledAtTheMomentAsked) {
    struct Case {
        const char* script;
        ChildOptions::KillMoment killAt;
        bool killed;
        std::string out;
    };
    using std::chrono::milliseconds;
    // The last script ends by itself long before its 5 s are over, so it must count as neither
    // killed nor signalled.
    const Case cases[] = {
        {"printf a; sleep 30", {"", milliseconds(100)}, true, "a"},
        // Not before the output holds the text, however long that takes.
        {"sleep 0.3; printf ready; sleep 30", {"ready", milliseconds(0)}, true, "ready"},
        {"printf ready; exit 5", {"ready", milliseconds(5000)}, false, "ready"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        const ScratchDir dir;
        ChildOptions options;
        options.command = {"sh", "-c", c.script};
        options.workingDir = dir.path();
        options.killAt = c.killAt;
        const auto started = std::chrono::steady_clock::now();
        const ChildResult run = runChild(options);
        // Shorter than the 30 s sleeps and the default 10 s timeout, and no longer than the last
        // case's delay: the kill must come on time, and a child that has ended must not be waited
        // for further.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
        EXPECT_FALSE(run.timedOut);
        EXPECT_EQ(run.killed, c.killed);
        EXPECT_EQ(run.signal, c.killed ? SIGKILL : 0);
        EXPECT_EQ(run.out, c.out);
    }
}

TEST(ChildProcess, AProgramThatCannotStartSaysSo) {
    ChildOptions options;
    // A name with a slash is not looked up on PATH, and the working directory exists, so only the
    // missing program can fail the start.
    options.command = {"/nonexistent/sampleconv"};
    options.workingDir = "/";
    EXPECT_NE(runChild(options).startFailure, "");
}

} // namespace
