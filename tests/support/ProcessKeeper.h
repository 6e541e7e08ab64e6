#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace testsupport {

// A program a test starts, with everything it starts in turn: a session bus, a keyring daemon, a
// server, daemons that leave their session included. It runs under a keeper process to which each
// of those comes back when its parent ends (a child subreaper). Once the program has ended, the
// keeper ends what is left, by pid (SIGTERM, then SIGKILL after ten seconds), waits for it and
// exits with the program's exit status, or 128 + the signal that ended the program. The program
// and the keeper get no descriptor of the test program but the three given.
//
// Everything is made before the keeper is forked: the test program has threads, so the keeper
// only makes calls that take no lock.
struct KeptProgram {
    const char* path = nullptr;    // the program file
    char* const* argv = nullptr;   // its arguments, argv[0] first, ending in nullptr
    char* const* envp = nullptr;   // its environment, ending in nullptr
    int input = -1;                // its standard input; -1 for /dev/null
    int output = -1;               // its standard output; -1 for /dev/null
    int error = -1;                // its standard error; -1 for /dev/null
    const char* folder = nullptr;  // the folder it starts in; nullptr for this one
};

// Forks the keeper, which starts the program; its pid (wait for it as for the program), or -1.
// SIGTERM to the keeper, or the end of the test program, ends the program at once (SIGKILL) and
// then what it started as above.
pid_t startKept(const KeptProgram& program);

// The processes whose environment holds the variable with the value: when a test gives what it
// starts a value of its own, those it started that still run.
std::vector<pid_t> processesCarrying(const std::string& variable, const std::string& value);

}  // namespace testsupport
