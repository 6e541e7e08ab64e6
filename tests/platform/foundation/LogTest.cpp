#include "platform/foundation/Log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "tests/support/TestEnvironment.h"

using platform::Log;
using platform::LogCapture;
using platform::LogFile;

TEST(Log, CapturesLinesFromEveryThreadWhileAlive) {
    Log::info("before the capture");
    std::vector<std::string> lines;
    {
        LogCapture capture;
        Log::info("wifi网络");
        std::thread worker([] { Log::error("from a worker"); });
        worker.join();
        Log::debug("details");
        EXPECT_TRUE(capture.contains("wifi网络"));
        EXPECT_TRUE(capture.contains("from a worker"));
        lines = capture.lines();
        capture.clear();
        EXPECT_TRUE(capture.lines().empty());
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"wifi网络", "from a worker", "details"}));
    Log::info("after the capture");  // no capture alive: nothing to crash into
}

TEST(Log, AddingLoggersTwiceAddsThemOnce) {
    Log::addConsoleLogger();
    Log::addConsoleLogger();
    Log::addSystemLogger("log-test");  // no system log daemon here: lines are dropped, never an error
    Log::addSystemLogger("log-test");
    LogCapture capture;
    Log::warning("once");
    EXPECT_EQ(capture.lines(), std::vector<std::string>{"once"});
}

namespace {

namespace fs = std::filesystem;

std::string fileText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

TEST(LogFile, KeepsTheLinesInOwnerOnlyFilesOfBoundedSize) {
    const fs::path folder = testsupport::makeTemporaryFolder();
    const fs::path logs = folder / "Logs";
    {
        LogFile file(logs / "app.log", 2048, 3);
        ASSERT_TRUE(file.isOpen());
        for (int i = 0; i < 100; ++i) {
            Log::info("line " + std::to_string(i) + " " + std::string(60, 'x'));
        }
        // Every line is in the file as soon as it is written.
        EXPECT_NE(fileText(logs / "app.log").find("line 99 "), std::string::npos);
    }
    Log::info("after the file closed");

    std::string all;
    for (const char* name : {"app.log", "app.1.log", "app.2.log"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(fs::exists(logs / name));
        EXPECT_LE(fs::file_size(logs / name), 2048u);
        EXPECT_EQ(fs::status(logs / name).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write);
        all += fileText(logs / name);
    }
    EXPECT_FALSE(fs::exists(logs / "app.3.log"));
    EXPECT_EQ(all.find("line 0 "), std::string::npos);  // rotated out with the oldest file
    EXPECT_NE(all.find("line 98 "), std::string::npos);
    EXPECT_EQ(all.find("after the file closed"), std::string::npos);
    fs::remove_all(folder);
}

TEST(LogFile, NarrowsAnOpenFileItFindsAndReportsOneItCannotMake) {
    const fs::path folder = testsupport::makeTemporaryFolder();
    std::ofstream(folder / "old.log") << "from an earlier run\n";
    fs::permissions(folder / "old.log", fs::perms::owner_read | fs::perms::owner_write |
                                            fs::perms::group_read | fs::perms::others_read);
    std::ofstream(folder / "plain") << "a file, not a folder";
    {
        LogFile file(folder / "old.log", 4096, 2);
        ASSERT_TRUE(file.isOpen());
        Log::warning("appended");
        EXPECT_EQ(fs::status(folder / "old.log").permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write);

        LogFile nowhere(folder / "plain" / "app.log", 4096, 2);
        EXPECT_FALSE(nowhere.isOpen());
        Log::info("still logging");
    }
    const std::string text = fileText(folder / "old.log");
    EXPECT_EQ(text.rfind("from an earlier run\n", 0), 0u) << text;
    EXPECT_NE(text.find("appended"), std::string::npos);
    EXPECT_NE(text.find("still logging"), std::string::npos);
    fs::remove_all(folder);
}
