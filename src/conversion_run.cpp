#include "conversion_run.h"

#include "frame.h"
#include "input/field_reader.h"
#include "names.h"
#include "output_file.h"

#include <initializer_list>
#include <string>
#include <string_view>

namespace {

void reportCount(const ConsoleOut& report, std::int32_t records) {
    std::string count = " ";
    count += std::to_string(records);
    count += ' ';
    report.write(count);
    report.write("samples");
    report.endLine();
}

// One line on the error stream, made of the pieces given.
void reportFailure(const ConsoleOut& errors, std::initializer_list<std::string_view> pieces) {
    std::string line = "sampleconv: ";
    for (std::string_view piece : pieces)
        line += piece;
    errors.write(line);
    errors.endLine();
}

constexpr std::string_view USAGE = "usage: sampleconv NAME";

// A name that was meant as an option or a request for help.
bool looksLikeAnOption(std::string_view inputName) {
    return inputName.front() == '-' || inputName == "/?";
}

void reportOpenFailure(const ConsoleOut& errors, const std::string& inputName,
                       const std::string& outputName, int error) {
    if (inputName.empty()) {
        reportFailure(errors, {"no input name; ", USAGE});
        return;
    }
    const std::string_view hint = looksLikeAnOption(inputName) ? USAGE : std::string_view();
    reportFailure(errors, {"cannot open ", inputName, ": ", platform::describeError(error), "; ",
                           outputName, " was not written", hint.empty() ? "" : "; ", hint});
}

// What a failed write leaves under the output name, as the end of the
// failure line; a file written in place is simply incomplete.
std::string whatRemains(OutputFile::Remains remains, const std::string& outputName) {
    switch (remains) {
    case OutputFile::Remains::oldFile:
        return "; " + outputName + " was kept as it was";
    case OutputFile::Remains::nothing:
        return "; " + outputName + " was not written";
    case OutputFile::Remains::partialFile:
        break;
    }
    return {};
}

} // namespace

RunResult runConversion(const std::vector<std::string>& arguments, const ConsoleOut& report,
                        const ConsoleOut& errors, const RunSettings& settings) {
    const std::string inputName = makeInputName(arguments);
    const std::string outputName = makeOutputName(inputName);
    report.write(inputName);
    report.endLine();

    RunResult result;
    SampleBuffer frames(settings.bufferLimit);
    TextInput input(settings.fetchSize);
    // A mistyped name must not cost the user the output of an earlier run.
    if (!input.open(inputName)) {
        reportCount(report, result.records);
        reportOpenFailure(errors, inputName, outputName, input.openError());
        result.exitStatus = 1;
        return result;
    }

    FieldReader reader;
    bool bufferFull = false;
    while (!input.atEnd()) {
        reader.beginRecord(input);
        // The leading value only takes its place in the record; converting
        // it could change nothing, so its field is read and dropped.
        const FieldReader::Channels channels = reader.readChannels();
        if (!frames.append(encodeFrame(channels.first, channels.second))) {
            bufferFull = true;
            break;
        }
        ++result.records;
    }
    const int readError = input.readError();
    input.close();
    reportCount(report, result.records);

    // A half-read input must never replace a good output file.
    if (readError != 0) {
        reportFailure(errors, {"cannot read ", inputName, ": ", platform::describeError(readError),
                               "; ", outputName, " was not written"});
        result.exitStatus = 1;
        return result;
    }
    if (bufferFull) {
        const std::string cause =
            frames.outOfMemory()
                ? std::string("out of memory")
                : "more than " + std::to_string(frames.limit()) + " bytes of frames";
        reportFailure(errors, {cause, " after ", std::to_string(result.records), " records; ",
                               outputName, " was not written"});
        result.exitStatus = 1;
        return result;
    }

    OutputFile output;
    if (!output.create(outputName)) {
        reportFailure(
            errors, {"cannot create ", outputName, ": ", platform::describeError(output.error())});
        result.exitStatus = 1;
        return result;
    }
    output.write(frames.bytes());
    output.close();
    if (output.error() != 0) {
        reportFailure(errors,
                      {"cannot write ", outputName, ": ", platform::describeError(output.error()),
                       whatRemains(output.remains(), outputName)});
        result.exitStatus = 1;
    }
    return result;
}
