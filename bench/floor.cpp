// The floor of a conversion run: what any converter that reads its input in
// 8192-byte pieces and writes its output at once must spend, with no
// conversion at all. It reads the input with the system's raw read, touches
// every byte (a checksum and a count of line feeds), then writes a block of
// the output's size in one write and waits until it has reached the disk,
// as sampleconv does before the output takes its name.
//
//   bench_floor INPUT OUTPUT [BYTES]
//
// The output has BYTES bytes, or four for each line feed of the input: one
// frame per line, as sampleconv writes for the benchmark inputs. Prints the
// input name and the checksum, so that the reads cannot be optimised away.
// Builds on POSIX and with mingw-w64 (binary-mode _read and _write).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

constexpr unsigned PIECE = 8192; // the converter's own fetch size

#ifdef _WIN32
int openInput(const char* name) {
    return _open(name, _O_RDONLY | _O_BINARY);
}
int createOutput(const char* name) {
    return _open(name, _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY, _S_IREAD | _S_IWRITE);
}
long readPiece(int file, unsigned char* data) {
    return _read(file, data, PIECE);
}
long writeSome(int file, const unsigned char* data, std::size_t size) {
    return _write(file, data, static_cast<unsigned>(size));
}
int flushToDisk(int file) {
    return _commit(file);
}
int closeFile(int file) {
    return _close(file);
}
#else
int openInput(const char* name) {
    return open(name, O_RDONLY);
}
int createOutput(const char* name) {
    return open(name, O_WRONLY | O_CREAT | O_TRUNC, 0666);
}
long readPiece(int file, unsigned char* data) {
    return read(file, data, PIECE);
}
long writeSome(int file, const unsigned char* data, std::size_t size) {
    return write(file, data, size);
}
int flushToDisk(int file) {
    return fsync(file);
}
int closeFile(int file) {
    return close(file);
}
#endif

struct Scan {
    std::uint32_t checksum = 0;
    std::uint64_t lineFeeds = 0;
    bool failed = false;
};

// A fixed trip count lets the compiler do this in vector registers at -O2:
// the floor must cost about what a memory pass costs, not a loop per byte.
void touchPiece(const unsigned char (&piece)[PIECE], Scan& scan) {
    unsigned char folded = 0;
    std::uint16_t lineFeeds = 0; // at most PIECE
    for (unsigned i = 0; i < PIECE; ++i) {
        folded ^= piece[i];
        lineFeeds += piece[i] == '\n';
    }
    scan.checksum = (scan.checksum << 5 | scan.checksum >> 27) + folded;
    scan.lineFeeds += lineFeeds;
}

Scan scanInput(const char* name) {
    Scan scan;
    const int file = openInput(name);
    if (file < 0) {
        scan.failed = true;
        return scan;
    }
    unsigned char piece[PIECE];
    for (;;) {
        const long got = readPiece(file, piece);
        if (got <= 0) {
            scan.failed = got < 0;
            break;
        }
        // Zeros neither change the fold nor count as line feeds.
        std::memset(piece + got, 0, PIECE - static_cast<std::size_t>(got));
        touchPiece(piece, scan);
    }
    closeFile(file);
    return scan;
}

// The whole block goes to the system at once; only a short write (which a
// regular file does not give) makes a second call.
bool writeOutput(const char* name, const std::vector<unsigned char>& bytes) {
    const int file = createOutput(name);
    if (file < 0) return false;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const long put = writeSome(file, bytes.data() + done, bytes.size() - done);
        if (put <= 0) break;
        done += static_cast<std::size_t>(put);
    }
    const bool flushed = flushToDisk(file) == 0;
    return closeFile(file) == 0 && flushed && done == bytes.size();
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: bench_floor INPUT OUTPUT [BYTES]\n");
        return 2;
    }
    const Scan scan = scanInput(argv[1]);
    if (scan.failed) {
        std::fprintf(stderr, "bench_floor: cannot read %s\n", argv[1]);
        return 1;
    }
    const std::uint64_t size = argc == 4 ? std::strtoull(argv[3], nullptr, 10) : 4 * scan.lineFeeds;
    // Filled like a converter's frame buffer: every page is touched once.
    const std::vector<unsigned char> output(static_cast<std::size_t>(size),
                                            static_cast<unsigned char>(scan.checksum));
    if (!writeOutput(argv[2], output)) {
        std::fprintf(stderr, "bench_floor: cannot write %s\n", argv[2]);
        return 1;
    }
    std::printf("%s\n checksum %08lx\n", argv[1], static_cast<unsigned long>(scan.checksum));
    return 0;
}
