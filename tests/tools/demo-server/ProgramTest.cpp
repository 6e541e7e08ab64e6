// The program as scripts start it: its first line names the address, SMS codes go to stdout, and
// SIGTERM or SIGINT end it cleanly; two started together on one fresh data folder both start.

#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/TestEnvironment.h"
#include "tools/demo-server/Database.h"
#include "tools/demo-server/ServerOptions.h"

// Passing environ to posix_spawn gives the child the test's environment, including the variables
// ScopedVariable sets.
extern char** environ;

namespace {

// The program, started with its stdout (and, when asked, its stderr) on a pipe the test reads
// line by line.
class RunningProgram {
public:
    // OnTheSamePipe sends stderr to the same pipe, so an error message arrives where the address
    // line was expected and shows up in the failure message.
    enum class Errors { Apart, OnTheSamePipe };

    explicit RunningProgram(std::vector<std::string> arguments, Errors errors = Errors::Apart) {
        int fds[2];
        if (pipe(fds) != 0) {
            ADD_FAILURE() << "no pipe";
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        if (errors == Errors::OnTheSamePipe) {
            posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
        }
        // The child drops the read end. Together with the parent closing the write end below, this
        // lets read return 0 once the program exits instead of blocking.
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        std::vector<std::string> command{MARLEVO_DEMO_SERVER_PROGRAM};
        command.insert(command.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        // argv points into command's strings, which stay alive until posix_spawn has returned.
        for (std::string& argument : command) {
            argv.push_back(argument.data());
        }
        argv.push_back(nullptr);
        // posix_spawn uses argv[0] as a path without searching PATH. On failure, pid_ is set to -1
        // so the destructor sends no signal.
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
            ADD_FAILURE() << "cannot start " << argv[0];
            pid_ = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        out_ = fds[0];
    }
    // Any program not stopped is killed and reaped, so a failed ASSERT does not leave a server
    // running.
    ~RunningProgram() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        close(out_);
    }

    // The next line of its stdout, without the line break; "" at the end.
    std::string readLine() {
        std::string line;
        char c = 0;
        // Reading one byte at a time takes nothing of the next line from the pipe. End of file or
        // a read error ends the line with what was read so far.
        while (read(out_, &c, 1) == 1 && c != '\n') {
            line.push_back(c);
        }
        return line;
    }

    // Sends the signal and waits; the exit status, or -1 when a signal ended it.
    int stop(int signal) {
        // Signal 0 delivers nothing, so stop(0) only waits for the program to exit on its own.
        kill(pid_, signal);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t pid_ = -1;
    int out_ = -1;
};

int portOf(const std::string& line) {
    const std::string start = "listening on http://127.0.0.1:";
    if (line.rfind(start, 0) != 0 || line.back() != '/') {
        return 0;
    }
    return std::stoi(line.substr(start.size(), line.size() - start.size() - 1));
}

TEST(DemoServerProgram, PrintsItsAddressAndSmsCodesAndStopsOnASignal) {
    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        // Port 0 leaves the choice of port to the system, and the chosen one is learnt from the
        // first line.
        RunningProgram program({"--port", "0", "--memory"});
        const std::string first = program.readLine();
        const int port = portOf(first);
        ASSERT_GT(port, 0) << first;

        httplib::Client client("127.0.0.1", port);
        const auto registered = client.Post("/mobile/common",
                                            "ADAPTER=MT1001&BRAND=iPhone&MODEL=iPhone&OS=iOS&OSVERSION=8.1&"
                                            "SCREEN=320%2C568&RESOLUTION=320%2C568&MIDU=&UQID=u1&OSID=&"
                                            "TVERSION=1.0.0&TYPE=B",
                                            "application/x-www-form-urlencoded");
        ASSERT_TRUE(registered);
        const std::string body = registered->body;
        // 13 is the length of "\"SIGNATURE\":\"", so at points at the signature's first character.
        // The signature then authorises the SMS request.
        const std::size_t at = body.find("\"SIGNATURE\":\"") + 13;
        const std::string signature = body.substr(at, body.find('"', at) - at);
        const auto sent = client.Post("/mobile/kvrcommon",
                                      "ADAPTER=KVR2104&TYPE=1&PHONE=13800000001&SIGNATURE=" + signature,
                                      "application/x-www-form-urlencoded");
        ASSERT_TRUE(sent);
        const std::string sms = program.readLine();
        EXPECT_EQ(sms.rfind("SMS code for 13800000001: ", 0), 0u) << sms;
        // The code is checked to be six characters after the prefix, without checking its digits.
        EXPECT_EQ(sms.size(), std::string("SMS code for 13800000001: ").size() + 6);

        // Both SIGTERM and SIGINT must end the program with exit status 0, not by the signal
        // itself.
        EXPECT_EQ(program.stop(signal), 0);
    }
}

// Sets an environment variable for the scope of a test.
class ScopedVariable {
public:
    // The previous value, if any, is kept so the destructor restores it. A null value unsets the
    // variable.
    ScopedVariable(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            old_ = old;
        }
        value != nullptr ? setenv(name, value, 1) : unsetenv(name);
    }
    ~ScopedVariable() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }

private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(DemoServerProgram, KeepsItsStoreInTheUsersDataFolder) {
    namespace fs = std::filesystem;
    const fs::path home = testsupport::makeTemporaryFolder();
    const fs::path inSources = marlevo::demo::ServerOptions::defaultDataDir() / "demo.sqlite";
    // Whether the store was already in the source tree is recorded first, so the check below only
    // catches a store created by this run.
    const bool wasInSources = fs::exists(inSources);
    {
        // The variable is set before the spawn, so the child inherits it through environ.
        ScopedVariable xdg("XDG_DATA_HOME", (home / "data").c_str());
        RunningProgram program({"--port", "0"});
        const int port = portOf(program.readLine());
        ASSERT_GT(port, 0);
        httplib::Client client("127.0.0.1", port);
        const auto registered = client.Post("/mobile/common",
                                            "ADAPTER=MT1001&BRAND=iPhone&MODEL=iPhone&OS=iOS&OSVERSION=8.1&"
                                            "SCREEN=320%2C568&RESOLUTION=320%2C568&MIDU=&UQID=u1&OSID=&"
                                            "TVERSION=1.0.0&TYPE=B",
                                            "application/x-www-form-urlencoded");
        ASSERT_TRUE(registered);
        // The program is stopped inside the block, so its store is written before the files are
        // checked and XDG_DATA_HOME is restored afterwards.
        EXPECT_EQ(program.stop(SIGTERM), 0);
    }
    EXPECT_TRUE(fs::exists(home / "data" / "marlevo-demo-server" / "demo.sqlite"));
    EXPECT_EQ(fs::exists(inSources), wasInSources) << "nothing written into the source tree";
    fs::remove_all(home);
}

// Two servers started together on a data folder never used before (two `scripts/run` at once):
// both make and fill the store, and both must start and answer. Several rounds, each on a fresh
// folder, as the race shows in some rounds only.
TEST(DemoServerProgram, TwoStartedTogetherOnAFreshDataFolderBothStart) {
    namespace fs = std::filesystem;
    constexpr int kRounds = 8;
    const fs::path folder = testsupport::makeTemporaryFolder();
    int bothStarted = 0;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        const fs::path data = folder / ("data" + std::to_string(round));
        // Each round gets a fresh data folder, set before both programs start so both race to
        // create the same store.
        ScopedVariable xdg("XDG_DATA_HOME", data.c_str());
        RunningProgram first({"--port", "0"}, RunningProgram::Errors::OnTheSamePipe);
        RunningProgram second({"--port", "0"}, RunningProgram::Errors::OnTheSamePipe);
        int started = 0;
        // The programs are served in turn. A program that failed to start prints its error in
        // place of an address, which the EXPECT message reports.
        for (RunningProgram* program : {&first, &second}) {
            const std::string line = program->readLine();
            const int port = portOf(line);
            EXPECT_GT(port, 0) << line;
            if (port == 0) {
                continue;
            }
            httplib::Client client("127.0.0.1", port);
            const auto registered =
                client.Post("/mobile/common",
                            "ADAPTER=MT1001&BRAND=iPhone&MODEL=iPhone&OS=iOS&OSVERSION=8.1&"
                            "SCREEN=320%2C568&RESOLUTION=320%2C568&MIDU=&UQID=u" +
                                std::to_string(started) + "&OSID=&TVERSION=1.0.0&TYPE=B",
                            "application/x-www-form-urlencoded");
            ASSERT_TRUE(registered);
            EXPECT_NE(registered->body.find("\"SIGNATURE\":\""), std::string::npos) << registered->body;
            EXPECT_EQ(program->stop(SIGTERM), 0);
            ++started;
        }
        // A round counts only if both programs answered.
        bothStarted += started == 2 ? 1 : 0;
        // The sample account (demo.json) was made once, with its 3 articles and 2 apps kept.
        marlevo::demo::Database store(data / "marlevo-demo-server" / "demo.sqlite");
        EXPECT_EQ(store.queryNumber("SELECT COUNT(*) FROM users WHERE phone = '13700137000'", {}), 1);
        EXPECT_EQ(store.queryNumber("SELECT COUNT(*) FROM article_favourites", {}), 3);
        EXPECT_EQ(store.queryNumber("SELECT COUNT(*) FROM app_favourites", {}), 2);
    }
    EXPECT_EQ(bothStarted, kRounds);
    fs::remove_all(folder);
}

TEST(DemoServerProgram, WhereTheStoreGoesAndWhereLinksPoint) {
    using marlevo::demo::ServerOptions;
    struct Case {
        const char* what;
        std::vector<std::string> arguments;
        // nullptr unsets the variable for the case.
        const char* xdgDataHome;  // nullptr: not set
        const char* home;
        std::string storeDir;
        std::string publicUrl;
    };
    // Without --data, the store sits in marlevo-demo-server under XDG_DATA_HOME when that is
    // absolute, and otherwise under HOME/.local/share. A public address without a path gains a
    // trailing '/'.
    const std::vector<Case> cases = {
        {"the XDG data folder", {}, "/x/data", "/h", "/x/data/marlevo-demo-server", ""},
        {"the default data folder", {}, nullptr, "/h", "/h/.local/share/marlevo-demo-server", ""},
        {"a relative XDG folder is ignored", {}, "rel", "/h", "/h/.local/share/marlevo-demo-server", ""},
        {"the data folder given", {"--data", "/d"}, "/x/data", "/h", "/d", ""},
        {"a public address",
         {"--public-url", "https://demo.example:8443"},
         "/x",
         "/h",
         "/x/marlevo-demo-server",
         "https://demo.example:8443/"},
        {"a public address with a path",
         {"--public-url", "http://10.0.0.2:8080/m/"},
         "/x",
         "/h",
         "/x/marlevo-demo-server",
         "http://10.0.0.2:8080/m/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedVariable xdg("XDG_DATA_HOME", c.xdgDataHome);
        ScopedVariable home("HOME", c.home);
        std::string error;
        const auto options = ServerOptions::parse(c.arguments, error);
        ASSERT_TRUE(options) << error;
        EXPECT_EQ(options->storeDir, c.storeDir);
        EXPECT_EQ(options->publicUrl, c.publicUrl);
    }
    // Each bad address is refused with a message: wrong scheme, no host, no scheme, a space, a
    // query, user info, or a script URL.
    for (const char* bad : {"ftp://demo.example/", "http://", "demo.example", "http://a b/", "http://h/?q=1",
                            "http://user@h/", "javascript:alert(1)"}) {
        SCOPED_TRACE(bad);
        std::string error;
        EXPECT_FALSE(ServerOptions::parse({"--public-url", bad}, error));
        EXPECT_FALSE(error.empty());
    }
}

TEST(DemoServerProgram, RefusesAnUnknownArgument) {
    // An unknown argument prints nothing on stdout and exits with status 2.
    RunningProgram program({"--verbose"});
    EXPECT_EQ(program.readLine(), "");
    EXPECT_EQ(program.stop(0), 2);
}

TEST(DemoServerProgram, HelpPrintsTheUsageAndExitsZero) {
    for (const char* help : {"--help", "-h"}) {
        SCOPED_TRACE(help);
        RunningProgram program({help});
        const std::string usage = program.readLine();
        EXPECT_EQ(usage.rfind("usage: marlevo-demo-server [--host 127.0.0.1] [--port N]", 0), 0u) << usage;
        EXPECT_NE(usage.find("[--throttle BYTES_PER_SECOND] [--sms-code CODE]"), std::string::npos) << usage;
        EXPECT_EQ(program.stop(0), 0);
    }
    // Asked for help among other arguments, the same.
    RunningProgram program({"--port", "0", "--help"});
    EXPECT_EQ(program.readLine().rfind("usage: marlevo-demo-server ", 0), 0u);
    EXPECT_EQ(program.stop(0), 0);
}

}  // namespace
