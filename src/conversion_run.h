// The whole conversion from the argument list to the exit status.
#pragma once

#include "console_out.h"
#include "input/text_input.h"
#include "sample_buffer.h"

#include <cstddef>
#include <string>
#include <vector>

struct RunSettings {
    std::size_t bufferLimit = SAMPLE_BUFFER_LIMIT;
    std::size_t fetchSize = FETCH_SIZE;
};

struct RunResult {
    int exitStatus = 0;
    std::int32_t records = 0;
};

// Writes the two report lines to `report` and any failure to `errors`.
RunResult runConversion(const std::vector<std::string>& arguments, const ConsoleOut& report,
                        const ConsoleOut& errors, const RunSettings& settings = {});
