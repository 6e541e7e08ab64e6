/*
 * Tests the process-wide Log. A LogCapture records the lines logged on any thread while it exists,
 * and LogFile writes them to a rotating set of files of bounded size. Captured lines are compared
 * with the bare message text. Lines longer than 4096 bytes are cut on a character boundary, and a
 * note says how many bytes were left out. The file tests check sizes, owner-only permissions,
 * appending to an existing file, and which lines survive rotation.
 */
#include "platform/foundation/Log.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/TestEnvironment.h"

using platform::Log;
using platform::LogCapture;
using platform::LogFile;

TEST(Log, CapturesLinesFromEveryThreadWhileAlive) {
    // Logged before any capture exists, so it must be missing from the lines read later.
    Log::info("before the capture");
    std::vector<std::string> lines;
    {
        LogCapture capture;
        // Non-ASCII text must reach the capture byte for byte.
        Log::info("wifi网络");
        // join() runs before the next log call, which fixes the worker's line as the second one.
        std::thread worker([] { Log::error("from a worker"); });
        worker.join();
        // Debug lines are captured too: the expected list holds all three levels.
        Log::debug("details");
        EXPECT_TRUE(capture.contains("wifi网络"));
        EXPECT_TRUE(capture.contains("from a worker"));
        lines = capture.lines();
        // lines was copied just before clear(), so the final check still sees all three lines.
        capture.clear();
        EXPECT_TRUE(capture.lines().empty());
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"wifi网络", "from a worker", "details"}));
    Log::info("after the capture");  // no capture alive: nothing to crash into
}

TEST(Log, AddingLoggersTwiceAddsThemOnce) {
    Log::addConsoleLogger();
    Log::addConsoleLogger();
    // Each add is made twice. The test checks only that one warning still gives exactly one
    // captured line.
    Log::addSystemLogger("log-test");  // no system log daemon here: lines are dropped, never an error
    Log::addSystemLogger("log-test");
    LogCapture capture;
    Log::warning("once");
    EXPECT_EQ(capture.lines(), std::vector<std::string>{"once"});
}

namespace {

namespace fs = std::filesystem;

// Reads the whole file in binary mode, so multi-byte text comes back unchanged. A missing file
// gives an empty string, which makes the find checks fail.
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
    // Logged after the LogFile is destroyed, so it must be in none of the files.
    Log::info("after the file closed");

    std::string all;
    for (const char* name : {"app.log", "app.1.log", "app.2.log"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(fs::exists(logs / name));
        EXPECT_LE(fs::file_size(logs / name), 2048u);
        // After masking with perms::all, the mode must be exactly owner read and write: 0600.
        EXPECT_EQ(fs::status(logs / name).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write);
        all += fileText(logs / name);
    }
    // A count of 3 means app.log plus two rotated files and no fourth.
    EXPECT_FALSE(fs::exists(logs / "app.3.log"));
    EXPECT_EQ(all.find("line 0 "), std::string::npos);  // rotated out with the oldest file
    EXPECT_NE(all.find("line 98 "), std::string::npos);
    EXPECT_EQ(all.find("after the file closed"), std::string::npos);
    fs::remove_all(folder);
}

TEST(LogFile, NarrowsAnOpenFileItFindsAndReportsOneItCannotMake) {
    const fs::path folder = testsupport::makeTemporaryFolder();
    std::ofstream(folder / "old.log") << "from an earlier run\n";
    // The existing file starts out readable by group and others. Opening it must narrow the mode
    // to 0600 and keep its content.
    fs::permissions(folder / "old.log", fs::perms::owner_read | fs::perms::owner_write |
                                            fs::perms::group_read | fs::perms::others_read);
    // A regular file where a folder is needed, so the second LogFile cannot create its path.
    std::ofstream(folder / "plain") << "a file, not a folder";
    {
        LogFile file(folder / "old.log", 4096, 2);
        ASSERT_TRUE(file.isOpen());
        Log::warning("appended");
        EXPECT_EQ(fs::status(folder / "old.log").permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write);

        LogFile nowhere(folder / "plain" / "app.log", 4096, 2);
        EXPECT_FALSE(nowhere.isOpen());
        // Logged while the failed LogFile exists: the line must still reach the open one.
        Log::info("still logging");
    }
    const std::string text = fileText(folder / "old.log");
    // rfind at position 0 checks that the old content is still the prefix, so the file was
    // appended to, not truncated.
    EXPECT_EQ(text.rfind("from an earlier run\n", 0), 0u) << text;
    EXPECT_NE(text.find("appended"), std::string::npos);
    EXPECT_NE(text.find("still logging"), std::string::npos);
    fs::remove_all(folder);
}

TEST(Log, ALongLineKeepsItsFirstFourKiBAndSaysHowMuchWasLeftOut) {
    // 2000 three-byte characters, 6000 bytes in all.
    const std::string chinese = [] {
        std::string text;
        for (int i = 0; i < 2000; ++i) {
            text += "图";  // three bytes
        }
        return text;
    }();
    struct Case {
        const char* name;
        std::string line;
        std::string expected;
    };
    // Worked cuts: 4100 - 4096 = 4. The 23-byte prefix plus 4073 c's fill 4096 bytes, and 2500023
    // - 4096 = 2495927. 1365 characters take 4095 bytes, and 6000 - 4095 = 1905.
    const std::vector<Case> cases = {
        {"4096 bytes: whole", std::string(4096, 'a'), std::string(4096, 'a')},
        {"4100 bytes", std::string(4100, 'b'), std::string(4096, 'b') + " … (4 bytes left out)"},
        {"a 2.5 MB picture address", "http://127.0.0.1/p.png?" + std::string(2500000, 'c'),
         "http://127.0.0.1/p.png?" + std::string(4073, 'c') + " … (2495927 bytes left out)"},
        // 1365 whole characters fit in 4096 bytes; the 1366th is not cut in two.
        {"a cut between two characters", chinese, chinese.substr(0, 4095) + " … (1905 bytes left out)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh capture per case, so each case sees only its own line.
        LogCapture capture;
        Log::warning(c.line);
        EXPECT_EQ(capture.lines(), std::vector<std::string>{c.expected});
    }
}

// The client's log files: 1 MiB each and three of them, so 3 MiB in all, however long the lines
// from outside are.
TEST(LogFile, LinesLongerThanAFileStillKeepTheFilesWithinTheirTotal) {
    const fs::path folder = testsupport::makeTemporaryFolder();
    const fs::path logs = folder / "Logs";
    {
        // 1048576 bytes per file and 3 files, 3145728 bytes in all.
        LogFile file(logs / "marlevo.log", 1048576, 3);
        ASSERT_TRUE(file.isOpen());
        for (int i = 0; i < 6; ++i) {
            // The prefix is 39 bytes, so the line is 2560039 bytes, longer than a whole file. Only
            // its cut form fits: 2560039 - 4096 = 2555943 bytes left out, as checked below.
            Log::info("image " + std::to_string(i) + " failed: http://127.0.0.1/p.png?" +
                      std::string(2560000, 'x'));
            // 600 lines of about 1010 bytes each, about 600 KB per round, so six rounds force
            // several rotations.
            for (int j = 0; j < 600; ++j) {
                Log::info("line " + std::to_string(i) + "." + std::to_string(j) + " " +
                          std::string(1000, 'y'));
            }
        }
    }
    std::uintmax_t total = 0;
    std::string all;
    for (const char* name : {"marlevo.log", "marlevo.1.log", "marlevo.2.log"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(fs::exists(logs / name));
        EXPECT_LE(fs::file_size(logs / name), 1048576u);
        total += fs::file_size(logs / name);
        all += fileText(logs / name);
    }
    EXPECT_LE(total, 3145728u);
    EXPECT_FALSE(fs::exists(logs / "marlevo.3.log"));
    // Lines from the last round must survive rotation in full or in their cut form.
    EXPECT_NE(all.find("image 5 failed: http://127.0.0.1/p.png?xxxx"), std::string::npos);
    EXPECT_NE(all.find(" … (2555943 bytes left out)"), std::string::npos);
    EXPECT_NE(all.find("line 5.599 "), std::string::npos);
    fs::remove_all(folder);
}
