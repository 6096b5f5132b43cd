/*
 * Lays out the files of a test case, lists what lies in a directory, and checks a run's result.
 * warningLines prefixes its texts and passes them to errorLines, which adds the line ends;
 * expectSuccess compares such a text with standard error byte for byte.
 */
#include "case_files.h"

#include "program_under_test.h"

#include <fstream>

void layFiles(const std::filesystem::path& dir, const std::vector<FileBytes>& files) {
    for (const FileBytes& file : files) {
        const std::filesystem::path path = dir / file.name;
        // For a plain name the parent is `dir` itself, so that is created too; directories that
        // exist are no error.
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary)
            .write(file.bytes.data(), static_cast<std::streamsize>(file.bytes.size()));
    }
}

std::set<std::string> filesIn(const std::filesystem::path& dir) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
        // is_directory follows links, so the second test is what lists a link to a directory as an
        // entry.
        if (!entry.is_directory() || entry.is_symlink())
            names.insert(entry.path().lexically_relative(dir).generic_string());
    }
    return names;
}

std::string errorLines(const std::vector<std::string>& lines) {
    // The Windows program ends its lines on standard error as the console
    // does.
    const std::string lineEnd = programUnderTest().program.extension() == ".exe" ? "\r\n" : "\n";
    std::string text;
    for (const std::string& line : lines)
        text += line + lineEnd;
    return text;
}

std::string warningLines(const std::vector<std::string>& warnings) {
    std::vector<std::string> lines;
    lines.reserve(warnings.size());
    for (const std::string& warning : warnings)
        lines.push_back("sampleconv: warning: " + warning);
    return errorLines(lines);
}

void expectSuccess(const ChildResult& run, const std::string& errors) {
    // The ASSERT checks leave the function early, since an exit status says nothing about a run
    // that did not start or end.
    ASSERT_EQ(run.startFailure, "");
    ASSERT_FALSE(run.timedOut) << "the run did not end";
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.err, errors);
}

::testing::AssertionResult isOneLineNaming(const std::string& err, std::string_view name) {
    // The first line feed must also be the last byte: "a\nb\n" fails, with one at 1 and the end at
    // 3.
    if (err.empty() || err.back() != '\n' || err.find('\n') != err.size() - 1)
        return ::testing::AssertionFailure() << "not one line: \"" << err << "\"";
    if (err.find(name) == std::string::npos)
        return ::testing::AssertionFailure() << "\"" << err << "\" does not name " << name;
    return ::testing::AssertionSuccess();
}
