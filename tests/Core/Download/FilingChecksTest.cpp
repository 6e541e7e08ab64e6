#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Log.h"
#include "platform/foundation/PropertyList.h"
#include "src/Core/Download/DownLoadListOperation.h"
#include "tests/Core/Download/QueueFixture.h"

using platform::PropertyList;
using platform::Value;
using testsupport::FixtureFileOptions;
using testsupport::FixtureReply;
using namespace downloadtest;
namespace fs = std::filesystem;

namespace {

constexpr char kSuccNotice[] = "RemoteFileOperListSucc";
constexpr char kFailedNotice[] = "RemoteFileOperListFailed";

// "sha-256=:BASE64:" of the bytes, worked out here with libcrypto.
std::string reprDigestOf(const std::string& bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
    unsigned char encoded[64] = {};
    EVP_EncodeBlock(encoded, digest, static_cast<int>(length));
    return "sha-256=:" + std::string(reinterpret_cast<const char*>(encoded)) + ":";
}

Value storedRows(const fs::path& list) {
    return PropertyList::readFile(list).value_or(Value::array({}));
}

class FilingChecksTest : public QueueTest {
protected:
    fs::path temp(const std::string& name) const { return downloads() / "Temp" / name; }
    fs::path packageFile(const std::string& name) const { return downloads() / "files" / (name + ".ipa"); }
    std::size_t listedRows() const { return storedRows(downloads() / "finishPlist.plist").size(); }
    // What a checked package leaves: its file filed byte-exact and its temporary file gone, or,
    // refused, nothing of it at all.
    void expectFiledOrGone(const std::string& name, const std::string& content, bool filed) const {
        if (filed) {
            EXPECT_EQ(sha256Hex(readFile(packageFile(name))), sha256Hex(content));
            EXPECT_FALSE(fs::exists(temp(name)));
        } else {
            EXPECT_FALSE(fs::exists(packageFile(name)));
            EXPECT_FALSE(fs::exists(temp(name)));
            EXPECT_FALSE(fs::exists(temp(name + ".plist")));
        }
    }
};

TEST_F(FilingChecksTest, APackageWhoseWholeLengthIsUnknownIsNeverFiled) {
    const std::string content = patternBytes(1000, 41);
    FixtureFileOptions unknownLength;
    unknownLength.sendLength = false;
    server_.serveBytes("close-ended.ipa", content, unknownLength);
    server_.reply(
        "open-range.ipa",
        FixtureReply(206, "application/octet-stream", content).withHeader("Content-Range", "bytes 0-999/*"));
    struct Case {
        const char* name;
        const char* path;
    };
    const std::vector<Case> cases = {
        {"a body ended by the close", "close-ended.ipa"},
        {"206 bytes 0-999/*", "open-range.ipa"},
    };
    std::size_t notices = 0;
    std::vector<std::shared_ptr<marlevo::AppListDATAS>> records;  // alive: notices name them by address
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto record = records.emplace_back(package(c.path, server_.url(c.path)));
        ASSERT_TRUE(queue()->downloadWithUrl(record, {}));
        ASSERT_TRUE(runUntilNotices(++notices));
        queue()->waitForFileWork();
        environment_.loop().runUntilIdle();
        EXPECT_EQ(noticesFor(kFailedNotice, record.get()), 1);
        EXPECT_EQ(noticesFor(kSuccNotice, record.get()), 0);
        EXPECT_FALSE(fs::exists(packageFile(c.path)));
        EXPECT_EQ(listedRows(), 0u);
        EXPECT_TRUE(queue()->finishedlist()->empty());
    }
}

// A chunked package that never ends is cut at the cap for bodies of unknown length: it could never
// be completed, so nothing of it stays in Temp, neither for the next launch nor for a delete of
// its row.
TEST_F(FilingChecksTest, APackageCutAtTheCapLeavesNothingInTemp) {
    FixtureFileOptions endless;
    endless.chunked = true;
    endless.chunkSize = 16 * 1024;
    server_.serveBytes("endless.ipa", patternBytes(1024 * 1024, 49), endless);
    auto record = package("Endless", server_.url("endless.ipa"));
    ASSERT_TRUE(queue()->downloadWithUrl(record, {}));
    // A cap of 64 KiB in place of 4 GiB, for the run the queue starts again.
    queue()->pauseOneRequest(record);
    queue()->downLoadingList().front().HTTPRequest->requestOperation()->setUnknownLengthCap(64 * 1024);
    queue()->continueRequest(record);
    ASSERT_TRUE(runUntilNotices(1));
    queue()->waitForFileWork();
    environment_.loop().runUntilIdle();
    EXPECT_EQ(noticesFor(kFailedNotice, record.get()), 1);
    EXPECT_EQ(server_.requestCount("endless.ipa"), 1u);
    EXPECT_TRUE(fs::is_empty(downloads() / "Temp"));

    // The row's delete, and the next launch: nothing to list, nothing left.
    queue()->canelOneRequest(record);
    environment_.loop().runUntilIdle();
    auto next = std::make_shared<marlevo::DownLoadListOperation>();
    EXPECT_TRUE(next->getTempFiles().empty());
    EXPECT_TRUE(fs::is_empty(downloads() / "Temp"));
    EXPECT_FALSE(fs::exists(packageFile("Endless")));
}

// The partial file is written by this client alone, but anything else may write to it too (another
// program, or a second client on the same files): the package is filed only when the file as it
// lies on disk has the length the reply promised, whatever the digest of the bytes this client
// received. A file grown by someone else stays in Temp, and queueing it again fetches the package
// whole (the server's 416 tells the partial file is longer than the package).
TEST_F(FilingChecksTest, APartialFileGrownByAnotherWriterIsNeverFiled) {
    const std::string content = patternBytes(3 * 16 * 1024, 50);
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> headers;
    };
    const std::vector<Case> cases = {
        {"an ETag", {{"ETag", "\"g1\""}}},
        {"an ETag and the published digest", {{"ETag", "\"g1\""}, {"Repr-Digest", reprDigestOf(content)}}},
    };
    std::size_t notices = 0;
    std::size_t rows = 0;
    int index = 0;
    std::vector<std::shared_ptr<marlevo::AppListDATAS>> records;  // alive: notices name them by address
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = "Grown" + std::to_string(index++);
        FixtureFileOptions held;
        held.chunkSize = 16 * 1024;
        held.chunkByChunk = true;
        held.headers = c.headers;
        server_.serveBytes(name + ".ipa", content, held);
        auto record = records.emplace_back(package(name, server_.url(name + ".ipa")));
        platform::LogCapture log;
        ASSERT_TRUE(queue()->downloadWithUrl(record, {}));
        ASSERT_TRUE(environment_.loop().runUntil(
            [&] { return fs::exists(temp(name)) && fs::file_size(temp(name)) == 16 * 1024; }, kLimit));
        // Another writer appends to the same partial file.
        std::ofstream(temp(name), std::ios::binary | std::ios::app) << std::string(1000, 'z');
        server_.releaseChunks(2);
        ASSERT_TRUE(runUntilNotices(++notices));
        queue()->waitForFileWork();
        environment_.loop().runUntilIdle();

        EXPECT_EQ(noticesFor(kFailedNotice, record.get()), 1);
        EXPECT_EQ(noticesFor(kSuccNotice, record.get()), 0);
        EXPECT_FALSE(fs::exists(packageFile(name)));
        EXPECT_EQ(listedRows(), rows);
        EXPECT_TRUE(log.contains(name + " has 50152 bytes on disk, not the 49152 of its package; not filed"));
        EXPECT_EQ(readFile(temp(name)).size(), 50152u);

        // Queued again, the package comes whole and is filed byte for byte.
        FixtureFileOptions whole;
        whole.headers = c.headers;
        server_.serveBytes(name + ".ipa", content, whole);
        ASSERT_TRUE(queue()->downloadWithUrl(record, {}));
        ASSERT_TRUE(runUntilNotices(++notices));
        queue()->waitForFileWork();
        environment_.loop().runUntilIdle();
        EXPECT_EQ(noticesFor(kSuccNotice, record.get()), 1);
        EXPECT_EQ(listedRows(), ++rows);
        expectFiledOrGone(name, content, true);
        std::vector<std::string> ranges;
        for (const auto& request : server_.requests(name + ".ipa")) {
            ranges.push_back(request.header("Range"));
        }
        EXPECT_EQ(ranges, (std::vector<std::string>{"", "bytes=50152-", ""}));
    }
}

// A server that streams its packages sends them chunked: the last chunk marks the package's end,
// so it is filed, after the digest check when one is published. Its progress has no total.
TEST_F(FilingChecksTest, APackageSentChunkedIsFiledOnceItsLastChunkCame) {
    const std::string content = patternBytes(50000, 47);
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> headers;
        bool filed;
    };
    const std::vector<Case> cases = {
        {"no digest published", {}, true},
        {"the digest of these bytes", {{"Repr-Digest", reprDigestOf(content)}}, true},
        // The SHA-256 of "abc": another package's.
        {"another digest",
         {{"Repr-Digest", "sha-256=:ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0=:"}},
         false},
    };
    std::size_t notices = 0;
    std::size_t rows = 0;
    int index = 0;
    std::vector<std::shared_ptr<marlevo::AppListDATAS>> records;  // alive: notices name them by address
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = "Chunked" + std::to_string(index++);
        FixtureFileOptions options;
        options.chunked = true;
        options.chunkSize = 4096;
        options.headers = c.headers;
        server_.serveBytes(name + ".ipa", content, options);
        auto record = records.emplace_back(package(name, server_.url(name + ".ipa")));
        std::vector<Value> progress;
        ASSERT_TRUE(queue()->downloadWithUrl(record, [&](const Value& info) { progress.push_back(info); }));
        ASSERT_TRUE(runUntilNotices(++notices));
        queue()->waitForFileWork();
        environment_.loop().runUntilIdle();

        ASSERT_FALSE(progress.empty());
        for (const Value& info : progress) {
            EXPECT_EQ(info["total"].doubleValue(), 0);  // not known
            EXPECT_LE(info["totalRead"].doubleValue(), 50000);
        }
        EXPECT_EQ(progress.back()["totalRead"].doubleValue(), 50000);
        rows += c.filed ? 1 : 0;
        EXPECT_EQ(listedRows(), rows);
        EXPECT_EQ(noticesFor(c.filed ? kSuccNotice : kFailedNotice, record.get()), 1);
        expectFiledOrGone(name, content, c.filed);
    }
}

// A chunked package whose connection drops inside a chunk, before the last: a failure that keeps
// the partial file and its info file, and queueing it again resumes it by range.
TEST_F(FilingChecksTest, AChunkedPackageCutShortKeepsItsPartialFileAndQueueingAgainFilesIt) {
    const std::string content = patternBytes(50000, 48);
    FixtureFileOptions cut;
    cut.chunked = true;
    cut.chunkSize = 4096;
    cut.cutAfter = 20000;  // inside the fifth chunk (bytes 16,384 to 20,479)
    cut.headers = {{"Repr-Digest", reprDigestOf(content)}};
    server_.serveBytes("streamed.ipa", content, cut);
    auto record = package("Streamed", server_.url("streamed.ipa"));
    ASSERT_TRUE(queue()->downloadWithUrl(record, {}));
    ASSERT_TRUE(runUntilNotices(1));
    queue()->waitForFileWork();
    environment_.loop().runUntilIdle();
    EXPECT_EQ(noticesFor(kFailedNotice, record.get()), 1);
    EXPECT_EQ(readFile(temp("Streamed")), content.substr(0, 20000));
    EXPECT_TRUE(fs::exists(temp("Streamed.plist")));
    EXPECT_FALSE(fs::exists(packageFile("Streamed")));
    EXPECT_EQ(listedRows(), 0u);

    FixtureFileOptions whole = cut;
    whole.cutAfter = std::nullopt;
    server_.serveBytes("streamed.ipa", content, whole);
    ASSERT_TRUE(queue()->downloadWithUrl(record, {}));
    ASSERT_TRUE(runUntilNotices(2));
    queue()->waitForFileWork();
    environment_.loop().runUntilIdle();
    EXPECT_EQ(noticesFor(kSuccNotice, record.get()), 1);
    EXPECT_EQ(server_.requests("streamed.ipa").back().header("Range"), "bytes=20000-");
    EXPECT_EQ(sha256Hex(readFile(packageFile("Streamed"))), sha256Hex(content));
    EXPECT_EQ(listedRows(), 1u);
    EXPECT_FALSE(fs::exists(temp("Streamed")));
    EXPECT_FALSE(fs::exists(temp("Streamed.plist")));
}

TEST_F(FilingChecksTest, APublishedDigestIsCheckedBeforeFiling) {
    const std::string content = patternBytes(30000, 42);
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> headers;
        bool filed;
    };
    const std::vector<Case> cases = {
        {"the digest of these bytes", {{"Repr-Digest", reprDigestOf(content)}}, true},
        // The SHA-256 of "abc": another package's.
        {"another digest",
         {{"Repr-Digest", "sha-256=:ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0=:"}},
         false},
        {"another digest in the older header",
         {{"Digest", "SHA-256=ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0="}},
         false},
        {"no digest published", {}, true},
    };
    std::size_t notices = 0;
    std::size_t rows = 0;
    int index = 0;
    std::vector<std::shared_ptr<marlevo::AppListDATAS>> records;  // alive: notices name them by address
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = "Digest" + std::to_string(index++);
        FixtureFileOptions options;
        options.headers = c.headers;
        server_.serveBytes(name + ".ipa", content, options);
        auto record = records.emplace_back(package(name, server_.url(name + ".ipa")));
        platform::LogCapture log;
        ASSERT_TRUE(queue()->downloadWithUrl(record, {}));
        ASSERT_TRUE(runUntilNotices(++notices));
        queue()->waitForFileWork();
        environment_.loop().runUntilIdle();
        // What the log says of the files is what became of them.
        EXPECT_EQ(log.contains(name + " does not have the published SHA-256; its files are removed"),
                  !c.filed);
        EXPECT_FALSE(log.contains("stay in Temp"));
        rows += c.filed ? 1 : 0;
        EXPECT_EQ(listedRows(), rows);
        EXPECT_EQ(noticesFor(c.filed ? kSuccNotice : kFailedNotice, record.get()), 1);
        // A package that is not the one published: nothing of it is kept.
        expectFiledOrGone(name, content, c.filed);
    }
}

// A package resumed from a partial file of an earlier launch: the bytes it holds were not written
// by this transfer, so the whole file is what is checked against the published digest.
TEST_F(FilingChecksTest, AResumedPackageIsCheckedWholeBeforeFiling) {
    const std::string content = patternBytes(40000, 46);
    struct Case {
        const char* name;
        std::string partial;  // the partial file left by the earlier launch
        bool filed;
    };
    const std::vector<Case> cases = {
        {"the first bytes are the package's", content.substr(0, 15000), true},
        {"the first bytes are another's", std::string(15000, 'x'), false},
    };
    std::size_t notices = 0;
    std::size_t rows = 0;
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = "Resumed" + std::to_string(index++);
        FixtureFileOptions options;
        options.headers = {{"Repr-Digest", reprDigestOf(content)}, {"ETag", "\"r1\""}};
        server_.serveBytes(name + ".ipa", content, options);
        writeFile(temp(name), c.partial);
        ASSERT_TRUE(PropertyList::writeFile(temp(name + ".plist"),
                                            Value::dictionary({{"fILENAME", Value(name)},
                                                               {"uRL", Value(server_.url(name + ".ipa"))},
                                                               {"time", Value("12-14 08:00:00")},
                                                               {"basepath", Value("DownLoad")},
                                                               {"tarpath", Value("files")},
                                                               {"validator", Value("\"r1\"")},
                                                               {"sha256", Value(sha256Hex(content))}})));
        auto record = queue()->getTempfile(temp(name + ".plist"));
        ASSERT_TRUE(record);
        ASSERT_TRUE(queue()->downloadWithUrl(record, {}));
        ASSERT_TRUE(runUntilNotices(++notices));
        queue()->waitForFileWork();
        environment_.loop().runUntilIdle();
        EXPECT_EQ(server_.requests(name + ".ipa").back().header("Range"), "bytes=15000-");
        rows += c.filed ? 1 : 0;
        EXPECT_EQ(listedRows(), rows);
        EXPECT_EQ(noticesFor(c.filed ? kSuccNotice : kFailedNotice, record.get()), 1);
        EXPECT_EQ(fs::exists(packageFile(name)), c.filed);
        if (!c.filed) {
            EXPECT_FALSE(fs::exists(temp(name)));
            EXPECT_FALSE(fs::exists(temp(name + ".plist")));
        }
    }
}

// A package that changed on the server between the two halves of its transfer: the first reply's
// validator, kept in the info file beside the partial file, goes with the resumed request as
// If-Range, and the server's 200 starts the file again.
TEST_F(FilingChecksTest, AResumeAfterThePackageChangedOnTheServerGetsTheNewPackageWhole) {
    const std::string before = patternBytes(60000, 43);
    const std::string after = patternBytes(60000, 44);
    FixtureFileOptions cut;
    cut.cutAfter = 20000;
    cut.headers = {{"ETag", "\"first\""}};
    server_.serveBytes("changing.ipa", before, cut);
    auto record = package("Changing", server_.url("changing.ipa"));
    ASSERT_TRUE(queue()->downloadWithUrl(record, {}));
    ASSERT_TRUE(runUntilNotices(1));
    EXPECT_EQ(noticesFor(kFailedNotice, record.get()), 1);
    ASSERT_EQ(fs::file_size(temp("Changing")), 20000u);
    const auto info = PropertyList::readFile(temp("Changing.plist"));
    ASSERT_TRUE(info);
    EXPECT_EQ((*info)["validator"].stringValue(), "\"first\"");

    FixtureFileOptions changed;
    changed.headers = {{"ETag", "\"second\""}};
    server_.serveBytes("changing.ipa", after, changed);
    // A later launch: a new queue rebuilds the record from its info file.
    auto rebuilt = queue()->getTempfile(temp("Changing.plist"));
    ASSERT_TRUE(rebuilt);
    ASSERT_TRUE(queue()->downloadWithUrl(rebuilt, {}));
    ASSERT_TRUE(runUntilNotices(2));
    queue()->waitForFileWork();
    environment_.loop().runUntilIdle();

    EXPECT_EQ(noticesFor(kSuccNotice, rebuilt.get()), 1);
    const auto requests = server_.requests("changing.ipa");
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].header("Range"), "bytes=20000-");
    EXPECT_EQ(requests[1].header("If-Range"), "\"first\"");
    EXPECT_EQ(sha256Hex(readFile(packageFile("Changing"))), sha256Hex(after));
}

// A server that tags its packages with weak ETags only and publishes no digest; the package
// changes while its transfer is paused past 2 MiB. The resume sends no If-Range (a weak tag cannot
// be one), and the server answers the range of the new package, whose ETag is not the partial
// file's: the package is fetched again whole and filed as the server has it now.
TEST_F(FilingChecksTest, APackageChangedUnderAWeakETagWhilePausedIsFiledAsTheNewPackage) {
    const std::string old = patternBytes(4 * 1024 * 1024, 71);
    const std::string changed = patternBytes(4 * 1024 * 1024, 72);
    FixtureFileOptions held;
    held.chunkSize = 256 * 1024;
    held.chunkByChunk = true;
    held.headers = {{"ETag", "W/\"a1\""}};
    server_.serveBytes("weak.ipa", old, held);
    auto record = package("Weak", server_.url("weak.ipa"));
    ASSERT_TRUE(queue()->downloadWithUrl(record, {}));
    server_.releaseChunks(8);  // nine chunks of 256 KiB go: 2.25 MiB
    ASSERT_TRUE(environment_.loop().runUntil(
        [&] { return fs::exists(temp("Weak")) && fs::file_size(temp("Weak")) == 2359296; }, kLimit));
    queue()->pauseOneRequest(record);
    const auto info = PropertyList::readFile(temp("Weak.plist"));
    ASSERT_TRUE(info);
    EXPECT_EQ((*info)["version"].stringValue(), "W/\"a1\"");
    EXPECT_EQ(info->find("validator"), nullptr);

    FixtureFileOptions now;
    now.headers = {{"ETag", "W/\"b2\""}};
    server_.serveBytes("weak.ipa", changed, now);
    queue()->continueRequest(record);
    ASSERT_TRUE(runUntilNotices(1));
    queue()->waitForFileWork();
    environment_.loop().runUntilIdle();

    EXPECT_EQ(noticesFor(kSuccNotice, record.get()), 1);
    EXPECT_EQ(sha256Hex(readFile(packageFile("Weak"))), sha256Hex(changed));
    EXPECT_FALSE(fs::exists(temp("Weak")));
    const auto requests = server_.requests("weak.ipa");
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[1].header("Range"), "bytes=2359296-");
    EXPECT_FALSE(requests[1].hasHeader("If-Range"));
    EXPECT_FALSE(requests[2].hasHeader("Range"));
}

// An info file that names no version of its partial file (no validator, version, length or
// digest, as a server that sends none leaves it): the partial file cannot be known to be the
// start of the package the server has now, so the package is fetched whole.
TEST_F(FilingChecksTest, AnInfoFileThatNamesNoVersionGetsThePackageWhole) {
    const std::string content = patternBytes(50000, 45);
    FixtureFileOptions options;
    options.headers = {{"ETag", "\"only\""}};
    server_.serveBytes("older.ipa", content, options);
    writeFile(temp("Older"), std::string(12000, 'x'));  // the start of the package as it was
    ASSERT_TRUE(PropertyList::writeFile(temp("Older.plist"),
                                        Value::dictionary({{"fILENAME", Value("Older")},
                                                           {"uRL", Value(server_.url("older.ipa"))},
                                                           {"time", Value("12-14 08:00:00")},
                                                           {"basepath", Value("DownLoad")},
                                                           {"tarpath", Value("files")},
                                                           {"filerecievesize", Value("12000")}})));
    const auto records = queue()->getTempFiles();
    ASSERT_EQ(records.size(), 1u);
    ASSERT_TRUE(queue()->downloadWithUrl(records[0], {}));
    ASSERT_TRUE(runUntilNotices(1));
    queue()->waitForFileWork();
    environment_.loop().runUntilIdle();

    EXPECT_EQ(noticesFor(kSuccNotice, records[0].get()), 1);
    const auto requests = server_.requests("older.ipa");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_FALSE(requests[0].hasHeader("Range"));
    EXPECT_FALSE(requests[0].hasHeader("If-Range"));
    EXPECT_EQ(sha256Hex(readFile(packageFile("Older"))), sha256Hex(content));
}

}  // namespace

// A server that answers a resumed request's range whatever its If-Range said: the 206 is of the
// version the partial file began only when it names the same validator and gives the package the
// length its first reply gave. Any other is the rest of another file, so the partial file is
// dropped and the package fetched whole from its first byte; so is a 416 that does not say the
// partial file is the whole package, and a partial file nothing names the version of.
TEST_F(FilingChecksTest, ARangeOfAnotherVersionIsNeverSplicedOntoThePartialFile) {
    const std::string old = patternBytes(40000, 47);
    const std::string changed = patternBytes(40000, 48);
    using Headers = std::vector<std::pair<std::string, std::string>>;
    struct Case {
        const char* name;
        std::optional<std::string> kept;  // the validator the info file keeps (sent as If-Range)
        Headers rangeHeaders;             // what the 206 says of its version
        bool startsAgain;
        std::optional<std::string> keptVersion;   // the version the info file keeps (never sent)
        std::optional<std::string> keptLength{};  // the package's length as its first reply gave it
        std::optional<std::string> keptDigest{};  // the SHA-256 the server published
        int status = 206;                         // the answer to the range
        std::string contentRange = "bytes 15000-39999/40000";
        std::size_t bodyBytes = 25000;
        bool rangeAsked = true;  // false: nothing names the partial file's version
    };
    const std::vector<Case> cases = {
        {"another ETag", "\"v1\"", {{"ETag", "\"v2\""}}, true, std::nullopt},
        {"no validator at all", "\"v1\"", {}, true, std::nullopt},
        {"only a weak ETag", "\"v1\"", {{"ETag", "W/\"v1\""}}, true, std::nullopt},
        {"another Last-Modified",
         "Mon, 14 Dec 2026 07:00:00 GMT",
         {{"Last-Modified", "Tue, 15 Dec 2026 07:00:00 GMT"}},
         true,
         std::nullopt},
        {"the same ETag", "\"v1\"", {{"ETag", "\"v1\""}}, false, std::nullopt},
        {"the same Last-Modified",
         "Mon, 14 Dec 2026 07:00:00 GMT",
         {{"Last-Modified", "Mon, 14 Dec 2026 07:00:00 GMT"}},
         false,
         std::nullopt},
        {"only the digest kept: none sent",
         std::nullopt,
         {{"ETag", "\"v1\""}},
         false,
         std::nullopt,
         std::nullopt,
         sha256Hex(old)},
        {"another weak ETag", std::nullopt, {{"ETag", "W/\"v2\""}}, true, "W/\"v1\""},
        {"a weak ETag, then none", std::nullopt, {}, true, "W/\"v1\""},
        {"the same weak ETag", std::nullopt, {{"ETag", "W/\"v1\""}}, false, "W/\"v1\""},
        {"a weak ETag beside the Last-Modified sent, then another weak ETag",
         "Mon, 14 Dec 2026 07:00:00 GMT",
         {{"ETag", "W/\"v2\""}, {"Last-Modified", "Mon, 14 Dec 2026 07:00:00 GMT"}},
         true,
         "W/\"v1\""},
        {"416 for the partial file's size under another weak ETag",
         std::nullopt,
         {{"ETag", "W/\"v2\""}},
         true,
         "W/\"v1\"",
         "40000",
         std::nullopt,
         416,
         "bytes */15000",
         0},
        {"416 for a shorter package",
         std::nullopt,
         {{"ETag", "W/\"v2\""}},
         true,
         "W/\"v1\"",
         "40000",
         std::nullopt,
         416,
         "bytes */10000",
         0},
        {"416 for a shorter package, no length kept",
         std::nullopt,
         {{"ETag", "W/\"v2\""}},
         true,
         "W/\"v1\"",
         std::nullopt,
         std::nullopt,
         416,
         "bytes */10000",
         0},
        {"206 of the same ETag and another length",
         "\"v1\"",
         {{"ETag", "\"v1\""}},
         true,
         std::nullopt,
         "40000",
         std::nullopt,
         206,
         "bytes 15000-15999/16000",
         1000},
        {"206 of the same ETag and length", "\"v1\"", {{"ETag", "\"v1\""}}, false, std::nullopt, "40000"},
        {"nothing kept names the version",
         std::nullopt,
         {},
         true,
         std::nullopt,
         std::nullopt,
         std::nullopt,
         206,
         "",
         0,
         false},
    };
    std::size_t notices = 0;
    std::size_t rows = 0;
    int index = 0;
    std::vector<std::shared_ptr<marlevo::AppListDATAS>> records;  // alive: notices name them by address
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = "Version" + std::to_string(index++);
        const std::string served = name + ".ipa";
        // The rest from byte 15000, of the version the headers name; then, asked whole, the
        // changed package.
        const std::string& rest = c.startsAgain ? changed : old;
        FixtureReply range(c.status, "application/octet-stream", rest.substr(15000, c.bodyBytes));
        range.withHeader("Content-Range", c.contentRange);
        for (const auto& [header, value] : c.rangeHeaders) {
            range.withHeader(header, value);
        }
        if (c.rangeAsked) {
            server_.queueReply(served, range);
        }
        server_.reply(served,
                      FixtureReply(200, "application/octet-stream", changed).withHeader("ETag", "\"v2\""));
        writeFile(temp(name), old.substr(0, 15000));
        Value info = Value::dictionary({{"fILENAME", Value(name)},
                                        {"uRL", Value(server_.url(served))},
                                        {"time", Value("12-14 08:00:00")},
                                        {"basepath", Value("DownLoad")},
                                        {"tarpath", Value("files")}});
        if (c.kept) {
            info.set("validator", Value(*c.kept));
        }
        if (c.keptVersion) {
            info.set("version", Value(*c.keptVersion));
        }
        if (c.keptLength) {
            info.set("length", Value(*c.keptLength));
        }
        if (c.keptDigest) {
            info.set("sha256", Value(*c.keptDigest));
        }
        ASSERT_TRUE(PropertyList::writeFile(temp(name + ".plist"), info));
        auto record = records.emplace_back(queue()->getTempfile(temp(name + ".plist")));
        ASSERT_TRUE(record);
        ASSERT_TRUE(queue()->downloadWithUrl(record, {}));
        ASSERT_TRUE(runUntilNotices(++notices));
        queue()->waitForFileWork();
        environment_.loop().runUntilIdle();

        EXPECT_EQ(noticesFor(kSuccNotice, record.get()), 1);
        EXPECT_EQ(listedRows(), ++rows);
        const auto requests = server_.requests(served);
        EXPECT_EQ(requests.size(), c.startsAgain && c.rangeAsked ? 2u : 1u);
        EXPECT_EQ(requests[0].header("Range"), c.rangeAsked ? "bytes=15000-" : "");
        EXPECT_EQ(requests[0].header("If-Range"), c.kept.value_or(""));
        if (requests.size() == 2) {
            EXPECT_FALSE(requests[1].hasHeader("Range"));
            EXPECT_FALSE(requests[1].hasHeader("If-Range"));
        }
        EXPECT_EQ(sha256Hex(readFile(packageFile(name))), sha256Hex(c.startsAgain ? changed : old));
        EXPECT_FALSE(fs::exists(temp(name)));
    }
}
