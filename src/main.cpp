#include "conversion_run.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
    platform::prepareProcess();
    const ConsoleOut report(platform::Stream::standardOutput, REPORT_LINE_END);
    const ConsoleOut errors(platform::Stream::standardError, platform::nativeLineEnd());
    return runConversion(platform::arguments(argc, argv), report, errors).exitStatus;
}
