#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/foundation/Files.h"
#include "platform/foundation/PropertyList.h"
#include "src/Core/Download/DownLoadListOperation.h"
#include "tests/Core/Download/QueueFixture.h"

using platform::Files;
using platform::PropertyList;
using platform::Value;
using namespace downloadtest;
namespace fs = std::filesystem;

namespace {

using Step = Files::WriteStep;

// Fails the atomic writes of one file at one step while it lives.
class WriteFault {
public:
    WriteFault(fs::path target, Step step) {
        Files::setWriteFaultForTesting([target = std::move(target), step](Step at, const fs::path& path) {
            return path == target && at == step;
        });
    }
    ~WriteFault() { Files::setWriteFaultForTesting(nullptr); }
    WriteFault(const WriteFault&) = delete;
    WriteFault& operator=(const WriteFault&) = delete;
};

// The names under the folder that are not the ones expected: a leftover temporary file shows here.
std::vector<std::string> namesIn(const fs::path& folder) {
    return Files::contentsOfDirectory(folder).value_or(std::vector<std::string>{"(unreadable)"});
}

class SaveFaultTest : public QueueTest {
protected:
    fs::path finishList() const { return downloads() / "finishPlist.plist"; }

    // Queues the package and runs until its end notice and its file work are through.
    void fetch(const std::shared_ptr<marlevo::AppListDATAS>& record) {
        ASSERT_TRUE(queue()->downloadWithUrl(record, {}));
        ASSERT_TRUE(runUntilNotices(notices_.size() + 1));
        queue()->waitForFileWork();
        environment_.loop().runUntilIdle();
    }
};

// A failure between the steps of the finished list's save (a kill, a full disk) keeps the list as it
// was: the package that was being filed goes back to Temp, and the list still names the first.
TEST_F(SaveFaultTest, TheFinishedListSurvivesAFailedSaveWhole) {
    const std::string bytes = patternBytes(20000, 51);
    server_.serveBytes("p.ipa", bytes);
    fetch(package("First", server_.url("p.ipa")));
    const std::optional<std::string> listed = Files::read(finishList());
    ASSERT_TRUE(listed);
    int index = 0;
    std::vector<std::shared_ptr<marlevo::AppListDATAS>> records;  // alive: notices name them by address
    for (const Step step : {Step::TemporaryCreated, Step::TemporaryWritten}) {
        SCOPED_TRACE(index);
        const std::string name = "Second" + std::to_string(index++);
        auto second = records.emplace_back(package(name, server_.url("p.ipa")));
        {
            WriteFault fault(finishList(), step);
            fetch(second);
        }
        EXPECT_EQ(noticesFor("RemoteFileOperListFailed", second.get()), 1);
        EXPECT_EQ(Files::read(finishList()), listed);
        const auto rows = PropertyList::readFile(finishList());
        ASSERT_TRUE(rows);
        ASSERT_EQ(rows->size(), 1u);
        EXPECT_EQ(rows->at(0)["fILENAME"].stringValue(), "First");
        EXPECT_EQ(readFile(downloads() / "Temp" / name), bytes);
        EXPECT_FALSE(fs::exists(downloads() / "files" / (name + ".ipa")));
        EXPECT_EQ(namesIn(downloads()), (std::vector<std::string>{"Temp", "files", "finishPlist.plist"}));
    }
}

TEST_F(SaveFaultTest, AnInfoFileSurvivesAFailedSaveWhole) {
    auto record = package("Info", "http://127.0.0.1:1/info.ipa");
    record->setTempPath((downloads() / "Temp" / "Info").string());
    record->setSIZE("1.00M");
    fs::create_directories(downloads() / "Temp");
    ASSERT_TRUE(queue()->saveDownloadFile(record));
    const fs::path info = downloads() / "Temp" / "Info.plist";
    const std::optional<std::string> saved = Files::read(info);
    for (const Step step : {Step::TemporaryCreated, Step::TemporaryWritten}) {
        record->setSIZE("2.00M");
        {
            WriteFault fault(info, step);
            EXPECT_FALSE(queue()->saveDownloadFile(record));
        }
        EXPECT_EQ(Files::read(info), saved);
        EXPECT_EQ(PropertyList::readFile(info).value_or(Value())["sIZE"].stringValue(), "1.00M");
        EXPECT_EQ(namesIn(downloads() / "Temp"), std::vector<std::string>{"Info.plist"});
    }
}

// The install manifest that is there already (of an earlier filing of that name) stays whole when
// the new one cannot be saved; the package is not filed and goes back to Temp.
TEST_F(SaveFaultTest, AManifestSurvivesAFailedSaveWhole) {
    const std::string bytes = patternBytes(20000, 52);
    server_.serveBytes("m.ipa", bytes);
    const fs::path manifest = downloads() / "files" / "Man.plist";
    writeFile(manifest, "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict/></plist>\n");
    int index = 0;
    std::vector<std::shared_ptr<marlevo::AppListDATAS>> records;  // alive: notices name them by address
    for (const Step step : {Step::TemporaryCreated, Step::TemporaryWritten}) {
        SCOPED_TRACE(index++);
        auto record = records.emplace_back(package("Man", server_.url("m.ipa")));
        {
            WriteFault fault(manifest, step);
            fetch(record);
        }
        EXPECT_EQ(noticesFor("RemoteFileOperListFailed", record.get()), 1);
        EXPECT_EQ(readFile(manifest), "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict/></plist>\n");
        EXPECT_EQ(namesIn(downloads() / "files"), std::vector<std::string>{"Man.plist"});
        EXPECT_EQ(readFile(downloads() / "Temp" / "Man"), bytes);
        EXPECT_FALSE(fs::exists(finishList()));
    }
}

}  // namespace
