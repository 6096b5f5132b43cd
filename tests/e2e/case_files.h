// Files laid out before a run and checked after it, and the bytes the
// program is expected to produce.
#pragma once

#include "child_process.h"
#include "run_output.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <string_view>
#include <vector>

struct FileBytes {
    std::string name; // relative to the run's directory, "/" between parts
    std::string bytes;
};

// Writes every file, creating the directories it lies in.
void layFiles(const std::filesystem::path& dir, const std::vector<FileBytes>& files);

// Every file below `dir` that is not a directory, by relative name.
std::set<std::string> filesIn(const std::filesystem::path& dir);

// What a run writes on standard error: these lines, each ended as the
// program under test ends its lines there.
std::string errorLines(const std::vector<std::string>& lines);
// The same for warnings, each given without the "sampleconv: warning: "
// that begins its line.
std::string warningLines(const std::vector<std::string>& warnings);

// A run that started, ended by itself with status 0 and wrote nothing on
// standard error but `errors`.
void expectSuccess(const ChildResult& run, const std::string& errors = "");

// Standard error holding exactly one line, which mentions `name`.
::testing::AssertionResult isOneLineNaming(const std::string& err, std::string_view name);
