// A person's downloads session with the console program against the demo server: two packages,
// a pause and a continue, the install link, the program killed during a transfer, and the next
// run continuing it to the byte; a second program on the same app home refused.

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/PropertyList.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TestEnvironment.h"
#include "tests/tools/marlevo/DemoSession.h"
#include "tests/tools/marlevo/MarlevoProgram.h"
#include "tools/demo-server/DemoServer.h"
#include "tools/demo-server/GeneratedPackages.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using marlevo::demo::DemoServer;
using marlevo::demo::GeneratedPackages;
using marlevo::demo::ServerOptions;

using marlevo::console::programtest::TerminalMarlevo;
using marlevo::console::programtest::withoutTerminalControls;
using testsupport::readFile;
using testsupport::sha256Hex;
std::unique_ptr<DemoServer> demoServer(double throttle) {
    ServerOptions options = marlevo::console::DemoSession::inMemory();
    options.throttle = throttle;
    auto server = std::make_unique<DemoServer>(options, [](const std::string&, const std::string&) {});
    server->start();
    return server;
}

// The console program running a script, its output going to a file.
class ConsoleProgram {
public:
    ConsoleProgram(const fs::path& home, const std::string& server, const fs::path& script,
                   const fs::path& out) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        std::vector<std::string> arguments = {MARLEVO_PROGRAM, "--home",   home.string(),  "--server",
                                              server,          "--script", script.string()};
        std::vector<char*> argv;
        for (std::string& argument : arguments) {
            argv.push_back(argument.data());
        }
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
            ADD_FAILURE() << "cannot start " << argv[0];
            pid_ = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
    }
    ~ConsoleProgram() { kill(SIGKILL); }

    // Sends the signal (when still running) and waits; the exit code, or 128 + the signal.
    int kill(int signal) {
        if (pid_ <= 0) {
            return status_;
        }
        ::kill(pid_, signal);
        return wait();
    }
    int wait() {
        if (pid_ <= 0) {
            return status_;
        }
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return status_;
    }
    // Whether it ends within the time (real seconds); its status is then kept for wait().
    bool endsWithin(double seconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (pid_ > 0) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                break;
            }
            if (std::chrono::steady_clock::now() >= end) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }

private:
    pid_t pid_ = -1;
    int status_ = -1;
};

// Waits (real time, this test's own polling of the disk) until the predicate holds.
bool waitUntil(const std::function<bool()>& predicate, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        if (predicate()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return predicate();
}

void writeScript(const fs::path& file, const std::string& text) {
    std::ofstream(file) << text;
}

// The console program at a terminal against a demo server, a person typing at its prompt.
class DownloadsAtATerminal {
public:
    static constexpr double kLimit = 60;

    DownloadsAtATerminal(const fs::path& folder, const std::string& server)
        : terminal_({"--home", (folder / "app").string(), "--server", server},
                    {{"LC_ALL", "C.UTF-8"},
                     {"TERM", "xterm"},
                     {"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (folder / "no-bus").string()}}) {
        EXPECT_TRUE(terminal_.started());
        EXPECT_TRUE(terminal_.waitFor("marlevo> ", kLimit)) << printed();
    }

    // Types the command and waits until each text shows, in that order, and the prompt is back;
    // false when one does not show or the command fails ("error: ...").
    bool command(const std::string& line, const std::vector<std::string>& shows) {
        const std::size_t from = terminal_.output().size();
        terminal_.typeCharacters(line + "\r");
        for (const std::string& text : shows) {
            if (!terminal_.waitFor(text, kLimit)) {
                ADD_FAILURE() << line << " should show " << text << "\n" << printed();
                return false;
            }
        }
        if (!terminal_.waitFor("marlevo> ", kLimit)) {
            ADD_FAILURE() << line << " gives no prompt back\n" << printed();
            return false;
        }
        const std::string answer = withoutTerminalControls(terminal_.output().substr(from));
        if (answer.find("error: ") != std::string::npos) {
            ADD_FAILURE() << line << " failed:\n" << answer;
            return false;
        }
        return true;
    }
    bool waitFor(const std::string& text, double seconds) { return terminal_.waitFor(text, seconds); }
    int quit() {
        terminal_.typeCharacters("quit\r");
        return terminal_.waitForExit(kLimit);
    }
    std::string printed() const { return withoutTerminalControls(terminal_.output()); }

private:
    TerminalMarlevo terminal_;
};

std::uintmax_t sizeOf(const fs::path& file) {
    std::error_code error;
    const std::uintmax_t size = fs::file_size(file, error);
    return error ? 0 : size;
}

TEST(DownloadSession, KilledDuringATransferTheNextRunContinuesItToTheByte) {
    testsupport::TestEnvironment environment;
    const fs::path home = environment.home() / "app";
    const fs::path downloads = home / "Documents" / "DownLoad";
    const fs::path partial = downloads / "Temp" / "Marlevo 16M";
    const fs::path midPicture = environment.home() / "mid.png";
    const fs::path donePicture = environment.home() / "done.png";

    // First run: a slow server; the 1 MiB package, then the 16 MiB one (paused while waiting and
    // continued), the install link, a picture mid-transfer, and a kill. Slow enough (16 MiB in
    // over 30 s) that the transfer is still running after the script's commands, each of which
    // waits for the screen to stay the same while a progress bar moves.
    auto slow = demoServer(500000);
    const fs::path firstScript = environment.home() / "first.script";
    writeScript(firstScript,
                "open DownLoadViewController\n"
                "tap 下载 in row 0 0\n"
                "tap 下载 in row 0 1\n"
                "tap 暂停 in row 0 1\n"
                "expect 继续\n"
                "tap 继续 in row 0 1\n"
                "expect 安装\n"
                "tap 安装 in row 0 0\n"
                "opened\n"
                "expect 下载完成（1）\n"
                "snap " +
                    midPicture.string() +
                    "\n"
                    "wait 600\n");
    const fs::path firstOut = environment.home() / "first.out";
    {
        ConsoleProgram first(home, slow->baseUrl(), firstScript, firstOut);
        ASSERT_TRUE(waitUntil(
            [&] {
                return fs::exists(midPicture) && fs::exists(partial) &&
                       fs::file_size(partial) >= 2 * 1024 * 1024;
            },
            60))
            << readFile(firstOut);
        EXPECT_EQ(first.kill(SIGKILL), 128 + SIGKILL);
    }
    const std::string firstText = readFile(firstOut);
    EXPECT_NE(firstText.find("opened: itms-services://?action=download-manifest&url=https://127.0.0.1:8443/"),
              std::string::npos)
        << firstText;
    EXPECT_NE(firstText.find("/Documents/DownLoad/files/Marlevo%201M.plist"), std::string::npos);
    EXPECT_NE(firstText.find("[继续 #1]"), std::string::npos);
    const std::uint64_t kept = fs::file_size(partial);
    EXPECT_LT(kept, 16u * 1024 * 1024);
    EXPECT_FALSE(fs::exists(downloads / "files" / "Marlevo 16M.ipa"));  // never listed half done
    slow.reset();

    // Second run: the finished package is listed; starting the other continues its file.
    auto fast = demoServer(0);
    const fs::path secondScript = environment.home() / "second.script";
    writeScript(secondScript,
                "open DownLoadViewController\n"
                "expect 下载完成（1）\n"
                "tap 下载 in row 0 1\n"
                "expect 下载完成（2）\n"
                "snap " +
                    donePicture.string() +
                    "\n"
                    "delete 1 0\n"
                    "expect 下载完成（1）\n"
                    "quit\n");
    const fs::path secondOut = environment.home() / "second.out";
    ConsoleProgram second(home, fast->baseUrl(), secondScript, secondOut);
    EXPECT_EQ(second.wait(), 0) << readFile(secondOut);

    GeneratedPackages packages;
    const std::string package = readFile(downloads / "files" / "Marlevo 16M.ipa");
    EXPECT_EQ(package.size(), 16u * 1024 * 1024);
    std::string start(static_cast<std::size_t>(kept), '\0');
    GeneratedPackages::fill("marlevo-16m.ipa", 0, start);
    EXPECT_EQ(package.substr(0, kept), start);
    // The whole file, checked against the digest the server publishes.
    EXPECT_EQ(sha256Hex(package), packages.digestOf("marlevo-16m.ipa"));
    EXPECT_FALSE(fs::exists(partial));
    EXPECT_FALSE(fs::exists(downloads / "files" / "Marlevo 1M.ipa"));  // deleted with its row
    const auto rows = platform::PropertyList::readFile(downloads / "finishPlist.plist");
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 1u);
    EXPECT_EQ((*rows).at(0)["fILENAME"].stringValue(), "Marlevo 16M");
    EXPECT_TRUE(fs::exists(donePicture));
}

// The downloads screen left and opened again while a package downloads: the reopened screen
// shows it on the row that started it, with its bar and "暂停"; it pauses there (its file stops
// growing), continues, and its row says "安装" once it is filed.
TEST(DownloadSession, AReopenedScreenShowsTheRunningDownloadOnItsRowAndPausesIt) {
    testsupport::TestEnvironment environment;
    const fs::path partial = environment.home() / "app" / "Documents" / "DownLoad" / "Temp" / "Marlevo 16M";
    const fs::path picture = environment.home() / "reopened.png";
    auto server = demoServer(1000000);
    DownloadsAtATerminal console(environment.home(), server->baseUrl());
    ASSERT_TRUE(console.command("open DownLoadViewController", {"正在下载（7）"}));
    ASSERT_TRUE(console.command("tap 下载 in row 0 1", {"Marlevo 16M", "[暂停 #1]"}));
    ASSERT_TRUE(console.command("back", {"HomeViewController"}));
    // Row 1 shows its bar and "暂停"; row 5 (the same name and address) was never started.
    ASSERT_TRUE(console.command("open DownLoadViewController",
                                {"正在下载（7）", "0.1  Marlevo 16M  下载中  [", "%  [暂停 #1]",
                                 "0.5  Marlevo 16M  下载中  [下载 #5]"}));
    ASSERT_TRUE(console.command("snap " + picture.string(), {}));
    EXPECT_GT(sizeOf(picture), 0u);

    ASSERT_TRUE(console.command("tap 暂停 in row 0 1", {"[继续 #1]"}));
    const std::uintmax_t paused = sizeOf(partial);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_EQ(sizeOf(partial), paused);
    EXPECT_LT(paused, 16u * 1024 * 1024);

    ASSERT_TRUE(console.command("tap 继续 in row 0 1", {"[暂停 #1]"}));
    EXPECT_TRUE(console.waitFor("[安装 #1]", 120)) << console.printed();
    EXPECT_TRUE(console.command("expect 下载完成（1）", {}));
    EXPECT_EQ(console.quit(), 0) << console.printed();

    GeneratedPackages packages;
    const std::string package =
        readFile(environment.home() / "app" / "Documents" / "DownLoad" / "files" / "Marlevo 16M.ipa");
    EXPECT_EQ(package.size(), 16u * 1024 * 1024);
    EXPECT_EQ(sha256Hex(package), packages.digestOf("marlevo-16m.ipa"));
}

// A download that fails while the downloads screen is closed (its server goes away) shows on its
// row as failed when the screen is opened again: "重试", and its bar. The other row of the same
// name and address was never started and offers "下载".
TEST(DownloadSession, ADownloadThatFailedWhileTheScreenWasClosedOffersRetryWhenItOpens) {
    testsupport::TestEnvironment environment;
    const fs::path log = environment.home() / "app" / "Library" / "Logs" / "marlevo.log";
    const fs::path picture = environment.home() / "retry.png";
    auto server = demoServer(1000000);  // 16 MiB in 16 s
    DownloadsAtATerminal console(environment.home(), server->baseUrl());
    ASSERT_TRUE(console.command("open DownLoadViewController", {"正在下载（7）"}));
    ASSERT_TRUE(console.command("tap 下载 in row 0 1", {"Marlevo 16M", "[暂停 #1]"}));
    ASSERT_TRUE(console.command("back", {"HomeViewController"}));
    server.reset();
    ASSERT_TRUE(waitUntil([&] { return readFile(log).find("error = ") != std::string::npos; }, 60))
        << readFile(log);
    ASSERT_TRUE(console.command("open DownLoadViewController",
                                {"正在下载（7）", "0.1  Marlevo 16M  下载中  [", "%  [重试 #1]",
                                 "0.5  Marlevo 16M  下载中  [下载 #5]"}));
    ASSERT_TRUE(console.command("snap " + picture.string(), {}));
    EXPECT_GT(sizeOf(picture), 0u);
    EXPECT_EQ(console.quit(), 0) << console.printed();
}

// A finished package deleted from the finished section takes the "安装" of its row with it: the
// row says "下载" again, and "下载" fetches the package anew.
TEST(DownloadSession, ADeletedFinishedPackageTurnsItsRowBackToDownload) {
    testsupport::TestEnvironment environment;
    const fs::path files = environment.home() / "app" / "Documents" / "DownLoad" / "files";
    auto server = demoServer(0);
    DownloadsAtATerminal console(environment.home(), server->baseUrl());
    ASSERT_TRUE(console.command("open DownLoadViewController", {"正在下载（7）"}));
    // The screen is printed again when the download ends, at the prompt too.
    ASSERT_TRUE(console.command("tap 下载 in row 0 0", {"下载完成（1）", "Marlevo 1M  下载中  [安装]"}));

    ASSERT_TRUE(console.command("delete 1 0", {"下载完成（0）", "Marlevo 1M  下载中  [下载]"}));
    ASSERT_TRUE(console.command("expect 下载完成（0）", {}));
    EXPECT_FALSE(fs::exists(files / "Marlevo 1M.ipa"));
    ASSERT_TRUE(console.command("tap 下载 in row 0 0", {"下载完成（1）", "Marlevo 1M  下载中  [安装]"}));
    EXPECT_EQ(console.quit(), 0) << console.printed();
    EXPECT_EQ(sizeOf(files / "Marlevo 1M.ipa"), 1u * 1024 * 1024);
}

// Two clients on one app home, both starting the same package: they would write one partial
// file in Temp together, and one would file what both wrote as the package. The second is
// refused at its start, and the first files the package whole.
TEST(DownloadSession, ASecondClientOnTheHomeIsRefusedAndTheFirstFilesThePackageWhole) {
    testsupport::TestEnvironment environment;
    const fs::path home = environment.home() / "app";
    const fs::path downloads = home / "Documents" / "DownLoad";
    const fs::path partial = downloads / "Temp" / "Marlevo 16M";
    const fs::path filed = downloads / "files" / "Marlevo 16M.ipa";
    // 16 MiB in 4 s, so that the second starts while the first's transfer runs.
    auto server = demoServer(4000000);
    const fs::path script = environment.home() / "download.script";
    writeScript(script,
                "open DownLoadViewController\n"
                "tap 下载 in row 0 1\n"
                "wait 600\n");

    const fs::path firstOut = environment.home() / "first.out";
    const fs::path secondOut = environment.home() / "second.out";
    ConsoleProgram first(home, server->baseUrl(), script, firstOut);
    ASSERT_TRUE(waitUntil([&] { return fs::exists(partial) && fs::file_size(partial) > 0; }, 60))
        << readFile(firstOut);
    ConsoleProgram second(home, server->baseUrl(), script, secondOut);
    const bool secondEnded = second.endsWithin(30);
    EXPECT_TRUE(secondEnded) << readFile(secondOut);
    if (secondEnded) {
        EXPECT_NE(second.wait(), 0);
    }
    EXPECT_EQ(readFile(secondOut),
              "marlevo: the app home " + home.string() +
                  " is in use by another marlevo; one home serves one client at a time\n");

    ASSERT_TRUE(waitUntil([&] { return fs::exists(filed); }, 120)) << readFile(firstOut);
    first.kill(SIGTERM);
    second.kill(SIGKILL);
    const std::string package = readFile(filed);
    EXPECT_EQ(package.size(), 16u * 1024 * 1024);
    EXPECT_EQ(sha256Hex(package), GeneratedPackages().digestOf("marlevo-16m.ipa"));
    EXPECT_EQ(readFile(firstOut).find("重试"), std::string::npos) << readFile(firstOut);
}

}  // namespace
