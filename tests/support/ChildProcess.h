#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace testsupport {

// Set to "1" in the environment of a test program started by runTestInChild.
inline constexpr const char* kChildProcessVariable = "MARLEVO_TEST_CHILD";

struct ChildOptions {
    // Set in the child on top of the environment it inherits.
    std::map<std::string, std::string> environment;
    // A command to start the test program through, e.g. {"dbus-run-session", "--"}; found on PATH.
    // The program and its arguments are appended to it.
    std::vector<std::string> launcher;
};

// Runs this test program again with only the test named ("Suite.Name") and waits for it to end.
// Returns its exit status (0 when the test passed), 128 + the signal number when a signal ended it,
// or -1 when there is no such test or the program could not be started.
//
// What the child prints is shown on this program's output once it has ended; the child gets no other
// descriptor of this program. Whatever the child started (a session bus, a keyring daemon, a server),
// daemons that left their session included, is ended by pid once the child has ended and waited for,
// so that nothing of it runs on or holds this program's output.
int runTestInChild(const std::string& testName, const ChildOptions& options = {});

// runTestInChild for the test that is running now.
int runThisTestInChild(const ChildOptions& options = {});

// True in a test program started by runTestInChild.
bool isChildProcess();

}  // namespace testsupport

// First line of a test that only makes sense inside a child started by runTestInChild: elsewhere
// (a normal test run) the test is skipped.
#define SKIP_UNLESS_CHILD_PROCESS()                                         \
    do {                                                                    \
        if (!::testsupport::isChildProcess()) {                             \
            GTEST_SKIP() << "runs only in a child process of another test"; \
        }                                                                   \
    } while (false)
