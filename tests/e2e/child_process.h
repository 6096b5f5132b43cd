// Runs a program as a child process with its standard streams captured, in a
// directory of its own, and kills it when it takes too long.
#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

// What the child finds on its standard output.
enum class StdoutMode {
    captured,   // a pipe the harness reads
    closed,     // no descriptor 1 at all
    brokenPipe, // a pipe whose reading end is already closed
};

struct ChildOptions {
    // The command; the first word is looked up on PATH like a shell would.
    std::vector<std::string> command;
    std::filesystem::path workingDir;
    StdoutMode stdoutMode = StdoutMode::captured;
    // Run as this user and group id instead of the caller's (needs root).
    std::optional<uid_t> runAs;
    // The most memory, in bytes, that the child may have for its data.
    std::optional<std::size_t> dataLimit;
    // The largest file, in bytes, that the child may write; it ignores
    // SIGXFSZ, so a write past the limit fails with EFBIG.
    std::optional<std::size_t> fileSizeLimit;
    // Kills the child with SIGKILL `after` the moment its standard output
    // first holds `seen` (at once, when `seen` is empty, the moment it was
    // started).
    struct KillMoment {
        std::string seen;
        std::chrono::microseconds after{0};
    };
    std::optional<KillMoment> killAt;
    std::chrono::milliseconds timeout{10000};
};

struct ChildResult {
    // Empty when the program ran; otherwise why it could not be started.
    std::string startFailure;
    bool timedOut = false;
    // Killed at the moment `killAt` asked for, before it ended by itself.
    bool killed = false;
    // From the start of the child to its end.
    std::chrono::microseconds elapsed{0};
    // From the start to the moment standard output first held `killAt.seen`.
    std::optional<std::chrono::microseconds> seenAfter;
    // The exit status, or -1 when a signal ended the child.
    int exitStatus = -1;
    int signal = 0;
    std::string out;
    std::string err;
};

ChildResult runChild(const ChildOptions& options);
