// Where the console program's log goes: a file in the app home, named once on standard error at
// start; on the terminal (standard error) only with --verbose, never on standard output.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/TestEnvironment.h"
#include "tests/tools/marlevo/DemoSession.h"
#include "tools/demo-server/DemoServer.h"

// Declared here so that posix_spawn hands the child the same environment as the test process.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// Reads the whole file byte for byte. A file that cannot be opened yields an empty string, so a
// missing output reads as "nothing printed".
std::string textOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// code stays -1 when the program could not be started at all.
struct ProgramRun {
    int code = -1;
    std::string out;
    std::string err;
};

// Runs the console program to its end with the arguments, its standard output and error kept apart.
ProgramRun runProgram(const std::vector<std::string>& arguments, const fs::path& folder) {
    // Both streams go to files in the folder. O_TRUNC empties them on every run, so a later case
    // sharing the folder never reads an earlier case's output.
    const fs::path outFile = folder / "program.out";
    const fs::path errFile = folder / "program.err";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard input is /dev/null, so the program sees end of input at once and never waits on the
    // test's terminal.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    // argv[0] is the program's full path, because posix_spawn, unlike posix_spawnp, does not
    // search PATH.
    std::vector<std::string> command{MARLEVO_PROGRAM};
    command.insert(command.end(), arguments.begin(), arguments.end());
    // argv points into command's strings, so command must outlive the spawn call.
    std::vector<char*> argv;
    for (std::string& argument : command) {
        argv.push_back(argument.data());
    }
    // posix_spawn needs argv to end with a null pointer.
    argv.push_back(nullptr);
    ProgramRun run;
    pid_t pid = -1;
    // On failure, the failure is recorded, the file actions are freed, and the run comes back with
    // code -1 and empty output.
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        ADD_FAILURE() << "cannot start " << argv[0];
        posix_spawn_file_actions_destroy(&actions);
        return run;
    }
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    // Blocks until the child ends, so both output files are complete before they are read.
    waitpid(pid, &status, 0);
    // Follows the shell convention for a killed child: 128 plus the signal number, e.g. SIGKILL
    // (9) gives 137.
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.out = textOf(outFile);
    run.err = textOf(errFile);
    return run;
}

TEST(ConsoleLog, GoesToAFileInTheHomeAndToStandardErrorOnlyWhenVerbose) {
    // The demo server keeps its state in memory, and its callback drops whatever it is given.
    marlevo::demo::DemoServer server(marlevo::console::DemoSession::inMemory(),
                                     [](const std::string&, const std::string&) {});
    server.start();
    const fs::path folder = testsupport::makeTemporaryFolder();
    // The program exits 0 only if the first screen shows "首页" before quit.
    std::ofstream(folder / "launch.script") << "expect 首页\nquit\n";

    struct Case {
        std::vector<std::string> options;
        bool logOnStandardError;
    };
    // Two runs: no option, which should keep the log off the terminal, and --verbose, which should
    // copy it to standard error.
    const std::vector<Case> cases{{{}, false}, {{"--verbose"}, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options.empty() ? "quiet" : "verbose");
        // A home of its own for each case, so the two log files never mix.
        const fs::path home = folder / (c.options.empty() ? "quiet" : "verbose");
        std::vector<std::string> arguments{"--home",   home.string(),
                                           "--server", server.baseUrl(),
                                           "--script", (folder / "launch.script").string()};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        const ProgramRun run = runProgram(arguments, folder);
        ASSERT_EQ(run.code, 0) << run.err << run.out;

        const fs::path logFile = home / "Library" / "Logs" / "marlevo.log";
        // rfind(x, 0) == 0 means standard error begins with the log line. The next check, which
        // searches from offset 1, makes sure the line appears only once.
        EXPECT_EQ(run.err.rfind("log: " + logFile.string() + "\n", 0), 0u) << run.err;
        EXPECT_EQ(run.err.find("log: ", 1), std::string::npos) << run.err;
        const std::string logged = textOf(logFile);
        // A request line in the file shows the log was actually written there, not merely named.
        EXPECT_NE(logged.find("HTTP POST "), std::string::npos) << logged;
        // Masked to the permission bits, the mode must be exactly 0600.
        EXPECT_EQ(fs::status(logFile).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write);

        EXPECT_EQ(run.out.find("HTTP POST "), std::string::npos) << run.out;
        // Comparing with the bool requires the request lines on standard error with --verbose and
        // forbids them there otherwise.
        EXPECT_EQ(run.err.find("HTTP POST ") != std::string::npos, c.logOnStandardError) << run.err;
    }
    fs::remove_all(folder);
}

TEST(ConsoleLog, ALogFileThatCannotBeMadeLeavesTheLogOnStandardError) {
    marlevo::demo::DemoServer server(marlevo::console::DemoSession::inMemory(),
                                     [](const std::string&, const std::string&) {});
    server.start();
    const fs::path folder = testsupport::makeTemporaryFolder();
    std::ofstream(folder / "launch.script") << "expect 首页\nquit\n";
    const fs::path home = folder / "home";
    // A plain file named Logs blocks the log folder from being created.
    fs::create_directories(home / "Library");
    std::ofstream(home / "Library" / "Logs") << "a file where the log folder would be";

    const ProgramRun run = runProgram({"--home", home.string(), "--server", server.baseUrl(), "--script",
                                       (folder / "launch.script").string()},
                                      folder);
    EXPECT_EQ(run.code, 0) << run.err << run.out;
    // The warning must be the first thing on standard error. The log then falls back to standard
    // error even without --verbose.
    EXPECT_EQ(run.err.rfind("marlevo: cannot write the log to " +
                                (home / "Library" / "Logs" / "marlevo.log").string() +
                                "; it goes to standard error\n",
                            0),
              0u)
        << run.err;
    EXPECT_NE(run.err.find("HTTP POST "), std::string::npos) << run.err;
    EXPECT_EQ(run.out.find("HTTP POST "), std::string::npos) << run.out;
    fs::remove_all(folder);
}

TEST(ConsoleLog, TheProgramsHelpListsVerbose) {
    const fs::path folder = testsupport::makeTemporaryFolder();
    const ProgramRun run = runProgram({"--help"}, folder);
    EXPECT_EQ(run.code, 0);
    // Two leading spaces match how the help indents its options.
    EXPECT_NE(run.out.find("  --verbose "), std::string::npos) << run.out;
    fs::remove_all(folder);
}

}  // namespace
