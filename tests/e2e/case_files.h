// Files laid out before a run and checked after it, and the bytes the
// program is expected to produce.
#pragma once

#include "child_process.h"

#include <array>
#include <filesystem>
#include <gtest/gtest.h>
#include <initializer_list>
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

// All bytes of the file; empty when it cannot be read.
std::string readFile(const std::filesystem::path& file);

// Every file below `dir` that is not a directory, by relative name.
std::set<std::string> filesIn(const std::filesystem::path& dir);

// The ".dat" bytes of frames given as (first channel, second channel).
std::string frames(std::initializer_list<std::array<int, 2>> samples);

// Standard output of a run: the input name, then the record count.
std::string report(std::string_view inputName, long long records);

// A run that started, ended by itself with status 0 and wrote nothing on
// standard error.
void expectSuccess(const ChildResult& run);

// Standard error holding exactly one line, which mentions `name`.
::testing::AssertionResult isOneLineNaming(const std::string& err, std::string_view name);
