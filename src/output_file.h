// The ".dat" file, created only after the input has been read.
//
// An existing output is replaced, never emptied: the frames go to a new
// hidden file beside it, which takes the output's name in one step once it
// is complete and on the disk. So the name holds the old file or the new
// one, whole, at every moment, and a failure leaves the old file as it was.
// Where no new file can be made there (a directory that may not be
// written), or the name is no regular file (a device), the file is emptied
// and written in place.
#pragma once

#include "platform/platform.h"

#include <span>
#include <string>
#include <string_view>

class OutputFile {
  public:
    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    // A new file that never took the output's name is removed.
    ~OutputFile();

    // False when the name was refused; the file system is then unchanged.
    // An existing output that may not be written is refused too.
    bool create(std::string_view name);
    // All the bytes in one piece; nothing for none.
    bool write(std::span<const unsigned char> bytes);
    // Flushes and closes; a new file then takes the output's name, unless
    // something failed, when it is removed. Nothing when already closed.
    bool close();

    // The error number of the first failure, or 0.
    int error() const { return error_; }

    // What the output name holds after a failed write or close.
    enum class Remains {
        oldFile,     // the file that was there before, as it was
        nothing,     // no file: there was none before
        partialFile, // a file written in place, incomplete
    };
    Remains remains() const;

  private:
    // Keeps `error` if it is the first failure; true when it is none.
    bool succeeded(int error);
    void abandonNewFile();

    platform::File file_;
    std::string target_;     // the file finally replaced, links followed
    std::string newFile_;    // the hidden new file while it is open or unplaced
    bool replacing_ = false; // false while writing in place
    bool hadOldFile_ = false;
    int error_ = 0;
};
