/*
 * Checks how the DownLoadListOperation queue of QueueTest stores packages on disk: partial files
 * and their info plists under Temp, filed packages and install manifests under files, and the rows
 * of finishPlist.plist. A download is driven by queueing a record and running until a notice
 * arrives. The kFiledNotice notice marks a package as filed. Several tests edit the stored list by
 * hand and then build a fresh DownLoadListOperation, to check how a later launch reads it back,
 * which rows it skips, and how install links and removals behave.
 */
#include <gtest/gtest.h>

#include "platform/foundation/PropertyList.h"
#include "platform/ui/Application.h"
#include "src/Core/Download/DownLoadListOperation.h"
#include "tests/Core/Download/QueueFixture.h"
#include "tests/support/ScopedTimeZone.h"

using marlevo::AppListDATAS;
using marlevo::DownLoadListOperation;
using platform::PropertyList;
using platform::Value;
using namespace downloadtest;
namespace fs = std::filesystem;

namespace {

// Name of the notice the tests expect once a package has been filed; download() asserts it is the
// latest one.
constexpr char kFiledNotice[] = "RemoteFileOperListSucc";
constexpr char kManifestBase[] = "https://127.0.0.1:8443/";  // Resources/Services.plist

// Yields an empty Value when the file is missing or unreadable, so the size checks fail instead of
// the test crashing.
Value readPlist(const fs::path& path) {
    return PropertyList::readFile(path).value_or(Value());
}

// Keys of a dictionary Value in its iteration order; empty for anything that is not a dictionary.
std::vector<std::string> keysOf(const Value& dictionary) {
    std::vector<std::string> keys;
    if (const auto* entries = dictionary.asDictionary()) {
        for (const auto& [key, value] : *entries) {
            keys.push_back(key);
        }
    }
    return keys;
}

class StorageTest : public QueueTest {
protected:
    // Queues the package and runs until its end is told.
    void download(const std::shared_ptr<AppListDATAS>& record) {
        // Counted first, so the wait is for one new notice and not one left from an earlier
        // download.
        const std::size_t before = notices_.size();
        ASSERT_TRUE(queue()->downloadWithUrl(record, {}));
        ASSERT_TRUE(runUntilNotices(before + 1));
        ASSERT_EQ(notices_.back().name, kFiledNotice);
    }
};

// A record named with an extension is stored as name plus ".ipa" and name plus ".plist", while its
// paths and finished row keep the bare name.
TEST_F(StorageTest, ANameWithAnExtensionGetsItsSuffixesAppended) {
    testsupport::ScopedTimeZone zone("UTC");
    platform::ManualClock* clock = environment_.env().manualClock();
    // A fixed wall time in UTC makes the record's formatted time string predictable.
    clock->setWallTime(1772694489);  // 2026-03-05 07:08:09 UTC
    server_.serveBytes("a.ipa", "package bytes");
    auto record = package("a.ipa", server_.url("a.ipa"));
    // 13 is the length of "package bytes".
    record->setSIZE("13");
    ASSERT_TRUE(queue()->downloadWithUrl(record, {}));
    // Checked right after queueing, before the loop has run, so these are the record's starting
    // paths and flags.
    EXPECT_EQ(record->tempPath(), (downloads() / "Temp" / "a.ipa").string());
    EXPECT_EQ(record->targetPath(), (downloads() / "files" / "a.ipa").string());
    EXPECT_EQ(record->time(), "03-05 07:08:09");
    EXPECT_TRUE(record->isDownloading());
    EXPECT_TRUE(record->willDownloading());
    EXPECT_TRUE(record->isFirstReceived());
    EXPECT_FALSE(record->error());
    ASSERT_TRUE(runUntilNotices(1));

    // The ".ipa" suffix is appended even though the name already ends in ".ipa".
    EXPECT_EQ(readFile(downloads() / "files" / "a.ipa.ipa"), "package bytes");
    EXPECT_TRUE(fs::exists(downloads() / "files" / "a.ipa.plist"));
    // Once filed, neither the partial file nor its info plist stays in Temp.
    EXPECT_FALSE(fs::exists(downloads() / "Temp" / "a.ipa"));
    EXPECT_FALSE(fs::exists(downloads() / "Temp" / "a.ipa.plist"));
    const Value rows = readPlist(downloads() / "finishPlist.plist");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows.at(0),
              Value::dictionary({{"fILENAME", Value("a.ipa")},
                                 {"time", Value("03-05 07:08:09")},
                                 {"sIZE", Value("13")},
                                 {"filepath", Value((downloads() / "files" / "a.ipa").string())}}));
}

// saveDownloadFile writes Temp/<name>.plist with only the keys the record has; reading it back
// rebuilds the paths and takes the received size from the partial file on disk.
TEST_F(StorageTest, TheInfoFileHoldsItsKeysAndLeavesOutWhatTheRecordLacks) {
    auto record = package("NoSize", "http://127.0.0.1:1/x.ipa");
    record->setTempPath((downloads() / "Temp" / "NoSize").string());
    record->setTime("12-31 23:59:59");
    // Stored as given, but replaced by the partial file's real size when read back below.
    record->setFileReceivedSize("77");
    fs::create_directories(downloads() / "Temp");
    ASSERT_TRUE(queue()->saveDownloadFile(record));
    const Value info = readPlist(downloads() / "Temp" / "NoSize.plist");
    EXPECT_EQ(info, Value::dictionary({{"fILENAME", Value("NoSize")},
                                       {"uRL", Value("http://127.0.0.1:1/x.ipa")},
                                       {"time", Value("12-31 23:59:59")},
                                       {"basepath", Value("DownLoad")},
                                       {"tarpath", Value("files")},
                                       {"filerecievesize", Value("77")}}));

    // Read back: the paths are rebuilt, the received size is the partial file's.
    writeFile(downloads() / "Temp" / "NoSize", std::string(500, 'p'));
    // The 500-byte partial file written above becomes the received size, not the stored "77".
    auto read = queue()->getTempfile(downloads() / "Temp" / "NoSize.plist");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->fILENAME(), "NoSize");
    EXPECT_EQ(read->uRL(), "http://127.0.0.1:1/x.ipa");
    EXPECT_FALSE(read->sIZE());
    EXPECT_EQ(read->fileReceivedSize(), "500");
    EXPECT_EQ(read->targetPath(), (downloads() / "files" / "NoSize").string());
    EXPECT_FALSE(read->isDownloading());
    EXPECT_TRUE(read->isFirstReceived());
    // A partial file without an info file is not listed.
    writeFile(downloads() / "Temp" / "Lonely", "x");
    // Only partial files that have an info plist are listed, so "Lonely" is left out.
    const auto temps = queue()->getTempFiles();
    ASSERT_EQ(temps.size(), 1u);
    EXPECT_EQ(temps[0]->fILENAME(), "NoSize");

    // A finished row of a record without a size has no "sIZE" key.
    server_.serveBytes("n.ipa", "n");
    auto unsized = package("Unsized", server_.url("n.ipa"));
    download(unsized);
    const Value rows = readPlist(downloads() / "finishPlist.plist");
    // The unsized row holds only the name, path and time.
    EXPECT_EQ(keysOf(rows.at(0)), (std::vector<std::string>{"fILENAME", "filepath", "time"}));
}

// Two real downloads plus hand-added rows; on loading, only the real rows and the well-formed
// WithSuffix row remain.
TEST_F(StorageTest, TheFinishedListRoundTripsAndBadRowsAreSkipped) {
    server_.serveBytes("1.ipa", "one");
    server_.serveBytes("2.ipa", "two");
    // A non-ASCII name, to check it survives the write and the read.
    auto first = package("第一", server_.url("1.ipa"));
    first->setSIZE("3");
    auto second = package("Second", server_.url("2.ipa"));
    download(first);
    download(second);

    // Rows a stored list may hold that must not be taken: bad names, paths outside files/.
    Value rows = readPlist(downloads() / "finishPlist.plist");
    const std::string files = (downloads() / "files").string();
    // The rows appended here have a name with "..", a path outside files, a path that climbs out
    // through "..", a missing path, and a valid path ending in ".ipa".
    rows.append(Value::dictionary({{"fILENAME", Value("../evil")}, {"filepath", Value(files + "/evil")}}));
    rows.append(Value::dictionary({{"fILENAME", Value("Out")}, {"filepath", Value("/tmp/Out")}}));
    rows.append(
        Value::dictionary({{"fILENAME", Value("Climb")}, {"filepath", Value(files + "/../../Climb")}}));
    rows.append(Value::dictionary({{"fILENAME", Value("NoPath")}}));
    rows.append(Value::dictionary(
        {{"fILENAME", Value("WithSuffix")}, {"filepath", Value(files + "/WithSuffix.ipa")}}));
    ASSERT_TRUE(PropertyList::writeFile(downloads() / "finishPlist.plist", rows));

    // A fresh queue reads the stored list when it is constructed, as a later launch would.
    DownLoadListOperation loaded;
    const auto& list = *loaded.finishedlist();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0]->fILENAME(), "第一");
    EXPECT_EQ(list[0]->sIZE(), "3");
    EXPECT_EQ(list[0]->targetPath(), files + "/第一");
    EXPECT_EQ(list[0]->time(), first->time());
    EXPECT_EQ(list[1]->fILENAME(), "Second");
    EXPECT_FALSE(list[1]->sIZE());
    EXPECT_EQ(list[2]->targetPath(), files + "/WithSuffix");  // ".ipa" is taken off
}

// The manifest's asset URL and the install link both percent-encode the package name.
TEST_F(StorageTest, TheManifestAndTheInstallLinkNameTheFilesEncoded) {
    server_.serveBytes("e.ipa", "encoded");
    auto record = package("a b&c#d 中文", server_.url("e.ipa"));
    EXPECT_FALSE(queue()->insertApp(record));  // not finished yet
    download(record);

    // Drops the leading '/' of the absolute folder path, because the base already ends in '/'.
    const std::string encodedFolder = (downloads() / "files").string().substr(1);
    // The name with the space, '&', '#' and each UTF-8 byte of the non-ASCII characters
    // percent-encoded.
    const std::string encodedName = "a%20b%26c%23d%20%E4%B8%AD%E6%96%87";
    const Value manifest = readPlist(downloads() / "files" / "a b&c#d 中文.plist");
    const Value expected = Value::dictionary(
        {{"items",
          Value::array({Value::dictionary({
              {"assets",
               Value::array({Value::dictionary({
                   {"kind", Value("software-package")},
                   {"url", Value(std::string(kManifestBase) + encodedFolder + "/" + encodedName + ".ipa")},
               })})},
              {"metadata", Value::dictionary({{"bundle-identifier", Value("com.PLR.soft")},
                                              {"bundle-version", Value("2.0.2")},
                                              {"kind", Value("software")},
                                              {"title", Value("a b&c#d 中文")}})},
          })})}});
    EXPECT_EQ(manifest, expected);

    // openedURLs lists every URL the application was asked to open, so the counts below show how
    // many install links each call produced.
    auto& application = platform::Application::shared();
    EXPECT_TRUE(queue()->insertApp(record));
    ASSERT_EQ(application.openedURLs().size(), 1u);
    EXPECT_EQ(application.openedURLs()[0],
              "itms-services://?action=download-manifest&url=" + std::string(kManifestBase) + encodedFolder +
                  "/" + encodedName + ".plist");

    // Listed twice (a stored list that holds the row twice): still one install per tap.
    Value rows = readPlist(downloads() / "finishPlist.plist");
    ASSERT_EQ(rows.size(), 1u);
    // Duplicates the only row, so the loaded list holds the same package twice.
    rows.append(rows.at(0));
    ASSERT_TRUE(PropertyList::writeFile(downloads() / "finishPlist.plist", rows));
    DownLoadListOperation loaded;
    ASSERT_EQ(loaded.finishedlist()->size(), 2u);
    // Tapping the duplicate row opens exactly one more link.
    EXPECT_TRUE(loaded.insertApp(loaded.finishedlist()->at(1)));
    EXPECT_EQ(application.openedURLs().size(), 2u);

    // No manifest: nothing is opened.
    fs::remove(downloads() / "files" / "a b&c#d 中文.plist");
    EXPECT_FALSE(queue()->insertApp(record));
    EXPECT_EQ(application.openedURLs().size(), 2u);
}

// With two rows naming the same file, removing one row leaves the file, and removing the last one
// deletes the package and its manifest.
TEST_F(StorageTest, RemovingAFinishedRowKeepsFilesAnotherRowNames) {
    server_.serveBytes("d.ipa", "dup");
    download(package("Dup", server_.url("d.ipa")));
    // A stored list that holds the row twice.
    Value rows = readPlist(downloads() / "finishPlist.plist");
    ASSERT_EQ(rows.size(), 1u);
    rows.append(rows.at(0));
    ASSERT_TRUE(PropertyList::writeFile(downloads() / "finishPlist.plist", rows));
    auto loaded = std::make_shared<DownLoadListOperation>();
    ASSERT_EQ(loaded->finishedlist()->size(), 2u);
    const auto first = loaded->finishedlist()->at(0);
    const auto second = loaded->finishedlist()->at(1);

    // waitForFileWork is called before each look at the disk, so the file work that
    // removeFinishedFile started has ended.
    EXPECT_TRUE(loaded->removeFinishedFile(first));
    loaded->waitForFileWork();
    EXPECT_EQ(readPlist(downloads() / "finishPlist.plist").size(), 1u);
    EXPECT_TRUE(fs::exists(downloads() / "files" / "Dup.ipa"));  // the other row names it

    EXPECT_TRUE(loaded->removeFinishedFile(second));
    // A row that was already removed is refused.
    EXPECT_FALSE(loaded->removeFinishedFile(second));
    loaded->waitForFileWork();
    EXPECT_EQ(readPlist(downloads() / "finishPlist.plist").size(), 0u);
    EXPECT_FALSE(fs::exists(downloads() / "files" / "Dup.ipa"));
    EXPECT_FALSE(fs::exists(downloads() / "files" / "Dup.plist"));
    EXPECT_TRUE(loaded->finishedlist()->empty());
}

// The same package downloaded again, in the same launch or a later one (a new queue reading the
// stored list): its row gives way to the new one, and another package's row stays.
TEST_F(StorageTest, APackageFiledAgainReplacesItsOwnRow) {
    testsupport::ScopedTimeZone zone("UTC");
    platform::ManualClock* clock = environment_.env().manualClock();
    server_.serveBytes("again.ipa", "again bytes");
    server_.serveBytes("other.ipa", "other bytes");
    const std::string files = (downloads() / "files").string();
    struct Step {
        const char* name;
        bool laterLaunch;  // a new queue, loaded from the stored files
        const char* package;
        double wallTime;
        std::vector<std::pair<std::string, std::string>> rows;  // (fILENAME, time) as stored after it
    };
    // Wall times are a minute apart within a launch and a day apart across launches; the row of a
    // package filed again keeps its position but takes the new time.
    const std::vector<Step> steps = {
        {"filed first", false, "Again", 1772694489, {{"Again", "03-05 07:08:09"}}},  // 2026-03-05 07:08:09
        {"another package",
         false,
         "Other",
         1772694549,
         {{"Again", "03-05 07:08:09"}, {"Other", "03-05 07:09:09"}}},
        {"again, same launch",
         false,
         "Again",
         1772694609,
         {{"Again", "03-05 07:10:09"}, {"Other", "03-05 07:09:09"}}},
        {"again, a later launch",
         true,
         "Again",
         1772781009,
         {{"Again", "03-06 07:10:09"}, {"Other", "03-05 07:09:09"}}},
        {"and again, the launch after",
         true,
         "Again",
         1772867409,
         {{"Again", "03-07 07:10:09"}, {"Other", "03-05 07:09:09"}}},
    };
    std::shared_ptr<DownLoadListOperation> current = queue();
    std::vector<std::shared_ptr<AppListDATAS>> records;  // alive: notices name them by address
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        if (step.laterLaunch) {
            // A new queue built from the stored files must see both rows before filing again.
            current = std::make_shared<DownLoadListOperation>();
            EXPECT_EQ(current->finishedlist()->size(), 2u);
        }
        clock->setWallTime(step.wallTime);
        const std::string name = step.package;
        auto record =
            records.emplace_back(package(name, server_.url(name == "Again" ? "again.ipa" : "other.ipa")));
        const std::size_t before = notices_.size();
        ASSERT_TRUE(current->downloadWithUrl(record, {}));
        ASSERT_TRUE(runUntilNotices(before + 1));
        ASSERT_EQ(notices_.back().name, kFiledNotice);

        const Value stored = readPlist(downloads() / "finishPlist.plist");
        ASSERT_EQ(stored.size(), step.rows.size());
        ASSERT_EQ(current->finishedlist()->size(), step.rows.size());
        for (std::size_t i = 0; i < step.rows.size(); ++i) {
            EXPECT_EQ(stored.at(i)["fILENAME"].stringValue(), step.rows[i].first);
            EXPECT_EQ(stored.at(i)["time"].stringValue(), step.rows[i].second);
            EXPECT_EQ(stored.at(i)["filepath"].stringValue(), files + "/" + step.rows[i].first);
            EXPECT_EQ((*current->finishedlist())[i]->time(), step.rows[i].second);
        }
        // The filed file holds the bytes of this step's package, so each new filing replaced it.
        EXPECT_EQ(readFile(downloads() / "files" / (name + ".ipa")),
                  name == "Again" ? "again bytes" : "other bytes");
    }
}

}  // namespace
