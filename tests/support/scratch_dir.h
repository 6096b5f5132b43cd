// A fresh directory per test, removed with everything in it afterwards.
#pragma once

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>

// Ties a randomly named directory under the system's temporary path to the object's lifetime, so
// paths from path() and write() are good only while the object lives.
class ScratchDir {
  public:
    ScratchDir() : path_(uniquePath()) { std::filesystem::create_directories(path_); }
    // A copy would hold the same path, and the first destructor to run would delete the directory
    // under the other.
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    ~ScratchDir() {
        // Takes the error instead of an exception, which would end the program on leaving a
        // destructor.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }

    const std::filesystem::path& path() const { return path_; }

    // Writes `bytes` to the file `name` in this directory; returns its path.
    std::string write(const std::string& name, std::string_view bytes) const {
        const std::filesystem::path file = path_ / name;
        // The temporary stream closes with this statement, before the caller gets the path.
        std::ofstream(file, std::ios::binary)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return file.string();
    }

    std::string read(const std::string& name) const {
        // A file that cannot be opened reads as empty.
        std::ifstream in(path_ / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

  private:
    static std::filesystem::path uniquePath() {
        std::random_device seed;
        return std::filesystem::temp_directory_path() /
               ("sampleconv-test-" + std::to_string(seed()) + std::to_string(seed()));
    }

    std::filesystem::path path_;
};
