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

// A run that started, ended by itself with status 0 and wrote nothing on
// standard error.
void expectSuccess(const ChildResult& run);

// Standard error holding exactly one line, which mentions `name`.
::testing::AssertionResult isOneLineNaming(const std::string& err, std::string_view name);
