// What a run gives, as the tests state it: the report on standard output,
// the bytes of the frames file, and the typical record with its frame.
// Shared by the unit, end-to-end and Windows suites and the whole-run fuzz
// target, so it uses nothing of the test framework.
#pragma once

#include <array>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <string_view>

// Standard output of a run: the input name, then the record count.
inline std::string report(std::string_view inputName, long long records) {
    return std::string(inputName) + "\r\n " + std::to_string(records) + " samples\r\n";
}

// The ".dat" bytes of frames given as (first channel, second channel).
inline std::string frames(std::initializer_list<std::array<int, 2>> samples) {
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

// The typical record, 0.5 and -1 after the time, and its frame.
inline const std::string TYPICAL_RECORD = "0 0.5 -1\r\n";
inline const std::string TYPICAL_FRAME = frames({{16384, -32767}});

// All bytes of the file; empty when it cannot be read.
inline std::string readFile(const std::filesystem::path& file) {
    std::error_code error;
    const auto size = std::filesystem::file_size(file, error);
    if (error) return {};
    std::string bytes(size, '\0');
    std::ifstream(file, std::ios::binary)
        .read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}
