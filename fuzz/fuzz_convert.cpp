// The whole conversion on arbitrary bytes: it ends with status 0, the frames
// file holds exactly four bytes per reported record and standard error holds
// warnings alone, at most one of each kind, unless the data holds a zero
// byte, which fails the run without output; and the result, warnings
// included, does not depend on how the input is split into fetches.
#include "fuzz_support.h"

#include "console_out.h"
#include "conversion_run.h"
#include "input/text_input.h"
#include "run_output.h"
#include "sample_buffer.h"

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

// Text never holds a zero byte; the data ends at the first 0x1A.
bool holdsAZeroByte(const std::uint8_t* data, std::size_t size) {
    for (std::size_t i = 0; i < size && data[i] != 0x1A; ++i)
        if (data[i] == 0) return true;
    return false;
}

// The kind of a warning, told by how its text begins; kinds.size() for none.
std::size_t kindOf(std::string_view text) {
    // What follows a number at the start of `rest`, its digits grouped by
    // commas when `grouped`.
    const auto afterNumber = [](std::string_view rest, bool grouped) {
        std::size_t at = 0;
        while (at < rest.size() &&
               ((grouped && rest[at] == ',') || (rest[at] >= '0' && rest[at] <= '9')))
            ++at;
        return at == 0 ? std::string_view() : rest.substr(at);
    };
    if (text.starts_with("line ")) {
        const std::string_view rest = afterNumber(text.substr(5), false);
        if (rest.starts_with(" holds ")) return 0;
        if (rest.starts_with(", field ")) return 1;
        return 6;
    }
    if (text == "the last record is unfinished; its missing fields read as 0") return 2;
    if (afterNumber(text, true).starts_with(" channel value")) return 3;
    if (text.starts_with("the name was cut at the \".\" in \"")) return 4;
    return 6;
}

// Each line is a warning of a known kind, and no two are of one kind.
void checkWarnings(const std::string& errors) {
    std::array<int, 6> seen{};
    constexpr std::string_view PREFIX = "sampleconv: warning: ";
    for (std::size_t at = 0; at < errors.size();) {
        const std::size_t end = errors.find('\n', at);
        FUZZ_CHECK(end != std::string::npos);
        const std::string_view line(errors.data() + at, end - at);
        FUZZ_CHECK(line.starts_with(PREFIX));
        const std::size_t kind = kindOf(line.substr(PREFIX.size()));
        FUZZ_CHECK(kind < 5);
        FUZZ_CHECK(seen[kind]++ == 0);
        at = end + 1;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& input = fuzz::scratchFile().write(data, size);

    const Outcome whole = convert(input, RunSettings{});
    if (holdsAZeroByte(data, size)) {
        FUZZ_CHECK(whole.result.exitStatus == 1);
        FUZZ_CHECK(whole.result.records == 0);
        FUZZ_CHECK(!whole.written);
        FUZZ_CHECK(whole.errors.find("is not a text file") != std::string::npos ||
                   whole.errors.find("is UTF-16 text") != std::string::npos);
        FUZZ_CHECK(whole.errors.find('\n') == whole.errors.size() - 1);
    } else {
        FUZZ_CHECK(whole.result.exitStatus == 0);
        checkWarnings(whole.errors);
        FUZZ_CHECK(whole.written);
    }
    FUZZ_CHECK(whole.frames.size() == 4 * static_cast<std::size_t>(whole.result.records));
    FUZZ_CHECK(whole.report == report(input, whole.result.records));
    // A record consumes at least one byte, except the one of an empty file.
    FUZZ_CHECK(static_cast<std::size_t>(whole.result.records) <= size);

    // One fetch size taken from the input moves the boundaries further.
    const std::size_t derived = 1 + (size == 0 ? 0 : (data[0] * 31U + data[size - 1]) % 8191U);
    const std::array<std::size_t, 6> fetchSizes = {1, 2, 3, 5, 4096, derived};
    for (std::size_t fetchSize : fetchSizes) {
        const Outcome split = convert(input, RunSettings{SAMPLE_BUFFER_LIMIT, fetchSize});
        FUZZ_CHECK(split.result.exitStatus == whole.result.exitStatus);
        FUZZ_CHECK(split.result.records == whole.result.records);
        FUZZ_CHECK(split.frames == whole.frames);
        FUZZ_CHECK(split.report == whole.report);
        FUZZ_CHECK(split.errors == whole.errors);
    }

    // A full buffer stops the run after the frames that fit and writes nothing.
    if (whole.result.exitStatus == 0 && whole.result.records >= 2) {
        const std::size_t fitting = static_cast<std::size_t>(whole.result.records) / 2;
        const Outcome full = convert(input, RunSettings{4 * fitting, FETCH_SIZE});
        FUZZ_CHECK(full.result.exitStatus == 1);
        FUZZ_CHECK(static_cast<std::size_t>(full.result.records) == fitting);
        FUZZ_CHECK(!full.written);
        FUZZ_CHECK(!full.errors.empty());
    }
    return 0;
}
