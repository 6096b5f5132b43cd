// Runs that permissions must stop. As root nothing is refused, so there the
// program runs as "nobody" instead.
#pragma once

#include "program_under_test.h"
#include "scratch_dir.h"

#include <string>
#include <sys/types.h>
#include <vector>

inline constexpr uid_t NOBODY = 65534;

// Runs the program in `dir` as a user whom permissions stop. As root that
// is "nobody", with a copy of the program in `bin` that user may run, since
// the build tree may lie where nobody can reach it.
ChildResult runUnprivileged(const ScratchDir& dir, const ScratchDir& bin,
                            const std::vector<std::string>& arguments, RunOptions options = {});

// As root, gives `dir` and everything in it to the user runUnprivileged
// runs as, so that permission bits set afterwards mean for the run what
// they mean for a user in a directory of their own; otherwise nothing.
void handOver(const ScratchDir& dir);

#define SKIP_IF_NOT_STARTED(run)                                                                   \
    do {                                                                                           \
        if (!(run).startFailure.empty())                                                           \
            GTEST_SKIP() << "cannot run as an unprivileged user: " << (run).startFailure;          \
    } while (false)
