// The harness itself: the fault cases mean something only if a broken pipe
// really bites and a child that hangs is really stopped.
#include "child_process.h"
#include "scratch_dir.h"

#include <csignal>
#include <gtest/gtest.h>

namespace {

ChildResult runShell(const std::string& script, StdoutMode mode,
                     std::chrono::milliseconds timeout = std::chrono::milliseconds(10000)) {
    const ScratchDir dir;
    ChildOptions options;
    options.command = {"sh", "-c", script};
    options.workingDir = dir.path();
    options.stdoutMode = mode;
    options.timeout = timeout;
    return runChild(options);
}

TEST(ChildProcess, CapturesBothStreamsAndTheStatus) {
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
    const ChildResult run = runShell("echo lost || exit 4", StdoutMode::closed);
    EXPECT_EQ(run.exitStatus, 4);
}

TEST(ChildProcess, AChildThatHangsIsStopped) {
    const ChildResult run =
        runShell("sleep 30", StdoutMode::captured, std::chrono::milliseconds(200));
    EXPECT_TRUE(run.timedOut);
}

TEST(ChildProcess, AProgramThatCannotStartSaysSo) {
    ChildOptions options;
    options.command = {"/nonexistent/sampleconv"};
    options.workingDir = "/";
    EXPECT_NE(runChild(options).startFailure, "");
}

} // namespace
