// The whole conversion from the argument list to the exit status.
#pragma once

#include "console_out.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// How far the frames may grow and how many bytes the input fetches at once.
struct RunSettings {
    // The program's own sizes.
    RunSettings();
    RunSettings(std::size_t frameBytesLimit, std::size_t fetchBytes)
        : bufferLimit(frameBytesLimit), fetchSize(fetchBytes) {}

    std::size_t bufferLimit;
    std::size_t fetchSize;
};

struct RunResult {
    int exitStatus = 0;
    std::int32_t records = 0;
};

// Writes the two report lines to `report` and any failure to `errors`.
RunResult runConversion(const std::vector<std::string>& arguments, const ConsoleOut& report,
                        const ConsoleOut& errors, const RunSettings& settings = {});
