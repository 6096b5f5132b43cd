/*
 * Sends each non-empty piece straight to the sink if one is set, otherwise to the platform stream.
 */
#include "console_out.h"

// Only a view of lineEnd is kept, so its characters must outlive this object.
ConsoleOut::ConsoleOut(platform::Stream stream, std::string_view lineEnd)
    : stream_(stream), lineEnd_(lineEnd) {}

ConsoleOut::ConsoleOut(Sink sink, void* context, std::string_view lineEnd)
    : sink_(sink), context_(context), lineEnd_(lineEnd) {}

void ConsoleOut::write(std::string_view bytes) const {
    if (bytes.empty()) return;
    if (sink_ != nullptr) {
        sink_(context_, bytes);
    } else {
        platform::writeStream(stream_, bytes);
    }
}

void ConsoleOut::endLine() const {
    write(lineEnd_);
}
