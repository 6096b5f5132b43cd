// The sampleconv program the end-to-end cases run, and how they run it.
//
// SAMPLECONV_UNDER_TEST names the program (the native build by default) and
// SAMPLECONV_LAUNCHER an optional command that runs it (for example "wine"),
// so the same cases can check a build for another host.
#pragma once

#include "child_process.h"

#include <filesystem>
#include <string>
#include <vector>

struct ProgramUnderTest {
    std::filesystem::path program;
    std::vector<std::string> launcher; // empty: the program runs directly
    // The native POSIX program: the cases that rest on POSIX file system
    // behaviour apply only to it.
    bool native = true;
};

const ProgramUnderTest& programUnderTest();

struct RunOptions {
    StdoutMode stdoutMode = StdoutMode::captured;
    std::optional<uid_t> runAs;
    std::optional<std::size_t> dataLimit;
    std::optional<std::size_t> fileSizeLimit;
    std::optional<ChildOptions::KillMoment> killAt;
    // For the native program; a launcher gets more, since starting it may
    // take a while on its own.
    std::chrono::milliseconds timeout{10000};
    // Run this copy of the program instead (native only).
    std::optional<std::filesystem::path> program;
};

// Runs the program in `dir` with `arguments` after its name.
ChildResult runSampleconv(const std::filesystem::path& dir,
                          const std::vector<std::string>& arguments,
                          const RunOptions& options = {});

// For the cases that only make sense for the native POSIX program.
#define SKIP_UNLESS_NATIVE()                                                                       \
    do {                                                                                           \
        if (!programUnderTest().native)                                                            \
            GTEST_SKIP() << "rests on POSIX behaviour of the native program";                      \
    } while (false)
