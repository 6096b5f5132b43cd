// The ".dat" file, created only after the input has been read.
#pragma once

#include "platform/platform.h"
#include "sample_buffer.h"

#include <string_view>

class OutputFile {
  public:
    // False when the name was refused; the file system is then unchanged.
    bool create(std::string_view name);
    // All bytes of the buffer in one piece; nothing for an empty buffer.
    bool write(const SampleBuffer& buffer);
    // Flushes and closes; nothing when already closed.
    bool close();

    // The error number of the first failure, or 0.
    int error() const { return error_; }

  private:
    // Keeps `error` if it is the first failure; true when it is none.
    bool succeeded(int error);

    platform::File file_;
    int error_ = 0;
};
