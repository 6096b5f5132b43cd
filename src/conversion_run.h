// The whole conversion from the argument list to the exit status.
#pragma once

#include "console_out.h"
#include "platform/vector_units.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// How far the frames may grow, how many bytes the input fetches at once and
// which kernels it reads with.
struct RunSettings {
    // The program's own sizes.
    RunSettings();
    RunSettings(std::size_t frameBytesLimit, std::size_t fetchBytes,
                VectorKernels vectorKernels = fastestKernels())
        : bufferLimit(frameBytesLimit), fetchSize(fetchBytes), kernels(vectorKernels) {}

    std::size_t bufferLimit;
    std::size_t fetchSize;
    VectorKernels kernels;
};

struct RunResult {
    int exitStatus = 0;
    std::int32_t records = 0;
};

// Writes the two report lines to `report` and any failure to `errors`.
RunResult runConversion(const std::vector<std::string>& arguments, const ConsoleOut& report,
                        const ConsoleOut& errors, const RunSettings& settings = {});
