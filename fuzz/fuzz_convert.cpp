// The whole conversion on arbitrary bytes: it always ends with status 0, the
// frames file holds exactly four bytes per reported record, and the result
// does not depend on how the input is split into fetches.
#include "fuzz_support.h"

#include "console_out.h"
#include "conversion_run.h"
#include "run_output.h"

#include <array>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace {

void collect(void* context, std::string_view bytes) {
    static_cast<std::string*>(context)->append(bytes);
}

bool exists(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    std::fclose(file);
    return true;
}

struct Outcome {
    RunResult result;
    std::string report;
    std::string errors;
    std::string frames;
    bool written = false;
};

Outcome convert(const std::string& input, const RunSettings& settings) {
    const std::string output = input + ".dat";
    std::remove(output.c_str());
    Outcome outcome;
    const ConsoleOut report(collect, &outcome.report, REPORT_LINE_END);
    const ConsoleOut errors(collect, &outcome.errors, "\n");
    outcome.result = runConversion({input}, report, errors, settings);
    outcome.written = exists(output);
    outcome.frames = readFile(output);
    return outcome;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& input = fuzz::scratchFile().write(data, size);

    const Outcome whole = convert(input, RunSettings{});
    FUZZ_CHECK(whole.result.exitStatus == 0);
    FUZZ_CHECK(whole.errors.empty());
    FUZZ_CHECK(whole.written);
    FUZZ_CHECK(whole.frames.size() == 4 * static_cast<std::size_t>(whole.result.records));
    FUZZ_CHECK(whole.report == report(input, whole.result.records));
    // A record consumes at least one byte, except the one of an empty file.
    FUZZ_CHECK(static_cast<std::size_t>(whole.result.records) <= size);

    // One fetch size taken from the input moves the boundaries further.
    const std::size_t derived = 1 + (size == 0 ? 0 : (data[0] * 31U + data[size - 1]) % 8191U);
    const std::array<std::size_t, 6> fetchSizes = {1, 2, 3, 5, 4096, derived};
    for (std::size_t fetchSize : fetchSizes) {
        const Outcome split = convert(input, RunSettings{SAMPLE_BUFFER_LIMIT, fetchSize});
        FUZZ_CHECK(split.result.exitStatus == 0);
        FUZZ_CHECK(split.result.records == whole.result.records);
        FUZZ_CHECK(split.frames == whole.frames);
        FUZZ_CHECK(split.report == whole.report);
    }

    // A full buffer stops the run after the frames that fit and writes nothing.
    if (whole.result.records >= 2) {
        const std::size_t fitting = static_cast<std::size_t>(whole.result.records) / 2;
        const Outcome full = convert(input, RunSettings{4 * fitting, FETCH_SIZE});
        FUZZ_CHECK(full.result.exitStatus == 1);
        FUZZ_CHECK(static_cast<std::size_t>(full.result.records) == fitting);
        FUZZ_CHECK(!full.written);
        FUZZ_CHECK(!full.errors.empty());
    }
    return 0;
}
