// The few system calls on which the shared parts of the platform seam are
// built, each host's own. Only the seam's sources include this.
#pragma once

#include "platform/platform.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform::host {

// The descriptor of a standard stream.
int streamHandle(Stream stream);
// One read of at most `size` bytes: the count (0 at the end) or -1, with the
// error number in errno.
std::ptrdiff_t readSome(int handle, unsigned char* data, std::size_t size);
// One write of at most `size` bytes: the count or -1, with errno set.
std::ptrdiff_t writeSome(int handle, const unsigned char* data, std::size_t size);
// The error that a write taking no byte, and setting no error number,
// stands for.
int nothingWrittenError();
// Closes the descriptor; 0 or the error number.
int closeHandle(int handle);
// Creates a new file for writing, failing if the name exists: the
// descriptor, or -1 with errno set.
int createExclusive(const std::string& path);
// Where the file's own name begins in the host name `path`.
std::size_t nameStartOf(const std::string& path);
// What makes this run's names differ from another's: its process.
std::uint64_t processId();

} // namespace platform::host
