// scripts/run as a person runs it: its help, the line it shows while it builds, "~" in the
// client's file arguments inside the private session it makes when there is no session bus, the
// terminal put back however the client ends, and nothing of a run left once its terminal closes.

#include <gtest/gtest.h>

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/TestEnvironment.h"
#include "tests/tools/marlevo/MarlevoProgram.h"

namespace marlevo::console {
namespace {

namespace fs = std::filesystem;
using programtest::EnvironmentChanges;
using programtest::ProgramResult;
using programtest::TerminalMarlevo;

// Bounds for a stuck script, not timings under test.
constexpr double kRunScriptLimit = 120;
constexpr double kBuildLineLimit = 60;

fs::path runScriptPath() {
    return programtest::sourceFolder() / "scripts" / "run";
}

void writeScratchFile(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

std::string scratchFileText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(RunScriptTest, SnapAndScriptWithATildeUseTheCallersHomeInThePrivateSession) {
    const fs::path scratch = testsupport::makeTemporaryFolder();
    const fs::path home = scratch / "home";
    fs::create_directories(home);
    writeScratchFile(home / "session.txt", "snap ~/x.png\n");
    // No session bus of the caller's: the client runs in a private session with a HOME of its own.
    const EnvironmentChanges changes = {
        {"HOME", home.string()},          {"DBUS_SESSION_BUS_ADDRESS", ""},
        {"MARLEVO_USER_HOME", ""},        {"MARLEVO_HOME", (scratch / "app").string()},
        {"DEMO_SERVER_ARGS", "--memory"}, {"BUILD_DIR", programtest::buildFolder().string()}};
    // The script named from the home folder, and by its full path.
    for (const std::string& script : {std::string("~/session.txt"), (home / "session.txt").string()}) {
        SCOPED_TRACE(script);
        fs::remove(home / "x.png");
        const ProgramResult result = programtest::runProgram(
            runScriptPath(), {"--no-build", "--script", script}, scratch, "", kRunScriptLimit, changes);
        EXPECT_EQ(result.code, 0) << result.out << result.err;
        EXPECT_NE(result.out.find(home.string() + "/x.png"), std::string::npos) << result.out;
        EXPECT_EQ(scratchFileText(home / "x.png").substr(0, 8), "\x89PNG\r\n\x1a\n")
            << result.out << result.err;
    }
    fs::remove_all(scratch);
}

TEST(RunScriptTest, TheHelpNamesTheScriptsOwnOptionsAndTheClients) {
    const fs::path scratch = testsupport::makeTemporaryFolder();
    const ProgramResult result =
        programtest::runProgram(runScriptPath(), {"--help"}, scratch, "", kRunScriptLimit,
                                {{"BUILD_DIR", programtest::buildFolder().string()}});
    EXPECT_EQ(result.code, 0) << result.err;
    for (const char* shown : {"--throttle BYTES_PER_SECOND", "--publish-every SECONDS", "--sms-code CODE",
                              "DEMO_SERVER_ARGS", "--no-build", "--script FILE", "--home DIR", "--verbose"}) {
        EXPECT_NE(result.out.find(shown), std::string::npos) << shown << "\n" << result.out;
    }
    // The help starts nothing.
    EXPECT_EQ(result.err.find("demo server"), std::string::npos) << result.err;
    fs::remove_all(scratch);
}

// A build folder whose Ninja build has four steps, the second of which waits for a file "go" in the
// folder, and whose programs are stand-ins: a demo server that says where it listens, a client that
// says how it was called.
fs::path stagedRunBuild(const fs::path& scratch) {
    fs::path build = scratch / "build";
    fs::create_directories(build);
    writeScratchFile(build / "CMakeCache.txt", "");
    writeScratchFile(scratch / "stub-server",
                     "#!/bin/sh\necho 'listening on http://127.0.0.1:1/'\nexec sleep 600\n");
    writeScratchFile(scratch / "stub-client", "#!/bin/sh\necho \"stub client: $*\"\n");
    writeScratchFile(
        build / "build.ninja",
        "rule run\n"
        "  command = $cmd\n"
        "build one: run\n"
        "  cmd = touch one\n"
        "build two: run | one\n"
        "  cmd = while [ ! -e go ]; do sleep 0.05; done; touch two\n"
        "build tools/marlevo/marlevo: run | two\n"
        "  cmd = mkdir -p tools/marlevo && cp ../stub-client tools/marlevo/marlevo && chmod +x "
        "tools/marlevo/marlevo\n"
        "build tools/demo-server/marlevo-demo-server: run | two\n"
        "  cmd = mkdir -p tools/demo-server && cp ../stub-server tools/demo-server/marlevo-demo-server && "
        "chmod +x tools/demo-server/marlevo-demo-server\n"
        "build marlevo: phony tools/marlevo/marlevo\n"
        "build marlevo-demo-server: phony tools/demo-server/marlevo-demo-server\n");
    return build;
}

// Lets the staged build's waiting step finish however the test ends, so no build is left waiting.
class StagedBuildRelease {
public:
    explicit StagedBuildRelease(fs::path build) : build_(std::move(build)) {}
    ~StagedBuildRelease() { release(); }
    void release() const { writeScratchFile(build_ / "go", ""); }

private:
    fs::path build_;
};

EnvironmentChanges stagedRunEnvironment(const fs::path& build) {
    // A session bus is named, so the stand-in client runs without a private session.
    return {{"BUILD_DIR", build.string()}, {"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent"}};
}

TEST(RunScriptTest, AtATerminalTheBuildingLineShowsTheStepsDoneAndThatAFirstBuildTakesMinutes) {
    const fs::path scratch = testsupport::makeTemporaryFolder();
    const fs::path build = stagedRunBuild(scratch);
    const StagedBuildRelease release(build);
    TerminalMarlevo run(runScriptPath(), {}, stagedRunEnvironment(build), scratch);
    ASSERT_TRUE(run.started());
    // One step of four done; the second waits until the line has been seen.
    ASSERT_TRUE(
        run.waitFor("scripts/run: building… 1/4 steps (a first build takes minutes)", kBuildLineLimit))
        << run.output();
    release.release();
    ASSERT_TRUE(run.waitFor("stub client: --server http://127.0.0.1:1/", kBuildLineLimit)) << run.output();
    EXPECT_EQ(run.waitForExit(kRunScriptLimit), 0);
    // The line is taken away before the client starts.
    const std::string& output = run.output();
    const std::size_t client = output.find("stub client:");
    const std::size_t lastLine = output.rfind("scripts/run: building…", client);
    EXPECT_NE(output.find("\r\x1b[K", lastLine), std::string::npos);
    EXPECT_LT(output.find("\r\x1b[K", lastLine), client);
    fs::remove_all(scratch);
}

TEST(RunScriptTest, WithoutATerminalTheBuildShowsOnePlainLine) {
    const fs::path scratch = testsupport::makeTemporaryFolder();
    const fs::path build = stagedRunBuild(scratch);
    writeScratchFile(build / "go", "");
    const ProgramResult result = programtest::runProgram(runScriptPath(), {}, scratch, "", kRunScriptLimit,
                                                         stagedRunEnvironment(build));
    EXPECT_EQ(result.code, 0) << result.err;
    EXPECT_EQ(result.out, "stub client: --server http://127.0.0.1:1/\n");
    EXPECT_EQ(result.err.rfind("scripts/run: building…\nscripts/run: demo server at http://127.0.0.1:1/", 0),
              0U)
        << result.err;
    fs::remove_all(scratch);
}

// A run of the real client under scripts/run at a terminal, in a scratch folder: its HOME, its
// temporary files (TMPDIR) and its app home are there, and every process of the run carries the
// folder's path in MARLEVO_RUN_TEST_MARK, so that the test finds them (and only them) in /proc.
// The script runs on the terminal itself, or as a person starts it: typed at an interactive shell.
class MarkedRun {
public:
    enum class Start { Script, AtAShell };

    MarkedRun(bool privateSession, Start start) : scratch_(testsupport::makeTemporaryFolder()) {
        fs::create_directories(scratch_ / "home");
        fs::create_directories(temporaryFolder());
        const EnvironmentChanges changes = {
            {"HOME", (scratch_ / "home").string()},
            {"TMPDIR", temporaryFolder().string()},
            {"MARLEVO_HOME", (scratch_ / "app").string()},
            {"MARLEVO_USER_HOME", ""},
            {"MARLEVO_RUN_TEST_MARK", scratch_.string()},
            {"DEMO_SERVER_ARGS", "--memory"},
            {"BUILD_DIR", programtest::buildFolder().string()},
            {"LC_ALL", "C.UTF-8"},
            {"TERM", "xterm"},
            {"PS1", "shell$ "},
            // No bus: the private session; else a bus named that is not there (no keyring).
            {"DBUS_SESSION_BUS_ADDRESS",
             privateSession ? "" : "unix:path=" + (scratch_ / "no-bus").string()}};
        if (start == Start::Script) {
            run_ = std::make_unique<TerminalMarlevo>(runScriptPath(), std::vector<std::string>{"--no-build"},
                                                     changes, scratch_);
            return;
        }
        run_ = std::make_unique<TerminalMarlevo>(
            "/bin/bash", std::vector<std::string>{"--norc", "--noprofile", "-i"}, changes, scratch_);
        if (run_->waitFor("shell$ ", kRunScriptLimit)) {
            run_->typeCharacters(runScriptPath().string() + " --no-build\r");
        }
    }
    ~MarkedRun() {
        run_.reset();
        // Whatever the run left (when the test fails), ended here.
        for (const pid_t pid : processes()) {
            ::kill(pid, SIGKILL);
        }
        std::error_code ignored;
        fs::remove_all(scratch_, ignored);
    }

    TerminalMarlevo& terminal() { return *run_; }
    fs::path temporaryFolder() const { return scratch_ / "tmp"; }

    // What the run left, for a failure's message: each process (name, pid, parent, state) and the
    // entries of the temporary folder.
    std::string leftovers() const {
        std::string text;
        for (const pid_t pid : processes()) {
            std::ifstream status("/proc/" + std::to_string(pid) + "/status");
            std::string name, state, parent;
            for (std::string line; std::getline(status, line);) {
                if (line.rfind("Name:", 0) == 0) {
                    name = line.substr(6);
                } else if (line.rfind("State:", 0) == 0) {
                    state = line.substr(7);
                } else if (line.rfind("PPid:", 0) == 0) {
                    parent = line.substr(6);
                }
            }
            text += name + " (pid " + std::to_string(pid) + ", parent " + parent + ", " + state + ")\n";
        }
        std::error_code error;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(temporaryFolder(), error)) {
            text += "left in the temporary folder: " + entry.path().string() + "\n";
        }
        return text;
    }

    // The processes of the run: those whose environment holds the mark.
    std::vector<pid_t> processes() const {
        const std::string mark = "MARLEVO_RUN_TEST_MARK=" + scratch_.string();
        std::vector<pid_t> found;
        std::error_code error;
        for (const fs::directory_entry& entry : fs::directory_iterator("/proc", error)) {
            const std::string name = entry.path().filename().string();
            if (name.find_first_not_of("0123456789") != std::string::npos) {
                continue;
            }
            std::ifstream in(entry.path() / "environ", std::ios::binary);
            std::string variable;
            while (std::getline(in, variable, '\0')) {
                if (variable == mark) {
                    found.push_back(static_cast<pid_t>(std::stol(name)));
                    break;
                }
            }
        }
        return found;
    }

    // The names of the run's processes, as /proc gives them ("dbus-daemon", "marlevo", ...).
    std::multiset<std::string> processNames() const {
        std::multiset<std::string> names;
        for (const pid_t pid : processes()) {
            std::string name;
            std::getline(std::ifstream("/proc/" + std::to_string(pid) + "/comm"), name);
            names.insert(name);
        }
        return names;
    }

    // The client's process, once it runs (0 past the limit).
    pid_t client(double limitSeconds) const {
        const fs::path program = fs::canonical(programtest::marlevoProgram());
        for (const auto end = deadline(limitSeconds); std::chrono::steady_clock::now() < end;) {
            for (const pid_t pid : processes()) {
                std::error_code error;
                if (fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", error) == program) {
                    return pid;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return 0;
    }

    // The process's state as /proc gives it ('T' while it is stopped), or '?' once it has gone.
    static char state(pid_t pid) {
        std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
        std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::size_t nameEnd = stat.rfind(") ");
        return nameEnd == std::string::npos || nameEnd + 2 >= stat.size() ? '?' : stat[nameEnd + 2];
    }

    // Whether the run has left no process and no temporary file, waiting up to the limit.
    bool goneWithin(double limitSeconds) const {
        for (const auto end = deadline(limitSeconds); std::chrono::steady_clock::now() < end;) {
            if (processes().empty() && fs::is_empty(temporaryFolder())) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return processes().empty() && fs::is_empty(temporaryFolder());
    }

private:
    static std::chrono::steady_clock::time_point deadline(double seconds) {
        return std::chrono::steady_clock::now() +
               std::chrono::milliseconds(static_cast<long>(seconds * 1000));
    }

    fs::path scratch_;
    std::unique_ptr<TerminalMarlevo> run_;
};

constexpr const char* kClientPrompt = "marlevo> ";

// With a session bus of the caller's, and in the private session scripts/run makes without one.
struct RunKind {
    const char* name;
    bool privateSession;
};

class RunScriptEndTest : public ::testing::TestWithParam<RunKind> {};

INSTANTIATE_TEST_SUITE_P(Sessions, RunScriptEndTest,
                         ::testing::Values(RunKind{"OwnBus", false}, RunKind{"PrivateSession", true}),
                         [](const ::testing::TestParamInfo<RunKind>& param) {
                             return std::string(param.param.name);
                         });

// A client killed at the prompt cannot put the terminal back itself: scripts/run does.
TEST_P(RunScriptEndTest, AClientKilledAtThePromptLeavesTheTerminalAsItWas) {
    MarkedRun run(GetParam().privateSession, MarkedRun::Start::Script);
    TerminalMarlevo& terminal = run.terminal();
    ASSERT_TRUE(terminal.started());
    const termios before = terminal.settings();
    ASSERT_NE(before.c_lflag & ICANON, 0u);
    ASSERT_TRUE(terminal.waitFor(kClientPrompt, kRunScriptLimit)) << terminal.output();
    ASSERT_EQ(terminal.settings().c_lflag & (ICANON | ECHO), 0u)
        << "the prompt reads keys one by one, unechoed";
    const pid_t client = run.client(kRunScriptLimit);
    ASSERT_GT(client, 0);

    ::kill(client, SIGKILL);

    terminal.waitForExit(kRunScriptLimit);
    const termios after = terminal.settings();
    EXPECT_NE(after.c_lflag & ICANON, 0u);
    EXPECT_NE(after.c_lflag & ECHO, 0u);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    EXPECT_TRUE(run.goneWithin(kRunScriptLimit)) << run.leftovers();
}

// The terminal's window closed while the client waits at the prompt (the shell it was started
// from hangs up its jobs): the script, the client, the demo server, the private session's
// dbus-daemon and keyring and the temporary folder all go.
TEST_P(RunScriptEndTest, AHangUpLeavesNothingOfTheRun) {
    MarkedRun run(GetParam().privateSession, MarkedRun::Start::AtAShell);
    TerminalMarlevo& terminal = run.terminal();
    ASSERT_TRUE(terminal.started());
    ASSERT_TRUE(terminal.waitFor(kClientPrompt, kRunScriptLimit)) << terminal.output();
    const std::multiset<std::string> running = run.processNames();
    EXPECT_EQ(running.count("marlevo"), 1u) << ::testing::PrintToString(running);
    EXPECT_EQ(running.count("marlevo-demo-se"), 1u) << ::testing::PrintToString(running);
    EXPECT_EQ(running.count("dbus-daemon"), GetParam().privateSession ? 1u : 0u)
        << ::testing::PrintToString(running);

    terminal.hangUp(kRunScriptLimit);

    EXPECT_TRUE(run.goneWithin(kRunScriptLimit)) << run.leftovers();
}

// Ctrl-\ at the prompt ends the run as the other signals that end it do: quietly (bash says
// nothing of a process that Ctrl-\ ended, nor prints the script's lines), with the terminal as
// the shell had it and nothing of the run left.
TEST_P(RunScriptEndTest, CtrlBackslashEndsTheRunQuietly) {
    MarkedRun run(GetParam().privateSession, MarkedRun::Start::AtAShell);
    TerminalMarlevo& terminal = run.terminal();
    ASSERT_TRUE(terminal.started());
    ASSERT_TRUE(terminal.waitFor(kClientPrompt, kRunScriptLimit)) << terminal.output();
    const std::size_t before = terminal.output().size();

    terminal.typeBytes("\x1c");

    ASSERT_TRUE(terminal.waitFor("shell$ ", kRunScriptLimit)) << terminal.output();
    // The shell runs its commands with the terminal it had: lines, and echo.
    terminal.typeCharacters("stty -a\r");
    ASSERT_TRUE(terminal.waitFor("shell$ ", kRunScriptLimit)) << terminal.output();
    const std::string said = terminal.output().substr(before);
    for (const char* unwanted : {"Quit", "scripts/run: line", "dbus-run-session", "--default-signal"}) {
        EXPECT_EQ(said.find(unwanted), std::string::npos) << unwanted << "\n" << said;
    }
    EXPECT_NE(said.find(" icanon"), std::string::npos) << said;
    EXPECT_NE(said.find(" echo "), std::string::npos) << said;
    terminal.typeCharacters("exit\r");
    EXPECT_TRUE(run.goneWithin(kRunScriptLimit)) << run.leftovers();
}

// Ctrl-C at the prompt reaches every process in the terminal's foreground group: under a run
// started at a shell only the client answers it (the line is dropped), and the demo server, the
// private session and the run itself go on; `quit` ends them all.
TEST_P(RunScriptEndTest, CtrlCAtThePromptLeavesTheRunGoingOn) {
    MarkedRun run(GetParam().privateSession, MarkedRun::Start::AtAShell);
    TerminalMarlevo& terminal = run.terminal();
    ASSERT_TRUE(terminal.started());
    ASSERT_TRUE(terminal.waitFor(kClientPrompt, kRunScriptLimit)) << terminal.output();
    const std::multiset<std::string> running = run.processNames();

    terminal.typeCharacters("tab 3");
    terminal.typeBytes("\x03");
    ASSERT_TRUE(terminal.waitFor("^C", kRunScriptLimit)) << terminal.output();
    terminal.typeCharacters("tab 2\r");

    // The Apps tab fetches its list from the demo server when it first shows.
    EXPECT_TRUE(terminal.waitFor("钢易通", kRunScriptLimit)) << terminal.output();
    EXPECT_EQ(run.processNames(), running);
    EXPECT_EQ(terminal.output().find("MineViewController"), std::string::npos) << terminal.output();
    terminal.typeCharacters("quit\r");
    EXPECT_TRUE(terminal.waitFor("shell$ ", kRunScriptLimit)) << terminal.output();
    terminal.typeCharacters("exit\r");
    EXPECT_TRUE(run.goneWithin(kRunScriptLimit)) << run.leftovers();
}

// Ctrl-Z with a line half typed stops the whole run (the script, its private session and the
// client), and the shell takes the terminal back as soon as the script has stopped, which may be
// before the client has answered the key, while it resets the terminal, or (on a loaded machine)
// before it has looked at the keys typed to the shell. After fg, every time, the prompt and the
// line come back and the line goes on to run. A client left stopped after fg is counted, continued
// by hand so that the rounds go on, and fails the test.
TEST(RunScriptJobControlTest, AfterCtrlZAndFgThePromptAndItsLineComeBackEveryTime) {
    constexpr int kRounds = 12;
    // How long after fg the line may take to come back before the client's state is looked at.
    constexpr double kRedrawLook = 2;
    MarkedRun run(true, MarkedRun::Start::AtAShell);
    TerminalMarlevo& terminal = run.terminal();
    ASSERT_TRUE(terminal.started());
    ASSERT_TRUE(terminal.waitFor(kClientPrompt, kRunScriptLimit)) << terminal.output();
    const pid_t client = run.client(kRunScriptLimit);
    ASSERT_GT(client, 0);

    int stalled = 0;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        terminal.typeCharacters("tab");
        terminal.typeBytes("\x1a");
        ASSERT_TRUE(terminal.waitFor("Stopped", kRunScriptLimit)) << terminal.output();
        ASSERT_TRUE(terminal.waitFor("shell$ ", kRunScriptLimit)) << terminal.output();
        terminal.typeCharacters("fg\r");
        bool drawn = terminal.waitFor(std::string(kClientPrompt) + "tab", kRedrawLook);
        if (!drawn && MarkedRun::state(client) == 'T') {
            ++stalled;
            ::kill(client, SIGCONT);
        }
        drawn = drawn || terminal.waitFor(std::string(kClientPrompt) + "tab", kRunScriptLimit);
        ASSERT_TRUE(drawn) << terminal.output();
        // The line goes on where it was and runs: News and Home in turn.
        const bool news = round % 2 == 0;
        terminal.typeCharacters(news ? " 1\r" : " 0\r");
        ASSERT_TRUE(
            terminal.waitFor(news ? "> NewsViewController ==" : "> HomeViewController ==", kRunScriptLimit))
            << terminal.output();
        ASSERT_TRUE(terminal.waitFor(kClientPrompt, kRunScriptLimit)) << terminal.output();
    }
    EXPECT_EQ(stalled, 0) << "the client stayed stopped after fg in " << stalled << " of " << kRounds
                          << " rounds";

    terminal.typeCharacters("quit\r");
    EXPECT_TRUE(terminal.waitFor("shell$ ", kRunScriptLimit)) << terminal.output();
    terminal.typeCharacters("exit\r");
    EXPECT_TRUE(run.goneWithin(kRunScriptLimit)) << run.leftovers();
}

// A Ctrl-Z that reaches the client while it cannot run (stopped, or not given the processor on a
// loaded machine until the shell's fg comes) is dropped by the system when fg continues the job: the
// client is only continued. The shell has written over its line meanwhile, so the prompt and the
// line come back all the same, and the line runs.
TEST(RunScriptJobControlTest, AfterAContinueWithoutItsCtrlZThePromptAndItsLineComeBack) {
    MarkedRun run(true, MarkedRun::Start::AtAShell);
    TerminalMarlevo& terminal = run.terminal();
    ASSERT_TRUE(terminal.started());
    ASSERT_TRUE(terminal.waitFor(kClientPrompt, kRunScriptLimit)) << terminal.output();
    const pid_t client = run.client(kRunScriptLimit);
    ASSERT_GT(client, 0);
    terminal.typeCharacters("tab");

    ::kill(client, SIGSTOP);
    for (int look = 0; look < 500 && MarkedRun::state(client) != 'T'; ++look) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(MarkedRun::state(client), 'T');
    terminal.typeBytes("\x1a");
    ASSERT_TRUE(terminal.waitFor("Stopped", kRunScriptLimit)) << terminal.output();
    ASSERT_TRUE(terminal.waitFor("shell$ ", kRunScriptLimit)) << terminal.output();
    terminal.typeCharacters("fg\r");

    ASSERT_TRUE(terminal.waitFor(std::string(kClientPrompt) + "tab", kRunScriptLimit)) << terminal.output();
    terminal.typeCharacters(" 1\r");
    EXPECT_TRUE(terminal.waitFor("> NewsViewController ==", kRunScriptLimit)) << terminal.output();
    ASSERT_TRUE(terminal.waitFor(kClientPrompt, kRunScriptLimit)) << terminal.output();
    terminal.typeCharacters("quit\r");
    EXPECT_TRUE(terminal.waitFor("shell$ ", kRunScriptLimit)) << terminal.output();
    terminal.typeCharacters("exit\r");
    EXPECT_TRUE(run.goneWithin(kRunScriptLimit)) << run.leftovers();
}

}  // namespace
}  // namespace marlevo::console
