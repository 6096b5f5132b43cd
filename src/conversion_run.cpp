#include "conversion_run.h"

#include "frame.h"
#include "input/field_reader.h"
#include "input/text_input.h"
#include "names.h"
#include "output_file.h"
#include "sample_buffer.h"
#include "warnings.h"

#include <bit>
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

// A file that holds a zero byte before the end of its data is no text.
void reportNotText(const ConsoleOut& errors, const TextInput& input, const std::string& inputName,
                   const std::string& outputName) {
    const std::string where =
        "(a zero byte at offset " + std::to_string(input.zeroByteOffset()) + "); ";
    if (input.beginsAsUtf16()) {
        reportFailure(errors, {inputName, " is UTF-16 text, which sampleconv does not read ", where,
                               outputName,
                               " was not written; convert it with iconv -f UTF-16 -t UTF-8 first"});
        return;
    }
    reportFailure(errors,
                  {inputName, " is not a text file ", where, outputName, " was not written"});
}

void reportWarnings(const ConsoleOut& errors, const std::vector<std::string>& warnings) {
    for (const std::string& warning : warnings)
        reportFailure(errors, {"warning: ", warning});
}

// A frame's channels that had no sample of their own: counted, and the line
// of the first kept. Inline: a file of integer samples meets it with every
// record.
inline void noteOutOfRange(OutOfRangeValues& found, unsigned channels, const FieldReader& reader) {
    if (found.count == 0) [[unlikely]]
        found.firstLine = reader.channelLine(static_cast<std::size_t>(std::countr_zero(channels)));
    // Two bits at most.
    found.count += (channels & 1U) + (channels >> 1);
}

} // namespace

RunSettings::RunSettings() : bufferLimit(SAMPLE_BUFFER_LIMIT), fetchSize(FETCH_SIZE) {}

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

    FieldReader reader(input);
    OutOfRangeValues outOfRange;
    bool bufferFull = false;
    while (!input.atEnd()) {
        // The leading value only takes its place in the record; converting
        // it could change nothing, so its field is read and dropped.
        const FieldReader::Channels channels = reader.readChannels();
        const EncodedFrame frame = encodeFrameNoting(channels.first, channels.second);
        if (!frames.append(frame.bytes)) {
            bufferFull = true;
            break;
        }
        if (frame.outOfRange != 0) [[unlikely]]
            noteOutOfRange(outOfRange, frame.outOfRange, reader);
        ++result.records;
    }
    const int readError = input.readError();
    // A file that is no text fails as one that cannot be opened does: its
    // records are not worth a frame.
    if (input.zeroByteOffset() >= 0) {
        result.records = 0;
        reportCount(report, result.records);
        reportNotText(errors, input, inputName, outputName);
        input.close();
        result.exitStatus = 1;
        return result;
    }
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
        return result;
    }
    // The frames are written as the format reads the file; what in it may
    // not be what the user meant is told now, once.
    reportWarnings(errors, composeWarnings(reader, outOfRange, inputName, outputName));
    return result;
}
