#include <gtest/gtest.h>

#include "platform/foundation/PropertyList.h"
#include "src/Core/Download/DownLoadListOperation.h"
#include "tests/Core/Download/QueueFixture.h"

using platform::PropertyList;
using platform::Value;
using namespace downloadtest;
namespace fs = std::filesystem;

namespace {

// Each state of the disk a kill can leave while a finished package is being filed (and one from a
// kill mid-transfer): the next start lists no half-filed package, and queueing it again ends with
// the package filed once, byte for byte.
TEST_F(QueueTest, AKillDuringFilingLeavesNoHalfFiledRowAndTheNextRunFinishesIt) {
    const std::string bytes = patternBytes(64 * 1024, 8);
    testsupport::FixtureFileOptions tagged;
    tagged.headers = {{"ETag", "\"k1\""}};
    server_.serveBytes("k.ipa", bytes, tagged);
    const fs::path temp = downloads() / "Temp";
    const fs::path files = downloads() / "files";
    const std::string url = server_.url("k.ipa");
    const Value info = Value::dictionary({{"fILENAME", Value("K")},
                                          {"uRL", Value(url)},
                                          {"time", Value("01-02 03:04:05")},
                                          {"basepath", Value("DownLoad")},
                                          {"tarpath", Value("files")},
                                          {"validator", Value("\"k1\"")},
                                          {"version", Value("\"k1\"")},
                                          {"length", Value("65536")}});
    const Value row = Value::dictionary({{"fILENAME", Value("K")},
                                         {"time", Value("01-02 03:04:05")},
                                         {"filepath", Value((files / "K").string())}});
    struct Case {
        const char* name;
        bool partialFile;  // Temp/K holds the whole package
        bool halfPartial;  // Temp/K holds half of it (killed mid-transfer)
        bool infoFile;
        bool package;   // files/K.ipa
        bool manifest;  // files/K.plist
        bool listed;    // finishPlist.plist has the row
        bool listedAtStart;
        std::string expectedRange;  // of the request when queued again; "-" when not queued
    };
    const std::vector<Case> cases = {
        {"killed mid-transfer", false, true, true, false, false, false, false, "bytes=32768-"},
        // Nothing names the version of the bytes there: the package comes whole.
        {"killed mid-transfer, no info file", false, true, false, false, false, false, false, ""},
        {"transfer done, info file written", true, false, true, false, false, false, false, "bytes=65536-"},
        {"package moved", false, false, true, true, false, false, false, "bytes=65536-"},
        {"manifest written", false, false, true, true, true, false, false, "bytes=65536-"},
        {"row stored, info file not yet removed", false, false, true, true, true, true, true, "-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(environment_.home() / "Documents");
        fs::create_directories(temp);
        fs::create_directories(files);
        if (c.partialFile) {
            writeFile(temp / "K", bytes);
        }
        if (c.halfPartial) {
            writeFile(temp / "K", bytes.substr(0, bytes.size() / 2));
        }
        if (c.infoFile) {
            ASSERT_TRUE(PropertyList::writeFile(temp / "K.plist", info));
        }
        if (c.package) {
            writeFile(files / "K.ipa", bytes);
        }
        if (c.manifest) {
            writeFile(files / "K.plist", "<plist/>");
        }
        if (c.listed) {
            ASSERT_TRUE(PropertyList::writeFile(downloads() / "finishPlist.plist", Value::array({row})));
        }

        // The next run's queue.
        auto next = std::make_shared<marlevo::DownLoadListOperation>();
        EXPECT_EQ(next->finishedlist()->size(), c.listedAtStart ? 1u : 0u);
        for (const auto& finished : *next->finishedlist()) {
            EXPECT_EQ(readFile(fs::path(*finished->targetPath()).string() + ".ipa"), bytes);
        }
        if (c.listedAtStart) {
            EXPECT_FALSE(fs::exists(temp / "K.plist"));  // the leftover commit marker goes
            continue;
        }
        const std::size_t before = server_.requestCount("k.ipa");
        const std::size_t noticesBefore = notices_.size();
        ASSERT_TRUE(next->downloadWithUrl(package("K", url), {}));
        ASSERT_TRUE(runUntilNotices(noticesBefore + 1));
        EXPECT_EQ(notices_.back().name, "RemoteFileOperListSucc");
        ASSERT_EQ(server_.requestCount("k.ipa"), before + 1);
        EXPECT_EQ(server_.requests("k.ipa").back().header("Range"), c.expectedRange);
        EXPECT_EQ(next->finishedlist()->size(), 1u);
        EXPECT_EQ(PropertyList::readFile(downloads() / "finishPlist.plist").value_or(Value()).size(), 1u);
        EXPECT_EQ(sha256Hex(readFile(files / "K.ipa")), sha256Hex(bytes));
        EXPECT_FALSE(fs::exists(temp / "K"));
        EXPECT_FALSE(fs::exists(temp / "K.plist"));
    }
}

}  // namespace
