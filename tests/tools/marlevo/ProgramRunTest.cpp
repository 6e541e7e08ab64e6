// A program a test runs (a script of the tree, say) may start others that would outlive it: a
// server, a daemon of a private session. They end with it, and nothing of them is left running.

#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/ProcessKeeper.h"
#include "tests/support/TestEnvironment.h"
#include "tests/tools/marlevo/MarlevoProgram.h"

namespace marlevo::console {
namespace {

namespace fs = std::filesystem;

TEST(ProgramRunTest, WhatAProgramStartsEndsWithIt) {
    const fs::path folder = testsupport::makeTemporaryFolder();
    // A value only what this test starts carries.
    const std::string mark = folder.filename().string();
    struct Case {
        const char* what;
        std::string script;
        int code;
        std::string out;
    };
    const std::vector<Case> cases = {
        {"a process left in the background, holding the output", "sleep 600 & echo started", 0, "started\n"},
        {"a daemon that leaves its session, holding nothing",
         "setsid sleep 600 >/dev/null 2>&1 </dev/null & exit 3", 3, ""},
        {"a process that ignores SIGTERM", "trap '' TERM; (trap '' TERM; sleep 600) & echo started", 0,
         "started\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const programtest::ProgramResult result = programtest::runProgram(
            "/bin/sh", {"-c", c.script}, folder, "", 60, {{"MARLEVO_RUN_TEST_MARK", mark}});
        EXPECT_EQ(result.code, c.code) << result.err;
        EXPECT_EQ(result.out, c.out);
        const std::vector<pid_t> left = testsupport::processesCarrying("MARLEVO_RUN_TEST_MARK", mark);
        EXPECT_EQ(left, std::vector<pid_t>{}) << "processes the program started are still running";
        // Only processes this test started: they carry its mark.
        for (const pid_t pid : left) {
            kill(pid, SIGKILL);
        }
    }
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

}  // namespace
}  // namespace marlevo::console
