// The warnings of a run whose input converted but does not fit the layout
// its frames take for granted: one line each, composed once the run has
// ended from what the reader and the frame encoding counted on the way.
#pragma once

#include "input/field_reader.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The channel values that had no sample of their own and became the
// out-of-range sample, and the line of the first.
struct OutOfRangeValues {
    std::uint64_t count = 0;
    std::uint32_t firstLine = 0;
};

// The texts of the warnings, without the "sampleconv: warning: " before
// each: the lines that stop being regular, an unfinished last record,
// channel fields that are no numbers, values out of range, and an output
// name cut inside a directory part.
std::vector<std::string> composeWarnings(const FieldReader& reader,
                                         const OutOfRangeValues& outOfRange,
                                         std::string_view inputName, std::string_view outputName);

// A count with a comma between each group of three digits: 1,234.
std::string groupedCount(std::uint64_t count);
