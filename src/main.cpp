/*
 * Prepares the process, runs the conversion on its arguments and returns the run's exit status, or
 * 1 when memory runs out.
 */
#include "conversion_run.h"
#include "platform/platform.h"

#include <new>

int main(int argc, char** argv) {
    platform::prepareProcess();
    const ConsoleOut report(platform::Stream::standardOutput, REPORT_LINE_END);
    const ConsoleOut errors(platform::Stream::standardError, platform::nativeLineEnd());
    try {
        // The argument list allocates strings too, so it is built inside the try.
        return runConversion(platform::arguments(argc, argv), report, errors).exitStatus;
    } catch (const std::bad_alloc&) {
        // Only the names and messages allocate; the frames never throw.
        errors.write("sampleconv: out of memory");
        errors.endLine();
        return 1;
    }
}
