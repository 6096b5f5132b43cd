// Unbuffered writes of report text to one of the standard streams.
#pragma once

#include "platform/platform.h"

#include <string_view>

class ConsoleOut {
  public:
    using Sink = void (*)(void* context, std::string_view bytes);

    // Writes to the host stream; `lineEnd` ends every line.
    ConsoleOut(platform::Stream stream, std::string_view lineEnd);
    // Hands every piece to `sink` instead, for tests.
    ConsoleOut(Sink sink, void* context, std::string_view lineEnd);

    void write(std::string_view bytes) const;
    void endLine() const;

  private:
    platform::Stream stream_ = platform::Stream::standardOutput;
    Sink sink_ = nullptr;
    void* context_ = nullptr;
    std::string_view lineEnd_;
};

inline constexpr std::string_view REPORT_LINE_END = "\r\n";
