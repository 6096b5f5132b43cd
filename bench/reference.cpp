// The converter a practised programmer would write for the typical file
// alone: three plain decimals to a line, no quotes, no exponents, no other
// number forms. It is the yardstick for sampleconv's speed, so it is written
// for speed the ordinary way and nothing more: the whole file in one read,
// fields split on blanks, commas and line ends, std::from_chars for each
// channel, and every frame written in one write.
//
//   bench_reference INPUT OUTPUT
//
// Its output must equal sampleconv's on the typical file; bench/run.sh
// compares them.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

bool flushToDisk(std::FILE* file) {
#ifdef _WIN32
    return _commit(_fileno(file)) == 0;
#else
    return fsync(fileno(file)) == 0;
#endif
}

bool isSeparator(char c) {
    return c == ' ' || c == '\t' || c == ',' || c == '\r' || c == '\n';
}

// Full scale is 32767; the product of a float and it is exact in double.
// Values that round outside the 16-bit range give -32768, like sampleconv.
std::int16_t toSample(float value) {
    const double product = static_cast<double>(value) * 32767.0;
    if (!(product >= -32768.5 && product < 32767.5)) return -32768;
    return static_cast<std::int16_t>(std::lrint(product)); // nearest, ties to even
}

bool readWhole(const char* name, std::vector<char>& text) {
    std::error_code error;
    const auto size = std::filesystem::file_size(name, error);
    if (error) return false;
    std::FILE* file = std::fopen(name, "rb");
    if (file == nullptr) return false;
    text.resize(static_cast<std::size_t>(size));
    const bool ok = std::fread(text.data(), 1, text.size(), file) == text.size();
    std::fclose(file);
    return ok;
}

// Waits until the bytes have reached the disk, as sampleconv does before its
// output takes its name.
bool writeWhole(const char* name, const std::vector<unsigned char>& bytes) {
    std::FILE* file = std::fopen(name, "wb");
    if (file == nullptr) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size() &&
                    std::fflush(file) == 0 && flushToDisk(file);
    return std::fclose(file) == 0 && ok;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: bench_reference INPUT OUTPUT\n");
        return 2;
    }
    std::vector<char> text;
    if (!readWhole(argv[1], text)) {
        std::fprintf(stderr, "bench_reference: cannot read %s\n", argv[1]);
        return 1;
    }
    std::vector<unsigned char> frames;
    frames.reserve(text.size() / 8); // about 36 bytes of text give 4 bytes

    const char* p = text.data();
    const char* const end = p + text.size();
    unsigned field = 0; // 0: the leading value, 1 and 2: the channels
    while (true) {
        while (p != end && isSeparator(*p))
            ++p;
        if (p == end) break;
        const char* const start = p;
        while (p != end && !isSeparator(*p))
            ++p;
        if (field != 0) {
            float value = 0.0f;
            std::from_chars(start, p, value);
            const auto sample = static_cast<std::uint16_t>(toSample(value));
            frames.push_back(static_cast<unsigned char>(sample & 0xFF));
            frames.push_back(static_cast<unsigned char>(sample >> 8));
        }
        field = field == 2 ? 0 : field + 1;
    }
    if (!writeWhole(argv[2], frames)) {
        std::fprintf(stderr, "bench_reference: cannot write %s\n", argv[2]);
        return 1;
    }
    std::printf("%s\n %zu samples\n", argv[1], frames.size() / 4);
    return 0;
}
