// Shared by the fuzz targets: one scratch file per process and a check that
// stops the run with a message libFuzzer keeps beside the reproducer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace fuzz {

[[noreturn]] inline void fail(const char* what, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, what);
    std::abort();
}

#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition)) ::fuzz::fail(#condition, __FILE__, __LINE__);                            \
    } while (false)

// A directory of this process whose path holds no ".", so that the output
// name built from a file in it stays in it. Removed when the process ends.
class ScratchFile {
  public:
    ScratchFile() {
        const char* base = "/dev/shm";
        struct stat info {};
        if (stat(base, &info) != 0 || !S_ISDIR(info.st_mode) || access(base, W_OK) != 0)
            base = "/tmp";
        directory_ = std::string(base) + "/sampleconv-fuzz-" + std::to_string(getpid());
        mkdir(directory_.c_str(), 0700);
        path_ = directory_ + "/input";
    }
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;
    ~ScratchFile() {
        std::remove(path_.c_str());
        std::remove((path_ + ".dat").c_str());
        rmdir(directory_.c_str());
    }

    // Replaces the file's contents with the bytes; returns its path.
    const std::string& write(const std::uint8_t* data, std::size_t size) const {
        std::FILE* file = std::fopen(path_.c_str(), "wb");
        FUZZ_CHECK(file != nullptr);
        FUZZ_CHECK(size == 0 || std::fwrite(data, 1, size, file) == size);
        FUZZ_CHECK(std::fclose(file) == 0);
        return path_;
    }

    const std::string& path() const { return path_; }

  private:
    std::string directory_;
    std::string path_;
};

// The one scratch file of this process, made on first use.
inline const ScratchFile& scratchFile() {
    static const ScratchFile file;
    return file;
}

} // namespace fuzz
