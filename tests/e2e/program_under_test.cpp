/*
 * Picks the program and its launcher from the environment on first use, keeps that choice for the
 * whole process, and turns each case's options into one child process run in the directory it is
 * given.
 */
#include "program_under_test.h"

#include <cstdlib>
#include <sstream>

namespace {

std::string environment(const char* name) {
    // An unset variable and an empty one look alike to the callers, so both give the default.
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : std::string(value);
}

ProgramUnderTest locate() {
    ProgramUnderTest found;
    const std::string chosen = environment("SAMPLECONV_UNDER_TEST");
    // Absolute, since every case runs in a directory of its own.
    found.program = std::filesystem::absolute(chosen.empty() ? SAMPLECONV_NATIVE : chosen);
    // Splits at whitespace only; quotes are not understood, so no launcher word can hold a space.
    std::istringstream words(environment("SAMPLECONV_LAUNCHER"));
    for (std::string word; words >> word;)
        found.launcher.push_back(word);
    found.native = found.launcher.empty() && found.program.extension() != ".exe";
    return found;
}

} // namespace

const ProgramUnderTest& programUnderTest() {
    static const ProgramUnderTest found = locate();
    return found;
}

ChildResult runSampleconv(const std::filesystem::path& dir,
                          const std::vector<std::string>& arguments, const RunOptions& options) {
    const ProgramUnderTest& under = programUnderTest();
    ChildOptions child;
    child.command = under.launcher;
    child.command.push_back(options.program ? options.program->string() : under.program.string());
    child.command.insert(child.command.end(), arguments.begin(), arguments.end());
    child.workingDir = dir;
    child.stdoutMode = options.stdoutMode;
    child.runAs = options.runAs;
    child.dataLimit = options.dataLimit;
    child.fileSizeLimit = options.fileSizeLimit;
    child.killAt = options.killAt;
    // Starting the launcher counts against the timeout too: the default 10 s becomes 60 s.
    child.timeout = under.launcher.empty() ? options.timeout : options.timeout * 6;
    return runChild(child);
}
