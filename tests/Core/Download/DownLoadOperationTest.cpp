/*
 * Drives DownLoadOperation against a local FixtureServer, running the environment's run loop until
 * a transfer reports success or failure or a time bound runs out. Each test gets a transfer from
 * downloadWithUrl, giving it a file-path provider and progress, success and failure callbacks that
 * record into a shared Outcome. Transfers come back Idle, so each test calls start() itself. The
 * table test checks how an existing partial file sets the Range header and how the server's reply
 * decides what the file keeps. Other tests cover pausing and continuing, cancelling, releasing the
 * operation mid-transfer and the static size helper.
 */
#include "src/Core/Download/DownLoadOperation.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "tests/Core/Download/DownloadFixtures.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/TestEnvironment.h"

using marlevo::DownLoadOperation;
using platform::DownloadError;
using platform::DownloadTransfer;
using testsupport::FixtureFileOptions;
using testsupport::FixtureReply;
using testsupport::FixtureServer;
using namespace downloadtest;

namespace {

// Upper bound for runUntil while waiting for a transfer to end; the later runUntil calls use short
// bounds (0.2, 0.3) where the condition is expected never to hold.
constexpr double kLimit = 30;

using Report = std::tuple<std::uint64_t, std::uint64_t, std::optional<std::uint64_t>>;

// Record of one transfer's callbacks, held by shared_ptr so callbacks that fire after the
// operation is reset still write into live memory.
struct Outcome {
    // One tuple per progress call, in call order: bytes in this chunk, bytes the file holds so
    // far, and the expected total if known.
    std::vector<Report> progress;
    // Called after each report is kept.
    std::function<void(std::uint64_t fileBytes)> onProgress;
    int successes = 0;
    int failures = 0;
    std::string error;
};

class DownLoadOperationTest : public testsupport::EnvironmentTest {
protected:
    // Wraps downloadWithUrl with callbacks that fill the given Outcome; the path is captured by
    // value and handed over as a string each time the operation asks for it.
    platform::DownloadTransfer* build(const std::shared_ptr<DownLoadOperation>& operation,
                                      const std::string& url, const std::filesystem::path& file,
                                      const std::shared_ptr<Outcome>& outcome) {
        return operation->downloadWithUrl(
            url, [file] { return file.string(); },
            [outcome](std::uint64_t chunk, std::uint64_t fileBytes, std::optional<std::uint64_t> expected) {
                outcome->progress.emplace_back(chunk, fileBytes, expected);
                if (outcome->onProgress) {
                    outcome->onProgress(fileBytes);
                }
            },
            [outcome](DownloadTransfer&) { ++outcome->successes; },
            [outcome](DownloadTransfer*, const DownloadError& error) {
                ++outcome->failures;
                outcome->error = error.message;
            });
    }

    // Returns false if neither callback fired within kLimit; callers ASSERT on it so a stalled
    // transfer fails the test instead of hanging it.
    bool runUntilEnded(const Outcome& outcome) {
        return environment_.loop().runUntil([&] { return outcome.successes + outcome.failures > 0; }, kLimit);
    }

    // Every file lives under the test environment's home, so cases and tests do not see each
    // other's files.
    std::filesystem::path path(const std::string& name) const { return environment_.home() / name; }

    FixtureServer server_;
};

// Each case sets a partial file, the server's behaviour and the expected Range header, outcome,
// file content and first progress report.
TEST_F(DownLoadOperationTest, TheRangeFollowsThePartialFileAndTheReplyDecidesWhatIsKept) {
    const std::string content = patternBytes(30000, 9);
    struct Case {
        const char* name;
        std::string partial;
        FixtureFileOptions options;
        std::optional<FixtureReply> scripted;
        std::string expectedRange;
        bool succeeds;
        std::string expectedFile;
        // Left empty where the first report is not checked, as when the server restarts the file
        // or nothing is sent.
        std::optional<Report> expectedFirstReport;
    };
    FixtureFileOptions plain;
    // Each chunk is sent once the one before has been reported, so each arrives on its own however
    // busy the machine is.
    FixtureFileOptions halfK;
    halfK.chunkSize = 500;
    halfK.chunkByChunk = true;
    // The server sends the whole content even when a Range is asked for.
    FixtureFileOptions ignoring;
    ignoring.ignoreRange = true;
    // The server stops sending after 10,000 bytes.
    FixtureFileOptions cut;
    cut.cutAfter = 10000;
    // Worked example for the second case: 1,000 bytes are already on disk, so the request is
    // bytes=1000-, and the first 500-byte chunk is reported as 1,500 in the file, of 1,000 +
    // 29,000 = 30,000 expected.
    const std::vector<Case> cases = {
        {"no partial file: no Range, the client's own counts", "", halfK, std::nullopt, "", true, content,
         Report{500, 500, 30000}},
        {"1,000 bytes there: the rest is asked for and counted on top", content.substr(0, 1000), halfK,
         std::nullopt, "bytes=1000-", true, content, Report{500, 1500, 1000 + 29000}},
        {"a server that ignores the range: the file starts again", std::string(2000, 'x'), ignoring,
         std::nullopt, "bytes=2000-", true, content, std::nullopt},
        {"206 at another offset: failed, nothing written", "abcde", plain,
         FixtureReply(206, "application/octet-stream", "0123456789")
             .withHeader("Content-Range", "bytes 0-9/10"),
         "bytes=5-", false, "abcde", std::nullopt},
        {"404 with a body: failed, the body is not written", "abcde", plain,
         FixtureReply(404, "text/html", "<p>gone</p>"), "bytes=5-", false, "abcde", std::nullopt},
        {"a complete file and 416: done", content, plain, std::nullopt, "bytes=30000-", true, content,
         std::nullopt},
        {"a cut: failed, what came stays", "", cut, std::nullopt, "", false, content.substr(0, 10000),
         std::nullopt},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A distinct served path per case, so requests(served).back() below only sees this case's
        // requests.
        const std::string served = "p/" + std::to_string(index) + ".ipa";
        if (c.scripted) {
            server_.reply(served, *c.scripted);
        } else {
            FixtureFileOptions tagged = c.options;
            // The same ETag that is set as the transfer's version below.
            tagged.headers = {{"ETag", "\"o1\""}};
            server_.serveBytes(served, content, tagged);
        }
        // The index is advanced here, after building the served name, so the served path and the
        // file share one index.
        const auto file = path("partial-" + std::to_string(index++));
        // An empty partial means no file at all, which is why the first and last cases expect no
        // Range header.
        if (!c.partial.empty()) {
            writeFile(file, c.partial);
        }
        auto outcome = std::make_shared<Outcome>();
        // With chunkByChunk the server holds each further chunk until releaseChunks is called;
        // without this callback the transfer would stall and runUntilEnded would time out.
        if (c.options.chunkByChunk) {
            outcome->onProgress = [this, size = content.size()](std::uint64_t fileBytes) {
                // Once the file is complete there is nothing left to release.
                if (fileBytes < size) {
                    server_.releaseChunks(1);
                }
            };
        }
        auto operation = std::make_shared<DownLoadOperation>();
        DownloadTransfer* transfer = build(operation, server_.url(served), file, outcome);
        ASSERT_NE(transfer, nullptr);
        transfer->setVersion("\"o1\"");  // the partial file's, as the queue keeps it
        EXPECT_EQ(transfer->state(), DownloadTransfer::State::Idle);  // the queue starts it
        EXPECT_EQ(transfer->idleTimeout(), 300);
        transfer->start();
        ASSERT_TRUE(runUntilEnded(*outcome));
        // Drains events queued after the ending callback, so a late second callback or a late
        // write shows up in the checks below.
        environment_.loop().runUntilIdle();

        EXPECT_EQ(outcome->successes, c.succeeds ? 1 : 0);
        EXPECT_EQ(outcome->failures, c.succeeds ? 0 : 1);
        // An empty expectation stands for no Range header being sent.
        EXPECT_EQ(server_.requests(served).back().header("Range"), c.expectedRange);
        EXPECT_EQ(readFile(file), c.expectedFile);
        if (c.expectedFirstReport) {
            ASSERT_FALSE(outcome->progress.empty());
            EXPECT_EQ(outcome->progress.front(), *c.expectedFirstReport);
        }
        // No report may count past the content length, including when the server ignores the range
        // and the file starts again.
        for (const Report& report : outcome->progress) {
            EXPECT_LE(std::get<1>(report), content.size());
        }
    }
}

// Pauses from inside the progress callback, then checks that the file keeps exactly what was
// reported, that nothing finishes while paused, and that continuing asks for the rest and counts
// on top of it.
TEST_F(DownLoadOperationTest, AfterAPauseTheProgressStillCountsTheWholeFile) {
    const std::string content = patternBytes(40000, 4);
    FixtureFileOptions options;
    options.chunkSize = 1000;
    // Spacing between chunks, so the transfer is still running when the pause takes effect.
    options.pauseBetweenChunks = 0.01;
    options.headers = {{"ETag", "\"s1\""}};
    server_.serveBytes("slow.ipa", content, options);
    const auto file = path("slow");
    auto outcome = std::make_shared<Outcome>();
    auto operation = std::make_shared<DownLoadOperation>();
    // Chunks may arrive together on a busy machine, so the pause comes at 5,000 bytes or a little
    // later; what counts is that the file keeps exactly what had been reported.
    std::uint64_t pausedAt = 0;
    DownloadTransfer* transfer = operation->downloadWithUrl(
        server_.url("slow.ipa"), [file] { return file.string(); },
        [&, outcome](std::uint64_t chunk, std::uint64_t fileBytes, std::optional<std::uint64_t> expected) {
            outcome->progress.emplace_back(chunk, fileBytes, expected);
            // The pausedAt check makes the pause happen only once, on the first report at or past
            // 5,000 bytes.
            if (fileBytes >= 5000 && pausedAt == 0) {
                pausedAt = fileBytes;
                operation->pauseRequet();
            }
        },
        [outcome](DownloadTransfer&) { ++outcome->successes; },
        [outcome](DownloadTransfer*, const DownloadError&) { ++outcome->failures; });
    transfer->start();
    // Waits on isPaused rather than on a callback, since the tests expect a pause to report
    // neither success nor failure.
    ASSERT_TRUE(environment_.loop().runUntil([&] { return operation->isPaused(); }, kLimit));
    const std::uint64_t kept = std::filesystem::file_size(file);
    EXPECT_EQ(kept, pausedAt);
    EXPECT_LT(kept, 40000u);
    // Expected to time out: 0.2 of running the loop with no success shows the paused transfer
    // stays stopped.
    EXPECT_FALSE(environment_.loop().runUntil([&] { return outcome->successes > 0; }, 0.2));
    // Reports from this index on belong to the continued transfer.
    const std::size_t before = outcome->progress.size();

    operation->continueRequest();
    ASSERT_TRUE(runUntilEnded(*outcome));
    EXPECT_EQ(outcome->successes, 1);
    EXPECT_EQ(server_.requests("slow.ipa").back().header("Range"), "bytes=" + std::to_string(kept) + "-");
    ASSERT_GT(outcome->progress.size(), before);
    // The first report after continuing: the bytes kept plus those received since, of the whole
    // file's 40,000.
    const auto [chunk, fileBytes, expected] = outcome->progress[before];
    EXPECT_EQ(fileBytes, kept + chunk);
    EXPECT_EQ(expected, std::optional<std::uint64_t>(40000));
    // Running sum: each report's file bytes must equal kept plus every chunk since; for example
    // kept 5,000 and chunks of 1,000 give 6,000, then 7,000.
    std::uint64_t sum = kept;
    for (std::size_t i = before; i < outcome->progress.size(); ++i) {
        sum += std::get<0>(outcome->progress[i]);
        EXPECT_EQ(std::get<1>(outcome->progress[i]), sum);
    }
    // Compares hashes of the whole file, so a gap or repeat at the pause point would fail.
    EXPECT_EQ(sha256Hex(readFile(file)), sha256Hex(content));
}

// With no transfer yet, the three requests create none, leave the operation not paused and send
// nothing to the server.
TEST_F(DownLoadOperationTest, PauseContinueAndCancelBeforeATransferDoNothing) {
    auto operation = std::make_shared<DownLoadOperation>();
    operation->pauseRequet();
    operation->continueRequest();
    operation->cancelRequest();
    environment_.loop().runUntilIdle();
    EXPECT_EQ(operation->requestOperation(), nullptr);
    EXPECT_FALSE(operation->isPaused());
    EXPECT_EQ(server_.requestCount(), 0u);
}

// A double cancel must give one failure callback, delivered on a later loop turn and still
// delivered after the operation itself is released.
TEST_F(DownLoadOperationTest, CancelToldOnceOnALaterTurnEvenWhenTheOperationIsGone) {
    FixtureFileOptions options;
    options.chunkSize = 1000;
    options.pauseBetweenChunks = 0.02;
    server_.serveBytes("c.ipa", patternBytes(100000, 2), options);
    auto outcome = std::make_shared<Outcome>();
    auto operation = std::make_shared<DownLoadOperation>();
    build(operation, server_.url("c.ipa"), path("c"), outcome)->start();
    ASSERT_TRUE(environment_.loop().runUntil([&] { return !outcome->progress.empty(); }, kLimit));
    operation->cancelRequest();
    operation->cancelRequest();
    EXPECT_EQ(outcome->failures, 0);  // not inside the call
    // Releasing the operation before the loop runs again checks that the queued failure does not
    // depend on it.
    operation.reset();
    // Expected to time out; what matters is that the failure count never passes one.
    EXPECT_FALSE(environment_.loop().runUntil([&] { return outcome->failures > 1; }, 0.3));
    EXPECT_EQ(outcome->failures, 1);
    EXPECT_EQ(outcome->successes, 0);
}

// Releasing the operation mid-transfer must stop the download without calling success or failure.
TEST_F(DownLoadOperationTest, TeardownStopsTheTransferWithoutACallback) {
    FixtureFileOptions options;
    options.chunkSize = 1000;
    options.pauseBetweenChunks = 0.02;
    server_.serveBytes("t.ipa", patternBytes(100000, 3), options);
    auto outcome = std::make_shared<Outcome>();
    auto operation = std::make_shared<DownLoadOperation>();
    build(operation, server_.url("t.ipa"), path("t"), outcome)->start();
    ASSERT_TRUE(environment_.loop().runUntil([&] { return !outcome->progress.empty(); }, kLimit));
    operation.reset();
    // Snapshot of reports and file size right after the release; neither may grow while the loop
    // runs on.
    const std::size_t reports = outcome->progress.size();
    const auto size = std::filesystem::file_size(path("t"));
    EXPECT_FALSE(
        environment_.loop().runUntil([&] { return outcome->failures + outcome->successes > 0; }, 0.3));
    EXPECT_EQ(outcome->progress.size(), reports);
    EXPECT_EQ(std::filesystem::file_size(path("t")), size);  // kept, and no longer written
}

// cacheFileWithPath gives the file's byte count, and 0 when there is no file.
TEST(DownLoadOperationSize, TheCacheLengthIsTheFileSizeOrZero) {
    testsupport::TestEnvironment environment;
    writeFile(environment.home() / "f", std::string(1234, 'a'));
    EXPECT_EQ(DownLoadOperation::cacheFileWithPath(environment.home() / "f"), 1234u);
    EXPECT_EQ(DownLoadOperation::cacheFileWithPath(environment.home() / "missing"), 0u);
}

}  // namespace
