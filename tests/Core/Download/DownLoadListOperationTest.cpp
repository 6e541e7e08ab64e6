/*
 * Tests DownLoadListOperation, the download queue, against a local server. Transfers run one at a
 * time in the order queued. Pausing a running transfer holds its slot, while pausing a waiting one
 * keeps its place. Unsafe names and missing URLs are refused, and a repeated temp path raises an
 * alert. Failures keep the partial file and resume with a Range request, success is told only once
 * the files and lists are stored, and a failed filing keeps Temp as it was. Results arrive as
 * RemoteFileOperListSucc or RemoteFileOperListFailed notices naming the record, which the fixture
 * gathers in notices_. Records are matched by object identity.
 */
#include "src/Core/Download/DownLoadListOperation.h"

#include <gtest/gtest.h>

#include "platform/foundation/Log.h"
#include "platform/ui/AlertView.h"
#include "tests/Core/Download/QueueFixture.h"
#include "tests/support/FileModes.h"

using marlevo::DownLoadListOperation;
using platform::Value;
using testsupport::FixtureFileOptions;
using testsupport::FixtureReply;
using namespace downloadtest;

namespace {

// These are the names of the notices posted when a transfer is filed or fails. Tests count them
// per record with noticesFor.
constexpr char kSucc[] = "RemoteFileOperListSucc";
constexpr char kFailed[] = "RemoteFileOperListFailed";

// The server sends 4096-byte chunks with a 10 ms pause between them, so a transfer lasts long
// enough to be paused, cancelled or overlapped. Each reply also carries an ETag header.
FixtureFileOptions slowly() {
    FixtureFileOptions options;
    options.chunkSize = 4096;
    options.pauseBetweenChunks = 0.01;
    options.headers = {{"ETag", "\"q1\""}};
    return options;
}

TEST_F(QueueTest, TransfersRunOneAtATimeInTheOrderQueued) {
    const std::string bytes = patternBytes(40000, 1);
    for (const char* path : {"a.ipa", "b.ipa", "c.ipa"}) {
        server_.serveBytes(path, bytes, slowly());
    }
    auto a = package("A", server_.url("a.ipa"));
    auto b = package("B", server_.url("b.ipa"));
    auto c = package("C", server_.url("c.ipa"));
    std::vector<Value> progress;
    // Only A gets a progress callback; B and C pass an empty one.
    EXPECT_TRUE(queue()->downloadWithUrl(a, [&](const Value& info) { progress.push_back(info); }));
    EXPECT_TRUE(queue()->downloadWithUrl(b, {}));
    EXPECT_TRUE(queue()->downloadWithUrl(c, {}));
    ASSERT_TRUE(runUntilNotices(3));

    // A peakInFlight of 1 shows that no two transfers were ever served at once.
    EXPECT_EQ(server_.peakInFlight(), 1u);
    const auto requests = server_.requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].path, "/a.ipa");
    EXPECT_EQ(requests[1].path, "/b.ipa");
    EXPECT_EQ(requests[2].path, "/c.ipa");
    EXPECT_EQ(noticesFor(kSucc, a.get()) + noticesFor(kSucc, b.get()) + noticesFor(kSucc, c.get()), 3);
    EXPECT_TRUE(queue()->downLoadingList().empty());
    ASSERT_FALSE(progress.empty());
    const Value& last = progress.back();
    // A's last progress report has read all 40000 of 40000 bytes and carries a positive byte
    // figure.
    EXPECT_EQ(last["totalRead"].integerValue(), 40000);
    EXPECT_EQ(last["total"].integerValue(), 40000);
    EXPECT_GT(last["byte"].integerValue(), 0);
    // The notice names the record's URL.
    EXPECT_NE(notices_[0].userInfo.find(server_.url("a.ipa")), nullptr);
}

TEST_F(QueueTest, APausedStartedTransferKeepsTheSlotAndAPausedWaitingOneItsPlace) {
    const std::string bytes = patternBytes(60000, 2);
    for (const char* path : {"a.ipa", "b.ipa", "c.ipa"}) {
        server_.serveBytes(path, bytes, slowly());
    }
    auto a = package("A", server_.url("a.ipa"));
    auto b = package("B", server_.url("b.ipa"));
    auto c = package("C", server_.url("c.ipa"));
    queue()->downloadWithUrl(a, {});
    queue()->downloadWithUrl(b, {});
    queue()->downloadWithUrl(c, {});
    // The loop waits until A's partial file in Temp has data, so A is surely running when it is
    // paused.
    ASSERT_TRUE(environment_.loop().runUntil(
        [&] {
            const auto file = downloads() / "Temp" / "A";
            return std::filesystem::exists(file) && std::filesystem::file_size(file) > 0;
        },
        kLimit));
    queue()->pauseOneRequest(a);  // running: keeps the slot
    queue()->pauseOneRequest(b);  // waiting: will not start until continued
    // With A paused but holding the slot, and B paused while waiting, nothing new is requested for
    // 0.3 s.
    EXPECT_FALSE(environment_.loop().runUntil([&] { return server_.requestCount() > 1; }, 0.3));

    queue()->continueRequest(a);
    // Continuing A lets it finish. The next record that is not paused, C, then runs to completion
    // while B still waits.
    ASSERT_TRUE(environment_.loop().runUntil([&] { return noticesFor(kSucc, c.get()) == 1; }, kLimit));
    EXPECT_EQ(noticesFor(kSucc, b.get()), 0);
    queue()->continueRequest(b);
    ASSERT_TRUE(environment_.loop().runUntil([&] { return noticesFor(kSucc, b.get()) == 1; }, kLimit));

    std::vector<std::string> order;
    for (const auto& request : server_.requests()) {
        order.push_back(request.path + " " + request.header("Range"));
    }
    // There are four requests: A's start, A's resume carrying a Range header, C, and B after it
    // was continued. A request without Range prints as the path followed by a space.
    ASSERT_EQ(order.size(), 4u);
    EXPECT_EQ(order[0], "/a.ipa ");
    EXPECT_EQ(order[1].substr(0, 13), "/a.ipa bytes=");  // the resume
    EXPECT_EQ(order[2], "/c.ipa ");
    EXPECT_EQ(order[3], "/b.ipa ");
    EXPECT_EQ(server_.peakInFlight(), 1u);
}

TEST_F(QueueTest, UnsafeNamesAndMissingAddressesAreRefusedWithNothingQueued) {
    struct Case {
        const char* name;
        std::string fileName;
        bool hasUrl;
    };
    // Names are refused when empty, a single or double dot, when they hold a slash, a backslash or
    // a NUL, or when they are too long. A record without a URL is refused as well. Each refusal
    // must log "地址不对", queue nothing and show no alert.
    const std::vector<Case> cases = {
        {"empty", "", true},
        {"dot", ".", true},
        {"dot dot", "..", true},
        {"a folder", "a/b", true},
        {"climbing out", "../../x", true},
        {"a backslash", "a\\b", true},
        {"NUL", std::string("a\0b", 3), true},
        {"256 bytes", std::string(256, 'n'), true},
        {"228 bytes: too long for its info file's atomic write", std::string(228, 'n'), true},
        {"no URL", "fine", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::LogCapture log;
        auto record = std::make_shared<marlevo::AppListDATAS>();
        record->setFILENAME(c.fileName);
        if (c.hasUrl) {
            record->setURL(server_.url("x.ipa"));
        }
        EXPECT_FALSE(queue()->downloadWithUrl(record, {}));
        EXPECT_TRUE(log.contains("地址不对"));
        EXPECT_TRUE(queue()->downLoadingList().empty());
        EXPECT_TRUE(platform::AlertView::pending().empty());
    }
    environment_.loop().runUntilIdle();
    // No refused record reached the server.
    EXPECT_EQ(server_.requestCount(), 0u);
    // Nothing was made outside the download folder.
    EXPECT_FALSE(std::filesystem::exists(environment_.home() / "Documents" / "x"));
    // No x was made under Documents or the home, so the climbing names stayed inside the download
    // folder.
    EXPECT_FALSE(std::filesystem::exists(environment_.home() / "x"));

    // The longest name that fits with its suffix is taken.
    server_.serveBytes("ok.ipa", "ok");
    // 227 bytes is accepted while 228 is not. A leading dot plus ".plist.tmp-" plus 16 hex digits
    // adds 28 bytes, so 227 makes 255 and 228 makes 256.
    EXPECT_TRUE(queue()->downloadWithUrl(package(std::string(227, 'n'), server_.url("ok.ipa")), {}));
    ASSERT_TRUE(runUntilNotices(1));
    EXPECT_EQ(notices_[0].name, kSucc);
}

TEST_F(QueueTest, TheSameTempPathTwiceShowsTheAlertAndQueuesNothing) {
    server_.serveBytes("a.ipa", patternBytes(200000, 3), slowly());
    auto first = package("Same", server_.url("a.ipa"));
    auto second = package("Same", server_.url("a.ipa"));
    // Two records with the same name share one temp path. The first is queued, and the second,
    // though a separate object, is refused.
    EXPECT_TRUE(queue()->downloadWithUrl(first, {}));
    EXPECT_FALSE(queue()->downloadWithUrl(second, {}));
    EXPECT_EQ(queue()->downLoadingList().size(), 1u);
    const auto alerts = platform::AlertView::pending();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]->title(), "温馨提示");
    // The alert message is the file name followed by the fixed text.
    EXPECT_EQ(alerts[0]->message(), "Same已经进入下载队列");
    EXPECT_EQ(alerts[0]->buttonTitles(), std::vector<std::string>{"确定"});
    // The refused record keeps the paths, time and flags it was given.
    EXPECT_EQ(second->tempPath(), first->tempPath());
    EXPECT_TRUE(second->isDownloading());
    // Pause and continue act on the very object: the equal copy changes nothing.
    queue()->pauseOneRequest(second);
    EXPECT_FALSE(queue()->downLoadingList()[0].HTTPRequest->isPaused());
}

TEST_F(QueueTest, AFailureDropsTheEntryKeepsThePartialFileAndQueueingAgainResumes) {
    const std::string bytes = patternBytes(50000, 4);
    FixtureFileOptions cut;
    // The server drops the connection after 20000 of the 50000 bytes, so the transfer fails with a
    // partial file of exactly that size.
    cut.cutAfter = 20000;
    cut.headers = {{"ETag", "\"c1\""}};
    server_.serveBytes("cut.ipa", bytes, cut);
    auto record = package("Cut", server_.url("cut.ipa"));
    ASSERT_TRUE(queue()->downloadWithUrl(record, {}));
    ASSERT_TRUE(runUntilNotices(1));
    EXPECT_EQ(notices_[0].name, kFailed);
    EXPECT_EQ(notices_[0].object, record.get());
    EXPECT_TRUE(queue()->downLoadingList().empty());
    EXPECT_EQ(std::filesystem::file_size(downloads() / "Temp" / "Cut"), 20000u);
    // The failure is remembered with the last progress; a cancel forgets it.
    const auto* failure = queue()->failureOf(record);
    ASSERT_NE(failure, nullptr);
    ASSERT_TRUE(failure->last);
    EXPECT_EQ((*failure->last)["totalRead"].integerValue(), 20000);
    EXPECT_EQ((*failure->last)["total"].integerValue(), 50000);
    EXPECT_EQ(queue()->failureOf(package("Cut", server_.url("cut.ipa"))), nullptr);  // by identity
    queue()->canelOneRequest(record);
    EXPECT_EQ(queue()->failureOf(record), nullptr);

    // The same bytes are served again without the cut. The record queued again resumes from its
    // partial file: the last request asks for "bytes=20000-", and the filed package hashes the
    // same as the whole source.
    cut.cutAfter = std::nullopt;
    server_.serveBytes("cut.ipa", bytes, cut);
    ASSERT_TRUE(queue()->downloadWithUrl(record, {}));
    ASSERT_TRUE(runUntilNotices(2));
    EXPECT_EQ(notices_[1].name, kSucc);
    EXPECT_EQ(server_.requests("cut.ipa").back().header("Range"), "bytes=20000-");
    EXPECT_EQ(sha256Hex(readFile(downloads() / "files" / "Cut.ipa")), sha256Hex(bytes));
}

TEST_F(QueueTest, PartialAndFiledDownloadsAndTheirListsAreTheUsersAlone) {
    // Under umask 022, files would usually come out 0644 and folders 0755. The expected 0600 and
    // 0700 modes must therefore be set by the queue itself.
    testsupport::ScopedUmask mask(022);
    const std::string bytes = patternBytes(30000, 9);
    FixtureFileOptions cut;
    cut.cutAfter = 10000;
    server_.serveBytes("p.ipa", bytes, cut);
    auto record = package("Private", server_.url("p.ipa"));
    ASSERT_TRUE(queue()->downloadWithUrl(record, {}));
    ASSERT_TRUE(runUntilNotices(1));
    ASSERT_EQ(notices_[0].name, kFailed);
    struct Expected {
        const char* what;
        std::filesystem::path path;
        const char* mode;
    };
    const std::vector<Expected> partial = {
        {"the partial package", downloads() / "Temp" / "Private", "0600"},
        {"the folder of partial files", downloads() / "Temp", "0700"},
    };
    for (const Expected& entry : partial) {
        EXPECT_EQ(testsupport::permissionsText(entry.path), entry.mode) << entry.what;
    }

    EXPECT_NE(queue()->failureOf(record), nullptr);
    server_.serveBytes("p.ipa", bytes);
    ASSERT_TRUE(queue()->downloadWithUrl(record, {}));
    // Queuing the record again clears its remembered failure at once, before the new transfer
    // ends.
    EXPECT_EQ(queue()->failureOf(record), nullptr);  // queued again
    ASSERT_TRUE(runUntilNotices(2));
    ASSERT_EQ(notices_[1].name, kSucc);
    const std::vector<Expected> filed = {
        {"the package", downloads() / "files" / "Private.ipa", "0600"},
        {"its install manifest", downloads() / "files" / "Private.plist", "0600"},
        {"the finished list", downloads() / "finishPlist.plist", "0600"},
        {"the folder of packages", downloads() / "files", "0700"},
        {"the downloads folder", downloads(), "0700"},
    };
    for (const Expected& entry : filed) {
        EXPECT_EQ(testsupport::permissionsText(entry.path), entry.mode) << entry.what;
    }
}

TEST_F(QueueTest, ACancelledRecordQueuedAgainBeforeTheOldFailureKeepsItsNewTransfer) {
    const std::string bytes = patternBytes(80000, 5);
    server_.serveBytes("r.ipa", bytes, slowly());
    auto record = package("Again", server_.url("r.ipa"));
    ASSERT_TRUE(queue()->downloadWithUrl(record, {}));
    // The test waits for the request and for data in the partial file, so that the cancel cuts
    // into a running transfer.
    ASSERT_TRUE(server_.waitForRequests(environment_.loop(), 1));
    ASSERT_TRUE(environment_.loop().runUntil(
        [&] {
            return std::filesystem::exists(downloads() / "Temp" / "Again") &&
                   std::filesystem::file_size(downloads() / "Temp" / "Again") > 0;
        },
        kLimit));
    queue()->canelOneRequest(record);
    EXPECT_TRUE(queue()->downLoadingList().empty());    // at once
    ASSERT_TRUE(queue()->downloadWithUrl(record, {}));  // before the old failure is told
    ASSERT_TRUE(runUntilNotices(1));
    environment_.loop().runUntilIdle();
    // Only one notice arrives. The old transfer's cancellation is not told once the record has
    // been queued again, so the success is the only notice.
    EXPECT_EQ(notices_.size(), 1u);
    EXPECT_EQ(notices_[0].name, kSucc);
    EXPECT_TRUE(queue()->downLoadingList().empty());
    EXPECT_EQ(sha256Hex(readFile(downloads() / "files" / "Again.ipa")), sha256Hex(bytes));

    // A plain cancel is told as a failure, once, after the call.
    auto other = package("Other", server_.url("r.ipa"));
    ASSERT_TRUE(queue()->downloadWithUrl(other, {}));
    queue()->canelOneRequest(other);
    EXPECT_EQ(noticesFor(kFailed, other.get()), 0);
    environment_.loop().runUntilIdle();
    EXPECT_EQ(noticesFor(kFailed, other.get()), 1);
    EXPECT_EQ(queue()->failureOf(other), nullptr);  // cancelled, not failed
    EXPECT_EQ(queue()->failureOf(record), nullptr);
}

TEST_F(QueueTest, SuccessIsToldOnlyOnceThePackageManifestAndListAreStored) {
    const std::string bytes = patternBytes(30000, 6);
    server_.serveBytes("s.ipa", bytes);
    auto record = package("Stored", server_.url("s.ipa"));
    record->setSIZE("30000");
    bool filedWhenTold = false;
    // At the moment of the success notice, the observer checks that the package and manifest are
    // in files and the finished list exists. It also checks that both Temp entries are gone and
    // that the finished list holds exactly this record.
    environment_.env().notificationCenter().addObserver(kSucc, nullptr, [&](const platform::Notification&) {
        const auto files = downloads() / "files";
        filedWhenTold = std::filesystem::exists(files / "Stored.ipa") &&
                        std::filesystem::exists(files / "Stored.plist") &&
                        std::filesystem::exists(downloads() / "finishPlist.plist") &&
                        !std::filesystem::exists(downloads() / "Temp" / "Stored.plist") &&
                        !std::filesystem::exists(downloads() / "Temp" / "Stored") &&
                        queue()->finishedlist()->size() == 1 && queue()->finishedlist()->front() == record;
    });
    ASSERT_TRUE(queue()->downloadWithUrl(record, {}));
    ASSERT_TRUE(runUntilNotices(1));
    EXPECT_EQ(notices_[0].name, kSucc);
    EXPECT_TRUE(filedWhenTold);
    EXPECT_EQ(sha256Hex(readFile(downloads() / "files" / "Stored.ipa")), sha256Hex(bytes));
}

TEST_F(QueueTest, AFilingThatFailsKeepsTheTempFilesListsNothingAndIsToldAsAFailure) {
    const std::string bytes = patternBytes(30000, 7);
    server_.serveBytes("f.ipa", bytes);
    // The package's place is taken by a folder with something in it: the move cannot be done.
    std::filesystem::create_directories(downloads() / "files" / "Blocked.ipa" / "inside");
    auto record = package("Blocked", server_.url("f.ipa"));
    platform::LogCapture log;
    ASSERT_TRUE(queue()->downloadWithUrl(record, {}));
    ASSERT_TRUE(runUntilNotices(1));
    EXPECT_EQ(notices_[0].name, kFailed);
    EXPECT_TRUE(log.contains("Blocked could not be filed; its files stay in Temp"));
    EXPECT_EQ(notices_[0].object, record.get());
    // The Temp file keeps every byte and its info plist stays beside it. Nothing reaches files or
    // the finished list, and the failure is remembered as it is for a broken transfer.
    EXPECT_EQ(readFile(downloads() / "Temp" / "Blocked"), bytes);
    EXPECT_TRUE(std::filesystem::exists(downloads() / "Temp" / "Blocked.plist"));
    EXPECT_FALSE(std::filesystem::exists(downloads() / "files" / "Blocked.plist"));
    EXPECT_FALSE(std::filesystem::exists(downloads() / "finishPlist.plist"));
    EXPECT_TRUE(queue()->finishedlist()->empty());
    EXPECT_TRUE(queue()->downLoadingList().empty());
    EXPECT_NE(queue()->failureOf(record), nullptr);
}

// A package that fails before its first byte leaves Temp as it found it: no empty partial file,
// listed nowhere, and no info file.
TEST_F(QueueTest, APackageThatFailsBeforeItsFirstByteLeavesNothingInTemp) {
    // The server answers the missing package with a 404 before sending any package byte.
    server_.reply("missing.ipa", FixtureReply(404, "text/html", "<h1>Not Found</h1>"));
    struct Case {
        const char* name;
        std::string url;
    };
    const std::vector<Case> cases = {
        {"a 404", server_.url("missing.ipa")},
        {"a file:// address", "file:///etc/hosts"},
        {"an ftp:// address", "ftp://127.0.0.1/缺失的包.ipa"},
    };
    std::size_t notices = 0;
    std::vector<std::shared_ptr<marlevo::AppListDATAS>> records;  // alive: notices name them by address
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto record = records.emplace_back(package("缺失的包", c.url));
        ASSERT_TRUE(queue()->downloadWithUrl(record, {}));
        // notices holds the total expected so far, so each case waits for one more notice than the
        // last.
        ASSERT_TRUE(runUntilNotices(++notices));
        environment_.loop().runUntilIdle();
        EXPECT_EQ(notices_.back().name, kFailed);
        EXPECT_EQ(notices_.back().object, record.get());
        // Temp must be empty after each case, with no zero-length partial file and no info plist.
        EXPECT_TRUE(std::filesystem::is_empty(downloads() / "Temp"));
        EXPECT_TRUE(queue()->finishedlist()->empty());
    }
}

}  // namespace
