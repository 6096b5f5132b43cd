#include "case_files.h"

#include <fstream>

void layFiles(const std::filesystem::path& dir, const std::vector<FileBytes>& files) {
    for (const FileBytes& file : files) {
        const std::filesystem::path path = dir / file.name;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary)
            .write(file.bytes.data(), static_cast<std::streamsize>(file.bytes.size()));
    }
}

std::string readFile(const std::filesystem::path& file) {
    std::error_code error;
    const auto size = std::filesystem::file_size(file, error);
    if (error) return {};
    std::string bytes(size, '\0');
    std::ifstream(file, std::ios::binary)
        .read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

std::set<std::string> filesIn(const std::filesystem::path& dir) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
        if (!entry.is_directory() || entry.is_symlink())
            names.insert(entry.path().lexically_relative(dir).generic_string());
    }
    return names;
}

std::string frames(std::initializer_list<std::array<int, 2>> samples) {
    std::string bytes;
    for (const auto& frame : samples) {
        for (const int sample : frame) {
            const auto pattern = static_cast<unsigned>(sample) & 0xFFFFu;
            bytes.push_back(static_cast<char>(pattern & 0xFFu));
            bytes.push_back(static_cast<char>(pattern >> 8));
        }
    }
    return bytes;
}

std::string report(std::string_view inputName, long long records) {
    return std::string(inputName) + "\r\n " + std::to_string(records) + " samples\r\n";
}

void expectSuccess(const ChildResult& run) {
    ASSERT_EQ(run.startFailure, "");
    ASSERT_FALSE(run.timedOut) << "the run did not end";
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.err, "");
}

::testing::AssertionResult isOneLineNaming(const std::string& err, std::string_view name) {
    if (err.empty() || err.back() != '\n' || err.find('\n') != err.size() - 1)
        return ::testing::AssertionFailure() << "not one line: \"" << err << "\"";
    if (err.find(name) == std::string::npos)
        return ::testing::AssertionFailure() << "\"" << err << "\" does not name " << name;
    return ::testing::AssertionSuccess();
}
