/*
 * Makes permission bits count in a test even when the tests run as root, by changing the owner of
 * the files and the user of the run. Both functions look at the effective user: without root, one
 * does nothing and the other is a plain run. A test that takes write permission away calls
 * handOver first, while laying its files, and runUnprivileged afterwards.
 */
#include "unprivileged.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace fs = std::filesystem;

ChildResult runUnprivileged(const ScratchDir& dir, const ScratchDir& bin,
                            const std::vector<std::string>& arguments, RunOptions options) {
    if (::geteuid() == 0) {
        const fs::path copy = bin.path() / "sampleconv";
        fs::copy_file(programUnderTest().program, copy);
        // Mode 0755, for the copy and its directory alike: on the directory, the execute bits are
        // what let the other user reach the program inside.
        const auto open = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                          fs::perms::others_read | fs::perms::others_exec;
        fs::permissions(copy, open);
        fs::permissions(bin.path(), open);
        // Added, not set: a directory the case made read-only stays so.
        fs::permissions(dir.path(),
                        fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                            fs::perms::others_exec,
                        fs::perm_options::add);
        options.program = copy;
        options.runAs = NOBODY;
    }
    return runSampleconv(dir.path(), arguments, options);
}

void handOver(const ScratchDir& dir) {
    if (::geteuid() != 0) return;
    const auto give = [](const fs::path& path) {
        // lchown changes a symbolic link itself, so a link whose target does not exist yet is no
        // error. A failed assertion leaves only this lambda, and the loop below goes on.
        ASSERT_EQ(::lchown(path.c_str(), NOBODY, NOBODY), 0)
            << path << ": " << std::strerror(errno);
    };
    // Given separately, because the iterator yields what lies inside the directory but not the
    // directory itself.
    give(dir.path());
    for (const auto& entry : fs::recursive_directory_iterator(dir.path()))
        give(entry.path());
}
