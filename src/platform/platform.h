// The one seam between the converter and its host: process set-up, the
// argument list, the standard streams and raw file access. Everything that
// differs between POSIX and Windows lives behind these declarations.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Rounding to nearest, every floating-point exception masked, broken pipes
// that do not kill the process, standard output untranslated.
void prepareProcess();

// The arguments after the program name, as the host delivers them (split,
// unquoted and with wildcards expanded).
std::vector<std::string> arguments(int argc, char** argv);

enum class Stream { standardOutput, standardError };

// Writes the bytes at once, unbuffered; failures are ignored.
void writeStream(Stream stream, std::string_view bytes);

// The line end the host's own tools use on standard error.
std::string_view nativeLineEnd();

// The name as the host's file system must see it: both "/" and "\" separate
// directories.
std::string hostName(std::string_view name);

// The error of an input that exists but is no regular file (a directory, a
// FIFO, a socket); no system error number says that.
inline constexpr int NOT_A_REGULAR_FILE = -1;

// The system's text for an error number, or for NOT_A_REGULAR_FILE.
std::string describeError(int error);

// Memory for one buffer that grows up to a limit. Where the host can set
// room for the whole limit aside at once, the bytes never move as the block
// grows, and past its first 64 KiB the host may back it with large pages
// (2 MiB on x86-64 Linux), where one fault maps what would take hundreds;
// a large page is taken whole, so memory in use may then exceed the bytes
// written by up to one of them. Elsewhere the block grows on the C heap and
// may move. Either way memory is charged only for what resize() asked for.
class GrowingBlock {
  public:
    explicit GrowingBlock(std::size_t limit) : limit_(limit) {}
    GrowingBlock(const GrowingBlock&) = delete;
    GrowingBlock& operator=(const GrowingBlock&) = delete;
    ~GrowingBlock() { release(); }

    // Makes the first `size` bytes (at most the limit) writable, keeping
    // the bytes held; false, with nothing changed, when memory is short.
    bool resize(std::size_t size);
    // Gives the memory back; the block is then empty.
    void release();
    unsigned char* data() const { return data_; }
    std::size_t limit() const { return limit_; }

  private:
    bool resizeOnHeap(std::size_t size);
    void reserveRoom();

    std::size_t limit_;
    unsigned char* data_ = nullptr;
    std::size_t reserved_ = 0; // the room set aside; 0 while on the heap
    std::size_t writable_ = 0; // of the room, the bytes that may be written
    bool roomTried_ = false;
};

// What a name to be written finally names, once symbolic links are followed.
struct WriteTarget {
    enum class Kind {
        missing, // nothing of that name yet
        regular, // an ordinary file, which a new file may replace
        other,   // a directory, a device, a FIFO, a name that cannot be followed,
                 // or a file that no new file may replace (another user's, in a
                 // sticky directory)
    };
    std::string path; // the host's name of it (see hostName)
    Kind kind = Kind::other;
};

// Follows the symbolic links of `name` to the file they end at; a link to
// nothing ends at the name it points to.
WriteTarget findWriteTarget(std::string_view name);

// Whether the file at `path` (a host name) may be opened for writing; it is
// neither created nor changed. Returns 0 or the error number.
int checkWritable(const std::string& path);

// Puts the file at `from` in the place of the one at `to` (host names in one
// directory) in one step: at every moment `to` names the old file or the new
// one, whole. Returns 0 or the error number.
int replaceFile(const std::string& from, const std::string& to);

// Removes the file at `path` (a host name). Returns 0 or the error number.
int removeFile(const std::string& path);

// One open file, read or written as raw bytes. Move-only; the owner closes it.
class File {
  public:
    File() = default;
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    ~File();

    // Opens a regular file (or a device with a length) for reading without
    // blocking. Fails with NOT_A_REGULAR_FILE for directories, FIFOs and
    // sockets. On success `length` holds the size in bytes. Returns 0 or the
    // error number.
    int openForReading(std::string_view name, std::int64_t& length);
    // Creates the file, or empties an existing one, for writing. Nothing on
    // disk changes when it fails. Returns 0 or the error number.
    int createForWriting(std::string_view name);
    // Creates a new, empty file for writing in the directory of `path` (a
    // host name), under a unique hidden name: a full stop, the name of
    // `path`, a full stop and eight hexadecimal digits. On success `created`
    // holds its host name. Returns 0 or the error number.
    int createBeside(const std::string& path, std::string& created);
    // Gives the open file the permission bits of the file at `path` (a host
    // name) and, where the process may set them, its owner and group.
    // Whatever cannot be taken over is left as the new file has it.
    void takeAttributesOf(const std::string& path);
    // Waits until the bytes written have reached the disk. Returns 0 or the
    // error number.
    int flushToDisk();

    // Reads up to `size` bytes; returns the count (0 at the end) or -1 with
    // the error number in `error`.
    std::ptrdiff_t read(unsigned char* data, std::size_t size, int& error);
    // Writes all bytes; returns 0 or the error number.
    int writeAll(const unsigned char* data, std::size_t size);
    // Releases the file; returns 0 or the error number. Closing a closed file
    // does nothing and returns 0.
    int close();

    bool isOpen() const { return handle_ >= 0; }

  private:
    // The candidate name of createBeside's attempt `attempt`, `nameStart`
    // being where the file's own name begins in `path`.
    static std::string nameBeside(const std::string& path, std::size_t nameStart,
                                  std::uint64_t seed, unsigned attempt);

    int handle_ = -1;
};

} // namespace platform
