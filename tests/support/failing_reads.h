// Makes the reads of one file fail from a given byte on, for the life of a
// FailingReads: in a test program linked with --wrap=read (Linux only,
// where SAMPLECONV_READ_FAULTS is set). Every other read, and every read
// while none is alive, goes to the C library unchanged.
#pragma once

#include <cstdint>
#include <string>

class FailingReads {
  public:
    // The reads of `path` deliver its first `goodBytes` bytes (a read that
    // would reach past them is shortened to end there), and each read from
    // there on fails with `error`.
    FailingReads(const std::string& path, std::uint64_t goodBytes, int error);
    FailingReads(const FailingReads&) = delete;
    FailingReads& operator=(const FailingReads&) = delete;
    ~FailingReads();

    // How many reads have failed so far.
    int failedReads() const;
};
