/*
 * Tests DownloadTransfer, which fetches an http or https URL into a file while a run loop turns
 * and resumes partial files with Range requests, against a local fixture server that can cut,
 * pause, stall, script or queue its replies. make() builds each transfer on the environment's loop
 * and records its progress reports and finished callbacks in a shared Report, and
 * runUntilFinished() turns the loop until a given number of finishes have been seen. The cases
 * cover what each range reply does to the file, resuming after cuts, pause and cancel, write
 * failures, free space, bodies of unknown length, validators and lengths kept from earlier runs,
 * digests, refused schemes and the idle timeout. Tests that need a file size limit re-run
 * themselves in a child process.
 */
#include "platform/net/DownloadTransfer.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/FileBytes.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WaitLimit.h"

using platform::DownloadError;
using platform::DownloadProgress;
using platform::DownloadTransfer;
using testsupport::FixtureFileOptions;
using testsupport::FixtureReply;
using testsupport::FixtureServer;

namespace {

using testsupport::kWaitLimit;

using testsupport::readFile;
using testsupport::sha256Hex;
// Truncates the file and writes the bytes; an empty string still leaves an empty file, which later
// tests rely on.
void writeFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Bytes that differ at every offset, so that a misplaced byte shows.
std::string patternBytes(std::size_t size, std::uint32_t seed) {
    // Each byte is the top eight bits of a 32-bit state after a multiply-add step whose arithmetic
    // wraps modulo 2^32. The same seed always gives the same bytes, and different seeds give
    // different files.
    std::string out(size, '\0');
    std::uint32_t state = seed;
    for (char& c : out) {
        state = state * 1664525u + 1013904223u;
        c = static_cast<char>(state >> 24);
    }
    return out;
}

// What the transfer reported in one run.
struct Report {
    // Every progress report, in order of arrival.
    std::vector<DownloadProgress> progress;
    // Counts finishes across runs, so a second run of the same transfer is awaited with a count of
    // 2.
    int finishedCalls = 0;
    // The error of the latest finish; nullopt when that run completed.
    std::optional<DownloadError> error;
};

class DownloadTransferTest : public testsupport::EnvironmentTest {
protected:
    std::unique_ptr<DownloadTransfer> make(const std::string& url, const std::filesystem::path& file,
                                           const std::shared_ptr<Report>& report) {
        // The transfer runs on the environment's loop, so its callbacks come only while a test
        // turns that loop.
        auto transfer = std::make_unique<DownloadTransfer>(environment_.loop(), url, file);
        // The handlers hold the Report through a shared_ptr, so it outlives the test scope as long
        // as a handler might still run.
        transfer->setProgressHandler(
            [report](const DownloadProgress& progress) { report->progress.push_back(progress); });
        transfer->setFinishedHandler([report](const std::optional<DownloadError>& error) {
            ++report->finishedCalls;
            report->error = error;
        });
        return transfer;
    }

    // Returns false if kWaitLimit passes before the count of finishes reaches calls.
    bool runUntilFinished(const Report& report, int calls = 1) {
        return environment_.loop().runUntil([&] { return report.finishedCalls >= calls; }, kWaitLimit);
    }

    // Downloaded files go under the environment's home folder.
    std::filesystem::path path(const std::string& name) const { return environment_.home() / name; }

    FixtureServer server_;
};

// Each case sets a file state and a server behaviour and checks which Range was sent, what the
// file holds afterwards and whether the run completed or failed.
TEST_F(DownloadTransferTest, TheReplyToARangeRequestDecidesWhatIsWritten) {
    const std::string content = patternBytes(50000, 7);
    struct Case {
        const char* name;
        std::string partial;  // the file before the run
        bool serverIgnoresRanges;
        std::optional<FixtureReply> scripted;  // in place of the served bytes
        std::string expectedRange;             // the request's Range header
        std::optional<DownloadError::Kind> expectedError;
        long expectedStatus;
        std::string expectedFile;
        std::string expectedContentRange;  // of the error's headers
    };
    // For example, with 12345 bytes already present the request asks "bytes=12345-" and the 206 is
    // appended to complete the 50000 bytes. If the server ignores the range, its 200 replaces the
    // 20000 'x' bytes. A 206 starting at 0 instead of 5, or a 404, is a Status error that leaves
    // "abcde" as it was.
    const std::vector<Case> cases = {
        {"206 appends", content.substr(0, 12345), false, std::nullopt, "bytes=12345-", std::nullopt, 0,
         content, ""},
        {"nothing yet: a plain GET", "", false, std::nullopt, "", std::nullopt, 0, content, ""},
        {"200 starts the file again", std::string(20000, 'x'), true, std::nullopt, "bytes=20000-",
         std::nullopt, 0, content, ""},
        {"416 for the whole file: complete", content, false, std::nullopt, "bytes=50000-", std::nullopt, 0,
         content, ""},
        // Longer than the file the server has: never a part of it, so the file starts again.
        {"416 for another size: the file starts again", content + "extra", false, std::nullopt, "",
         std::nullopt, 0, content, ""},
        {"206 starting elsewhere: an error", "abcde", false,
         FixtureReply(206, "application/octet-stream", "0123456789")
             .withHeader("Content-Range", "bytes 0-9/10"),
         "bytes=5-", DownloadError::Kind::Status, 206, "abcde", "bytes 0-9/10"},
        {"404: an error", "abcde", false, FixtureReply(404, "text/html", "<p>gone</p>"), "bytes=5-",
         DownloadError::Kind::Status, 404, "abcde", ""},
        {"500 without a range: an error", "", false, FixtureReply(500, "text/html", "oops"), "",
         DownloadError::Kind::Status, 500, "", ""},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case has its own served path, so its request log and replies do not mix with
        // another's.
        const std::string served = "files/" + std::to_string(index++) + ".bin";
        if (c.scripted) {
            server_.reply(served, *c.scripted);
        } else {
            FixtureFileOptions options;
            options.ignoreRange = c.serverIgnoresRanges;
            options.headers = {{"ETag", "\"t1\""}};
            server_.serveBytes(served, content, options);
        }
        // index has already been increased, so the file's number is one above the served path's,
        // still unique per case.
        const auto file = path("download-" + std::to_string(index) + ".bin");
        if (!c.partial.empty()) {
            writeFile(file, c.partial);
        }
        auto report = std::make_shared<Report>();
        auto transfer = make(server_.url(served), file, report);
        // The ETag the server sends is "t1", so the partial file counts as this version and a
        // range is asked for.
        transfer->setVersion("\"t1\"");  // the partial file's, as an earlier transfer kept it
        transfer->start();
        // The finished callback comes from the loop only later, even for a case that fails at
        // once.
        EXPECT_EQ(report->finishedCalls, 0);  // never inside start()
        ASSERT_TRUE(runUntilFinished(*report));
        // Turning the loop until idle lets any late second callback arrive before the single
        // finish is checked.
        environment_.loop().runUntilIdle();

        EXPECT_EQ(report->finishedCalls, 1);
        // back() is the last request. When a 50005-byte file gets 416, the transfer makes a
        // second, plain request, which is why that case expects "".
        EXPECT_EQ(server_.requests(served).back().header("Range"), c.expectedRange);
        EXPECT_EQ(readFile(file), c.expectedFile);
        EXPECT_EQ(transfer->fileBytes(), c.expectedFile.size());
        if (c.expectedError) {
            ASSERT_TRUE(report->error);
            EXPECT_EQ(report->error->kind, *c.expectedError);
            EXPECT_EQ(report->error->status, c.expectedStatus);
            std::string contentRange;
            // The error's headers are a list of pairs, scanned for Content-Range; a missing one
            // leaves "".
            for (const auto& [name, value] : report->error->headers) {
                if (name == "Content-Range") {
                    contentRange = value;
                }
            }
            EXPECT_EQ(contentRange, c.expectedContentRange);
            EXPECT_EQ(transfer->state(), DownloadTransfer::State::Failed);
        } else {
            EXPECT_FALSE(report->error) << report->error->message;
            EXPECT_EQ(transfer->state(), DownloadTransfer::State::Completed);
        }
    }
}

// With 15000 of 40000 bytes present, this run expects 25000. Every report must give fileBytes =
// 15000 + receivedThisRun, and receivedThisRun must grow at each report.
TEST_F(DownloadTransferTest, ProgressCountsThisRunAndTheWholeFile) {
    const std::string content = patternBytes(40000, 3);
    FixtureFileOptions options;
    options.chunkSize = 10000;
    options.headers = {{"ETag", "\"p1\""}};
    // 10000-byte chunks give several progress reports within the run.
    server_.serveBytes("f.bin", content, options);
    const auto file = path("f.bin");
    writeFile(file, content.substr(0, 15000));
    auto report = std::make_shared<Report>();
    auto transfer = make(server_.url("f.bin"), file, report);
    transfer->setVersion("\"p1\"");
    transfer->start();
    ASSERT_TRUE(runUntilFinished(*report));

    ASSERT_FALSE(report->progress.empty());
    std::uint64_t previous = 0;
    for (const DownloadProgress& progress : report->progress) {
        EXPECT_GT(progress.receivedThisRun, previous);
        previous = progress.receivedThisRun;
        EXPECT_EQ(progress.fileBytes, 15000 + progress.receivedThisRun);
        EXPECT_EQ(progress.expectedThisRun, std::optional<std::uint64_t>(25000));
        EXPECT_EQ(progress.expectedFileBytes, std::optional<std::uint64_t>(40000));
    }
    EXPECT_EQ(report->progress.back().receivedThisRun, 25000u);
}

// Every reply is cut after 100 KiB of its body, so 300 KiB takes three runs of 102400 bytes, each
// resuming at the size the file had reached.
TEST_F(DownloadTransferTest, AConnectionDroppedMidwayIsResumedToAByteExactFile) {
    const std::string content = patternBytes(300 * 1024, 11);
    FixtureFileOptions options;
    options.cutAfter = 100 * 1024;  // every reply ends after 100 KiB of its body
    options.headers = {{"ETag", "\"d1\""}};
    server_.serveBytes("big.bin", content, options);
    const auto file = path("big.bin");
    auto report = std::make_shared<Report>();
    auto transfer = make(server_.url("big.bin"), file, report);

    std::vector<std::uint64_t> sizesAfterEachRun;
    // At most five runs are tried, so a transfer that never completes still ends the loop.
    for (int run = 1; run <= 5 && transfer->state() != DownloadTransfer::State::Completed; ++run) {
        transfer->start();
        // The count of finishes grows by one per run, so run n waits for n.
        ASSERT_TRUE(runUntilFinished(*report, run));
        sizesAfterEachRun.push_back(std::filesystem::file_size(file));
        if (report->error) {
            // Each cut run ends as a Transport error; the last run, which completes, has none.
            EXPECT_EQ(report->error->kind, DownloadError::Kind::Transport);
        }
    }

    EXPECT_EQ(transfer->state(), DownloadTransfer::State::Completed);
    EXPECT_EQ(sizesAfterEachRun, (std::vector<std::uint64_t>{102400, 204800, 307200}));
    const auto requests = server_.requests("big.bin");
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].header("Range"), "");
    EXPECT_EQ(requests[1].header("Range"), "bytes=102400-");
    EXPECT_EQ(requests[2].header("Range"), "bytes=204800-");
    // The hash compare shows the three pieces joined in the right places.
    EXPECT_EQ(sha256Hex(readFile(file)), sha256Hex(content));
}

// A slow server (16 KiB chunks, 0.05 s apart) gives the test time to pause in the middle of the
// body.
TEST_F(DownloadTransferTest, PauseKeepsTheFileAndItsCountAndStartResumesFromThere) {
    const std::string content = patternBytes(256 * 1024, 5);
    FixtureFileOptions options;
    options.chunkSize = 16 * 1024;
    options.pauseBetweenChunks = 0.05;
    options.headers = {{"ETag", "\"s1\""}};
    server_.serveBytes("slow.bin", content, options);
    const auto file = path("slow.bin");
    auto report = std::make_shared<Report>();
    auto transfer = make(server_.url("slow.bin"), file, report);
    // Pauses from inside its own progress callback, once some bytes are there.
    transfer->setProgressHandler([&](const DownloadProgress& progress) {
        report->progress.push_back(progress);
        if (progress.fileBytes >= 32 * 1024) {
            // The handler captures transfer by reference, so it pauses the transfer reporting this
            // progress.
            transfer->pause();
        }
    });
    transfer->start();
    ASSERT_TRUE(environment_.loop().runUntil(
        [&] { return transfer->state() == DownloadTransfer::State::Paused; }, kWaitLimit));
    const std::uint64_t kept = transfer->fileBytes();
    const std::size_t progressAtPause = report->progress.size();
    // While paused, no finish comes within 0.3 s and no progress either.
    EXPECT_FALSE(environment_.loop().runUntil([&] { return report->finishedCalls > 0; }, 0.3));
    EXPECT_EQ(report->progress.size(), progressAtPause);  // nothing after the pause
    EXPECT_GE(kept, 32u * 1024u);
    EXPECT_LT(kept, content.size());
    // What fileBytes() reports is exactly what is on disk, and it matches the start of the
    // content.
    EXPECT_EQ(std::filesystem::file_size(file), kept);
    EXPECT_EQ(readFile(file), content.substr(0, kept));

    // The handler is removed: fileBytes is already over 32 KiB, so keeping it would pause the
    // resumed run at its first report.
    transfer->setProgressHandler(nullptr);
    transfer->start();
    ASSERT_TRUE(runUntilFinished(*report));
    EXPECT_FALSE(report->error);
    // The resumed request starts exactly at the kept size.
    EXPECT_EQ(server_.requests("slow.bin").back().header("Range"), "bytes=" + std::to_string(kept) + "-");
    EXPECT_EQ(sha256Hex(readFile(file)), sha256Hex(content));
}

// Two transfers of the same slow body: one is cancelled, the other destroyed, after each has
// reported progress.
TEST_F(DownloadTransferTest, CancelAndDestructionStopEverythingWithoutACallback) {
    FixtureFileOptions options;
    options.chunkSize = 1024;
    options.pauseBetweenChunks = 0.05;
    server_.serveBytes("slow.bin", patternBytes(64 * 1024, 9), options);
    auto cancelled = std::make_shared<Report>();
    auto destroyed = std::make_shared<Report>();
    auto first = make(server_.url("slow.bin"), path("a.bin"), cancelled);
    auto second = make(server_.url("slow.bin"), path("b.bin"), destroyed);
    first->start();
    second->start();
    ASSERT_TRUE(environment_.loop().runUntil(
        [&] { return !cancelled->progress.empty() && !destroyed->progress.empty(); }, kWaitLimit));
    first->cancel();
    second.reset();
    first->start();  // a cancelled transfer stays cancelled
    const std::size_t progressSeen = cancelled->progress.size();

    EXPECT_FALSE(environment_.loop().runUntil(
        [&] { return cancelled->finishedCalls + destroyed->finishedCalls > 0; }, 0.3));
    EXPECT_EQ(cancelled->progress.size(), progressSeen);
    EXPECT_EQ(first->state(), DownloadTransfer::State::Cancelled);
    // Cancelling keeps the partial file already written.
    EXPECT_TRUE(std::filesystem::exists(path("a.bin")));
}

// Three targets that cannot be written: a file in /proc cannot be created and a path under a
// regular file has no folder, so neither sends a request; /dev/full opens but fails on writing,
// after one request.
TEST_F(DownloadTransferTest, AFileThatCannotBeWrittenIsOneErrorAndWhatIsThereStays) {
    server_.serveBytes("f.bin", patternBytes(10000, 1));
    writeFile(path("plain"), "a file, not a folder");
    struct Case {
        const char* name;
        std::filesystem::path file;
        std::size_t expectedRequests;
    };
    const std::vector<Case> cases = {
        {"a folder nobody may create files in", "/proc/marlevo-download.bin", 0},
        {"a folder that is a file", path("plain") / "download.bin", 0},
        {"a full disk", "/dev/full", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t before = server_.requestCount();
        auto report = std::make_shared<Report>();
        auto transfer = make(server_.url("f.bin"), c.file, report);
        transfer->start();
        ASSERT_TRUE(runUntilFinished(*report));
        // A failure must be reported only once: no second finish comes within 0.2 s.
        EXPECT_FALSE(environment_.loop().runUntil([&] { return report->finishedCalls > 1; }, 0.2));
        ASSERT_TRUE(report->error);
        EXPECT_EQ(report->error->kind, DownloadError::Kind::File);
        EXPECT_EQ(server_.requestCount() - before, c.expectedRequests);
    }
    // The regular file in the way was not changed.
    EXPECT_EQ(readFile(path("plain")), "a file, not a folder");
}

// A disk that fills up part-way through a body: the file size limit of a child process stands in
// for it (the write that crosses the limit stores what fits, the next fails with EFBIG), so the
// limit never touches the other tests. The run then resumes to a byte-exact file once room is made.
TEST_F(DownloadTransferTest, ADiskThatFillsUpPartWayIsOneFileErrorAndKeepsWhatWasWritten) {
    // In the parent, the test only re-runs itself in a child and passes if the child exits with 0.
    if (!testsupport::isChildProcess()) {
        EXPECT_EQ(testsupport::runThisTestInChild(), 0);
        return;
    }
    ASSERT_NE(std::signal(SIGXFSZ, SIG_IGN), SIG_ERR);  // a write past the limit fails instead
    // The original limits are kept to restore them after each run.
    rlimit roomy{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &roomy), 0);
    const std::string content = patternBytes(400 * 1024, 17);
    FixtureFileOptions tagged;
    tagged.headers = {{"ETag", "\"f1\""}};
    server_.serveBytes("big.bin", content, tagged);
    struct Case {
        const char* name;
        std::size_t alreadyThere;  // bytes of an earlier run in the file
        std::size_t room;          // the size the file may reach
        const char* firstRange;    // the Range header of the run that fills the disk
    };
    // "a resumed run" starts with 50000 bytes and may grow to 150001, so 100001 bytes of the body
    // fit before the limit.
    const std::vector<Case> cases = {
        {"a first run", 0, 100000, ""},
        {"a resumed run", 50000, 150001, "bytes=50000-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = path(std::string("full-") + std::to_string(c.room) + ".bin");
        writeFile(file, content.substr(0, c.alreadyThere));
        auto report = std::make_shared<Report>();
        auto transfer = make(server_.url("big.bin"), file, report);
        transfer->setVersion("\"f1\"");

        // Only the soft limit is lowered, and only for the run that should fill up.
        rlimit full = roomy;
        full.rlim_cur = c.room;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &full), 0);
        transfer->start();
        const bool finished = runUntilFinished(*report);
        EXPECT_FALSE(environment_.loop().runUntil([&] { return report->finishedCalls > 1; }, 0.2));
        // The limit is restored before any ASSERT can leave the function, so nothing after this is
        // limited.
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &roomy), 0);

        ASSERT_TRUE(finished);
        EXPECT_EQ(report->finishedCalls, 1);
        ASSERT_TRUE(report->error);
        EXPECT_EQ(report->error->kind, DownloadError::Kind::File);
        EXPECT_EQ(transfer->state(), DownloadTransfer::State::Failed);
        // The resumed case asked for "bytes=50000-", the first case for no range at all.
        EXPECT_EQ(server_.requests("big.bin").back().header("Range"), c.firstRange);
        // Every byte that fitted is kept, and counted.
        EXPECT_EQ(std::filesystem::file_size(file), c.room);
        EXPECT_EQ(readFile(file), content.substr(0, c.room));
        EXPECT_EQ(transfer->fileBytes(), c.room);
        ASSERT_FALSE(report->progress.empty());
        // Progress never reports more than the bytes that fitted.
        EXPECT_LE(report->progress.back().fileBytes, c.room);

        // With room again, the next run asks for the rest and completes the file.
        transfer->start();
        ASSERT_TRUE(runUntilFinished(*report, 2));
        EXPECT_FALSE(report->error);
        // The resumed request starts at the limit, for example "bytes=100000-".
        EXPECT_EQ(server_.requests("big.bin").back().header("Range"),
                  "bytes=" + std::to_string(c.room) + "-");
        EXPECT_EQ(sha256Hex(readFile(file)), sha256Hex(content));
    }
}

// A run completes only when the whole length is known and every byte of it has arrived.
TEST_F(DownloadTransferTest, OnlyAFileWhoseWholeLengthIsKnownAndReachedIsComplete) {
    const std::string content = patternBytes(1000, 21);
    struct Case {
        const char* name;
        std::string partial;
        std::optional<FixtureReply> scripted;  // else the content, served without a length
        std::optional<DownloadError::Kind> expectedError;
        std::size_t expectedFileBytes;
    };
    const std::vector<Case> cases = {
        {"200 without a length, ended by the close", "", std::nullopt, DownloadError::Kind::Status, 0},
        {"206 of 1,000 bytes of an unknown whole", "",
         FixtureReply(206, "application/octet-stream", content).withHeader("Content-Range", "bytes 0-999/*"),
         DownloadError::Kind::Status, 0},
        {"a resumed 206 of an unknown whole", content.substr(0, 5),
         FixtureReply(206, "application/octet-stream", content.substr(5, 5))
             .withHeader("Content-Range", "bytes 5-9/*"),
         DownloadError::Kind::Status, 5},
        {"206 whose body stops short of the whole", "",
         FixtureReply(206, "application/octet-stream", content.substr(0, 10))
             .withHeader("Content-Range", "bytes 0-9/20"),
         DownloadError::Kind::Transport, 10},
        {"206 of the whole: complete", "",
         FixtureReply(206, "application/octet-stream", content.substr(0, 10))
             .withHeader("Content-Range", "bytes 0-9/10"),
         std::nullopt, 10},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string served = "length/" + std::to_string(index++) + ".bin";
        if (c.scripted) {
            server_.reply(served, *c.scripted);
        } else {
            FixtureFileOptions options;
            options.sendLength = false;
            server_.serveBytes(served, content, options);
        }
        const auto file = path("length-" + std::to_string(index) + ".bin");
        // An empty partial still makes an empty file, so readFile works in every case.
        writeFile(file, c.partial);
        auto report = std::make_shared<Report>();
        auto transfer = make(server_.url(served), file, report);
        transfer->setVersion("\"t1\"");  // a partial file's is known: it resumes
        transfer->start();
        ASSERT_TRUE(runUntilFinished(*report));
        // The file keeps what the case expects, whether the run failed or completed.
        EXPECT_EQ(readFile(file).size(), c.expectedFileBytes);
        if (c.expectedError) {
            ASSERT_TRUE(report->error);
            EXPECT_EQ(report->error->kind, *c.expectedError);
            EXPECT_EQ(transfer->state(), DownloadTransfer::State::Failed);
        } else {
            EXPECT_FALSE(report->error) << report->error->message;
        }
    }
}

TEST_F(DownloadTransferTest, ABodyOfUnknownLengthStopsAtTheCap) {
    FixtureFileOptions chunked;
    // Chunked transfer encoding sends no length, so the body's end is unknown until its last
    // chunk.
    chunked.chunked = true;
    // Sixteen chunks of 1,000 bytes in one write: curl hands them over one by one within a single
    // turn of the loop, so the cap is crossed by bytes gathered and not yet written.
    FixtureFileOptions oneWrite;
    oneWrite.chunked = true;
    oneWrite.chunkSize = 1000;
    oneWrite.chunksPerWrite = 16;
    struct Case {
        const char* name;
        std::size_t size;
        FixtureFileOptions options;
        std::uint64_t cap;
    };
    const std::vector<Case> cases = {
        {"a chunked body", 300000, chunked, 65536},
        {"chunks gathered in one turn", 16000, oneWrite, 4096},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string served = "endless/" + std::to_string(index++) + ".bin";
        server_.serveBytes(served, patternBytes(c.size, 23), c.options);
        const auto file = path("endless-" + std::to_string(index) + ".bin");
        auto report = std::make_shared<Report>();
        auto transfer = make(server_.url(served), file, report);
        transfer->setUnknownLengthCap(c.cap);
        // The getter returns what was set.
        EXPECT_EQ(transfer->unknownLengthCap(), c.cap);
        transfer->start();
        ASSERT_TRUE(runUntilFinished(*report));
        ASSERT_FALSE(report->progress.empty());
        // The last report never goes beyond the cap, even when many chunks arrive in one turn of
        // the loop.
        EXPECT_LE(report->progress.back().fileBytes, c.cap);
        ASSERT_TRUE(report->error);
        // Reaching the cap is a Status error.
        EXPECT_EQ(report->error->kind, DownloadError::Kind::Status);
        // A body cut there could never be completed: nothing of it stays.
        EXPECT_FALSE(std::filesystem::exists(file)) << std::filesystem::file_size(file) << " bytes left";
        // The count of file bytes is reset along with the file's removal.
        EXPECT_EQ(transfer->fileBytes(), 0u);
    }
}

// Every case announces a whole of 2^62 bytes, by Content-Range or by a declared length, so the
// transfer must refuse before writing anything.
TEST_F(DownloadTransferTest, AWholeLargerThanTheFreeSpaceIsRefusedBeforeAnyByteIsWritten) {
    // 2^62 bytes: more than any disk holds.
    struct Case {
        const char* name;
        std::string partial;
        FixtureReply reply;
    };
    const std::vector<Case> cases = {
        {"a first run", "",
         FixtureReply(206, "application/octet-stream", "0123456789")
             .withHeader("Content-Range", "bytes 0-9/4611686018427387904")},
        {"a resumed run", "abcde",
         FixtureReply(206, "application/octet-stream", "56789")
             .withHeader("Content-Range", "bytes 5-9/4611686018427387904")
             .withHeader("ETag", "\"h1\"")},
        {"a 200 of the whole", "",
         FixtureReply(200, "application/octet-stream").withDeclaredLength(4611686018427387904u)},
        {"a 200 over a begun file", "abcde",
         FixtureReply(200, "application/octet-stream").withDeclaredLength(4611686018427387904u)},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string served = "huge/" + std::to_string(index++) + ".bin";
        server_.reply(served, c.reply);
        const auto file = path("huge-" + std::to_string(index) + ".bin");
        writeFile(file, c.partial);
        auto report = std::make_shared<Report>();
        auto transfer = make(server_.url(served), file, report);
        transfer->setVersion("\"h1\"");  // a partial file's is known: it resumes
        transfer->start();
        ASSERT_TRUE(runUntilFinished(*report));
        ASSERT_TRUE(report->error);
        EXPECT_EQ(report->error->kind, DownloadError::Kind::File);
        // The refusal is a File error whose message mentions space; the partial is left unchanged
        // and no progress is reported.
        EXPECT_NE(report->error->message.find("space"), std::string::npos) << report->error->message;
        EXPECT_EQ(readFile(file), c.partial);
        EXPECT_TRUE(report->progress.empty());
    }
}

// A chunked body is complete only once its terminating chunk arrives; a run cut earlier fails and
// resumes from the file's size.
TEST_F(DownloadTransferTest, AChunkedBodyCompletesTheFileAtItsLastChunkAndOneCutShortResumes) {
    const std::string content = patternBytes(50000, 51);
    struct Case {
        const char* name;
        std::optional<std::size_t> cutAfter;
        std::size_t firstFileBytes;  // the file after the first run
        const char* resumeRange;     // the Range header of the second run; nullptr: none needed
    };
    // In the third case all 50000 bytes arrive but not the last chunk, so the file is full yet not
    // complete, and the resume asks "bytes=50000-".
    const std::vector<Case> cases = {
        {"every chunk and the last", std::nullopt, 50000, nullptr},
        {"cut inside a chunk", 20000, 20000, "bytes=20000-"},
        {"every byte but not the last chunk", 50000, 50000, "bytes=50000-"},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string served = "chunked/" + std::to_string(index++) + ".bin";
        FixtureFileOptions options;
        options.chunked = true;
        options.chunkSize = 4096;
        options.cutAfter = c.cutAfter;
        options.headers = {{"ETag", "\"c1\""}};
        server_.serveBytes(served, content, options);
        const auto file = path("chunked-" + std::to_string(index) + ".bin");
        auto report = std::make_shared<Report>();
        auto transfer = make(server_.url(served), file, report);
        transfer->start();
        ASSERT_TRUE(runUntilFinished(*report));

        EXPECT_EQ(readFile(file), content.substr(0, c.firstFileBytes));
        EXPECT_EQ(transfer->fileBytes(), c.firstFileBytes);
        ASSERT_FALSE(report->progress.empty());
        for (const DownloadProgress& progress : report->progress) {
            // A chunked body has no known length, so neither total is ever reported.
            EXPECT_EQ(progress.expectedThisRun, std::nullopt);
            EXPECT_EQ(progress.expectedFileBytes, std::nullopt);
            EXPECT_LE(progress.fileBytes, 50000u);
        }
        if (!c.resumeRange) {
            EXPECT_FALSE(report->error) << report->error->message;
            EXPECT_EQ(transfer->state(), DownloadTransfer::State::Completed);
            continue;
        }
        ASSERT_TRUE(report->error);
        EXPECT_EQ(report->error->kind, DownloadError::Kind::Transport);
        EXPECT_EQ(transfer->state(), DownloadTransfer::State::Failed);

        // The same path is served again without the cut for the second run.
        options.cutAfter = std::nullopt;
        server_.serveBytes(served, content, options);
        transfer->start();
        ASSERT_TRUE(runUntilFinished(*report, 2));
        EXPECT_FALSE(report->error) << report->error->message;
        EXPECT_EQ(server_.requests(served).back().header("Range"), c.resumeRange);
        EXPECT_EQ(sha256Hex(readFile(file)), sha256Hex(content));
    }
}

// A disk too small for a body of unknown length, in two ways: free space below the margin the
// transfer keeps (a margin of 2^62 bytes: more than any disk holds), and a disk that fills up
// part-way (the file size limit of a child process stands in for it, as above). Either way the
// body stops and its file, which could never be completed there, is removed.
TEST_F(DownloadTransferTest, ABodyOfUnknownLengthOnADiskTooSmallStopsAndItsFileGoes) {
    if (!testsupport::isChildProcess()) {
        EXPECT_EQ(testsupport::runThisTestInChild(), 0);
        return;
    }
    // A write past the file size limit then fails instead of the signal ending the child.
    ASSERT_NE(std::signal(SIGXFSZ, SIG_IGN), SIG_ERR);  // a write past the limit fails instead
    rlimit roomy{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &roomy), 0);
    const std::string content = patternBytes(400 * 1024, 53);
    FixtureFileOptions chunked;
    chunked.chunked = true;
    // A server that ignores ranges answers a begun file with a 200, so "abcde" is started again
    // from its first byte.
    FixtureFileOptions chunkedWhole = chunked;
    chunkedWhole.ignoreRange = true;
    struct Case {
        const char* name;
        FixtureFileOptions options;
        std::string partial;                  // the file before the run
        std::optional<std::uint64_t> margin;  // else the default
        std::optional<rlim_t> room;           // the size the file may reach, else no limit
    };
    // The first two cases set a margin of 2^62 so the free-space check fails at once; the last two
    // fill the disk at 100000 bytes under the default margin.
    const std::vector<Case> cases = {
        {"chunked, less free than the margin", chunked, "", 4611686018427387904u, std::nullopt},
        {"chunked over a begun file, less free than the margin", chunkedWhole, "abcde", 4611686018427387904u,
         std::nullopt},
        {"chunked, the disk fills up part-way", chunked, "", std::nullopt, 100000},
        {"chunked over a begun file, the disk fills up part-way", chunkedWhole, "abcde", std::nullopt,
         100000},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string served = "small-disk/" + std::to_string(index++) + ".bin";
        server_.serveBytes(served, content, c.options);
        const auto file = path("small-disk-" + std::to_string(index) + ".bin");
        writeFile(file, c.partial);
        auto report = std::make_shared<Report>();
        auto transfer = make(server_.url(served), file, report);
        transfer->setVersion("\"t1\"");  // a begun file's is known: a range is asked for
        if (c.margin) {
            transfer->setFreeSpaceMargin(*c.margin);
            EXPECT_EQ(transfer->freeSpaceMargin(), *c.margin);
        }
        rlimit limited = roomy;
        // Without a room the soft limit stays as it was, yet setrlimit still runs, so every case
        // restores the same way.
        if (c.room) {
            limited.rlim_cur = *c.room;
        }
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
        transfer->start();
        const bool finished = runUntilFinished(*report);
        // The limit is restored before any ASSERT can leave the function.
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &roomy), 0);

        ASSERT_TRUE(finished);
        ASSERT_TRUE(report->error);
        EXPECT_EQ(report->error->kind, DownloadError::Kind::File);
        EXPECT_EQ(transfer->state(), DownloadTransfer::State::Failed);
        // The file goes even where "abcde" was there before, since the 200 had already started it
        // again.
        EXPECT_FALSE(std::filesystem::exists(file));
        EXPECT_EQ(transfer->fileBytes(), 0u);
        if (c.margin) {
            EXPECT_NE(report->error->message.find("space"), std::string::npos) << report->error->message;
            EXPECT_TRUE(report->progress.empty());  // stopped before its first write
        }
    }
}

// The margin is for bodies whose end nobody knows: a file of known length only has to fit, so a
// margin larger than any disk still lets it through, whatever it is.
TEST_F(DownloadTransferTest, AFileOfKnownLengthThatFitsIsTakenWhateverTheMargin) {
    const std::string content = patternBytes(30000, 57);
    server_.serveBytes("fits.bin", content);
    const auto file = path("fits.bin");
    auto report = std::make_shared<Report>();
    auto transfer = make(server_.url("fits.bin"), file, report);
    transfer->setFreeSpaceMargin(4611686018427387904u);  // 2^62 bytes
    transfer->start();
    ASSERT_TRUE(runUntilFinished(*report));
    EXPECT_FALSE(report->error) << report->error->message;
    EXPECT_EQ(readFile(file), content);
}

// The first reply's validator goes with the resumed request as If-Range; the fixture server, like
// a real one, answers a range only while that validator still holds, and the whole new file with
// 200 otherwise. A weak ETag cannot be sent: the range comes, and is taken only under the same
// ETag; another version's range is dropped and the whole file asked for.
TEST_F(DownloadTransferTest, AResumeIsValidatedSoAFileChangedOnTheServerStartsAgain) {
    const std::string before = patternBytes(40000, 31);
    const std::string after = patternBytes(40000, 32);
    using Headers = std::vector<std::pair<std::string, std::string>>;
    struct Case {
        const char* name;
        Headers firstHeaders;
        Headers changedHeaders;
        std::string expectedRange;  // of the second request
        std::string expectedIfRange;
        std::string expectedFile;
        std::size_t expectedRequests;  // 3: the range was refused and the whole file asked for
    };
    // What the file becomes when a range of the new file is appended to 10000 bytes of the old
    // one: taken only under the same weak ETag.
    const std::string spliced = before.substr(0, 10000) + after.substr(10000);
    // With a strong ETag or a Last-Modified, If-Range carries it and the server answers the
    // changed file with a 200, two requests in all. With only a weak ETag no If-Range goes, the
    // server's 206 arrives under its new ETag, and the transfer drops it for a third, plain
    // request.
    const std::vector<Case> cases = {
        {"a strong ETag", {{"ETag", "\"v1\""}}, {{"ETag", "\"v2\""}}, "bytes=10000-", "\"v1\"", after, 2},
        {"a weak ETag gives way to Last-Modified",
         {{"ETag", "W/\"w1\""}, {"Last-Modified", "Mon, 14 Dec 2026 07:00:00 GMT"}},
         {{"ETag", "W/\"w2\""}, {"Last-Modified", "Tue, 15 Dec 2026 07:00:00 GMT"}},
         "bytes=10000-",
         "Mon, 14 Dec 2026 07:00:00 GMT",
         after,
         2},
        {"Last-Modified alone",
         {{"Last-Modified", "Mon, 14 Dec 2026 07:00:00 GMT"}},
         {{"Last-Modified", "Tue, 15 Dec 2026 07:00:00 GMT"}},
         "bytes=10000-",
         "Mon, 14 Dec 2026 07:00:00 GMT",
         after,
         2},
        // Nothing tells whether the server's file is still the one begun: it is asked for whole.
        {"no validator: the whole file again", {}, {}, "", "", after, 2},
        // A weak ETag is never sent: the server answers the range, and its own ETag tells.
        {"another weak ETag", {{"ETag", "W/\"a1\""}}, {{"ETag", "W/\"b2\""}}, "bytes=10000-", "", after, 3},
        {"a weak ETag, then a strong one",
         {{"ETag", "W/\"a1\""}},
         {{"ETag", "\"b2\""}},
         "bytes=10000-",
         "",
         after,
         3},
        {"a weak ETag, then none", {{"ETag", "W/\"a1\""}}, {}, "bytes=10000-", "", after, 3},
        {"the same weak ETag",
         {{"ETag", "W/\"a1\""}},
         {{"ETag", "W/\"a1\""}},
         "bytes=10000-",
         "",
         spliced,
         2},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string served = "changed/" + std::to_string(index++) + ".bin";
        FixtureFileOptions cut;
        // Every reply of the first version ends after 10000 bytes of its body, leaving a
        // 10000-byte partial file.
        cut.cutAfter = 10000;
        cut.headers = c.firstHeaders;
        server_.serveBytes(served, before, cut);
        const auto file = path("changed-" + std::to_string(index) + ".bin");
        auto report = std::make_shared<Report>();
        auto transfer = make(server_.url(served), file, report);
        transfer->start();
        ASSERT_TRUE(runUntilFinished(*report));
        ASSERT_TRUE(report->error);
        ASSERT_EQ(std::filesystem::file_size(file), 10000u);

        FixtureFileOptions changed;
        changed.headers = c.changedHeaders;
        // Serving the path again switches it to the changed file and its new headers.
        server_.serveBytes(served, after, changed);
        transfer->start();
        ASSERT_TRUE(runUntilFinished(*report, 2));
        EXPECT_FALSE(report->error);
        EXPECT_EQ(sha256Hex(readFile(file)), sha256Hex(c.expectedFile));
        const auto requests = server_.requests(served);
        ASSERT_EQ(requests.size(), c.expectedRequests);
        // The first request never carries If-Range, since nothing was begun before it.
        EXPECT_FALSE(requests[0].hasHeader("If-Range"));
        EXPECT_EQ(requests[1].header("Range"), c.expectedRange);
        EXPECT_EQ(requests[1].header("If-Range"), c.expectedIfRange);
        if (c.expectedRequests == 3) {
            // The third request asks for the whole file, with no Range at all.
            EXPECT_FALSE(requests[2].hasHeader("Range"));
        }
    }
}

// The length the file's first reply gave names its version as much as its ETag: a resume whose 206
// or 416 gives the whole file another length is of another file, so the partial file is emptied
// and the whole file asked for. With nothing that names the version (no ETag, Last-Modified or
// published digest) the file is asked for whole from the start.
TEST_F(DownloadTransferTest, AResumeThatGivesTheFileAnotherLengthStartsItAgain) {
    const std::string old = patternBytes(50000, 81);
    const std::string now = patternBytes(30000, 82);  // the server's file by the time of the resume
    const std::string partial = old.substr(0, 20000);
    // Builds a scripted range reply with a Content-Range and, unless etag is null, an ETag.
    const auto range = [](int status, const char* contentRange, const char* etag, std::string body = {}) {
        FixtureReply reply(status, "application/octet-stream", std::move(body));
        reply.withHeader("Content-Range", contentRange);
        if (etag != nullptr) {
            reply.withHeader("ETag", etag);
        }
        return reply;
    };
    // SHA-256 of the old file, as its server published it.
    const std::string oldDigest = sha256Hex(old);
    struct Case {
        const char* name;
        std::optional<std::uint64_t> length;  // as the partial file's first reply gave it
        std::optional<std::string> version;
        std::optional<std::string> digest;
        std::optional<FixtureReply> resumed;  // the answer to the first request; else the new file
        std::vector<std::string> expectedRanges;
        std::string expectedFile;
    };
    // A 416 or 206 whose whole length differs from the one kept is of another file: the transfer
    // makes a second, plain request and ends with the new 30000 bytes. A 416 equal to the kept
    // length of 20000 completes the partial as it is, and a 206 matching the ETag and length is
    // appended.
    const std::vector<Case> cases = {
        {"416 for the partial's size under another weak ETag",
         50000,
         "W/\"a1\"",
         std::nullopt,
         range(416, "bytes */20000", "W/\"b2\""),
         {"bytes=20000-", ""},
         now},
        {"416 for the partial's size under the same ETag",
         50000,
         "\"a1\"",
         std::nullopt,
         range(416, "bytes */20000", "\"a1\""),
         {"bytes=20000-", ""},
         now},
        {"416 for a shorter file",
         50000,
         "W/\"a1\"",
         std::nullopt,
         range(416, "bytes */10000", "W/\"b2\""),
         {"bytes=20000-", ""},
         now},
        {"416 for a shorter file, no length kept",
         std::nullopt,
         "W/\"a1\"",
         std::nullopt,
         range(416, "bytes */10000", nullptr),
         {"bytes=20000-", ""},
         now},
        {"206 of the same ETag and another length",
         50000,
         "\"a1\"",
         std::nullopt,
         range(206, "bytes 20000-20999/21000", "\"a1\"", std::string(1000, 'n')),
         {"bytes=20000-", ""},
         now},
        {"206 of the same ETag and length: appended",
         50000,
         "\"a1\"",
         std::nullopt,
         range(206, "bytes 20000-49999/50000", "\"a1\"", old.substr(20000)),
         {"bytes=20000-"},
         old},
        {"416 for the length first given: complete",
         20000,
         "\"a1\"",
         std::nullopt,
         range(416, "bytes */20000", "\"a1\""),
         {"bytes=20000-"},
         partial},
        {"nothing names the version: whole at once",
         50000,
         std::nullopt,
         std::nullopt,
         std::nullopt,
         {""},
         now},
        {"only the published digest names it",
         std::nullopt,
         std::nullopt,
         oldDigest,
         range(206, "bytes 20000-49999/50000", nullptr, old.substr(20000)),
         {"bytes=20000-"},
         old},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string served = "length-kept/" + std::to_string(index++) + ".bin";
        if (c.resumed) {
            // The queued reply answers only the first request; any later request gets the new
            // file.
            server_.queueReply(served, *c.resumed);
        }
        FixtureFileOptions options;
        options.headers = {{"ETag", "W/\"b2\""}};
        server_.serveBytes(served, now, options);
        const auto file = path("length-kept-" + std::to_string(index) + ".bin");
        writeFile(file, partial);
        auto report = std::make_shared<Report>();
        auto transfer = make(server_.url(served), file, report);
        // These setters pass on what an earlier transfer kept for this partial file: its length,
        // version and published digest.
        transfer->setFileLength(c.length);
        transfer->setVersion(c.version);
        transfer->setPublishedSha256(c.digest);
        transfer->start();
        ASSERT_TRUE(runUntilFinished(*report));
        // Every case ends without an error, whether the partial was kept, completed or started
        // again.
        EXPECT_FALSE(report->error) << report->error->message;
        std::vector<std::string> ranges;
        for (const auto& request : server_.requests(served)) {
            ranges.push_back(request.header("Range"));
        }
        EXPECT_EQ(ranges, c.expectedRanges);
        EXPECT_EQ(sha256Hex(readFile(file)), sha256Hex(c.expectedFile));
        EXPECT_EQ(transfer->fileBytes(), c.expectedFile.size());
        // After the run the kept length is the final file's size.
        EXPECT_EQ(transfer->fileLength(), std::optional<std::uint64_t>(c.expectedFile.size()));
    }
}

// A validator set with setIfRange for a partial file from an earlier transfer goes out as If-Range
// with the range request.
TEST_F(DownloadTransferTest, AValidatorGivenForAnEarlierPartialFileIsSentWithTheRange) {
    const std::string content = patternBytes(20000, 33);
    FixtureFileOptions options;
    options.headers = {{"ETag", "\"now\""}};
    server_.serveBytes("kept.bin", content, options);
    struct Case {
        const char* name;
        std::optional<std::string> given;
        std::string expectedRange;
        std::string expectedIfRange;
        std::string expectedFile;
    };
    const std::vector<Case> cases = {
        {"still the same", "\"now\"", "bytes=5000-", "\"now\"", content},
        {"changed since", "\"then\"", "bytes=5000-", "\"then\"", content},
        {"none kept: the whole file again", std::nullopt, "", "", content},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = path("kept-" + std::to_string(index++) + ".bin");
        // Under the stale validator "then" the partial is 5000 bytes of 'x'; the server's file is
        // under "now", so it answers with the whole file rather than a range, and the bad bytes
        // are replaced.
        writeFile(file, c.given == std::optional<std::string>("\"then\"") ? std::string(5000, 'x')
                                                                          : content.substr(0, 5000));
        auto report = std::make_shared<Report>();
        auto transfer = make(server_.url("kept.bin"), file, report);
        transfer->setIfRange(c.given);
        transfer->start();
        ASSERT_TRUE(runUntilFinished(*report));
        EXPECT_FALSE(report->error);
        EXPECT_EQ(server_.requests("kept.bin").back().header("Range"), c.expectedRange);
        EXPECT_EQ(server_.requests("kept.bin").back().header("If-Range"), c.expectedIfRange);
        EXPECT_EQ(sha256Hex(readFile(file)), sha256Hex(c.expectedFile));
        // In every case the validator afterwards is the reply's, "\"now\"", ready for the next
        // resume.
        EXPECT_EQ(transfer->ifRange().value_or(""), "\"now\"");  // the reply's, for the next resume
    }
}

// A 200 that says no length and is not sent chunked ends only when the server closes, which a
// cut looks like too: it could never be told complete, so it is refused at its headers. Nothing
// of it reaches the file, a file still empty goes, and one begun earlier keeps its bytes.
TEST_F(DownloadTransferTest, AReplyWhoseEndCannotBeKnownIsRefusedBeforeItsBody) {
    const std::string content = patternBytes(4 * 1024 * 1024, 61);
    FixtureFileOptions closeEnded;
    closeEnded.sendLength = false;
    closeEnded.chunkSize = 64 * 1024;
    FixtureFileOptions endless = closeEnded;
    endless.endless = true;
    // A Content-Length that is there but gives no length is no length: such a body also ends only
    // with the close. curl fails those it cannot read as a number at all; the others it reads in its
    // own way (the digits before the rest, "12abc" as 12), which a server sending them cannot
    // have meant.
    const auto withLength = [&](const char* value) {
        FixtureFileOptions options = closeEnded;
        options.headers = {{"Content-Length", value}};
        return options;
    };
    constexpr char kRefused[] = "the reply says neither the file's length nor sends it chunked";
    struct Case {
        const char* name;
        FixtureFileOptions options;
        std::string partial;  // the file before the run
        DownloadError::Kind expectedKind;
        const char* expectedMessage;
    };
    // "abc" and "-1" are not read as lengths at all and fail as Transport errors; values with a
    // leading number, such as "12abc", "1e3", "0x10" and "+5", are refused as Status errors like a
    // reply with no length.
    const std::vector<Case> cases = {
        {"a long body ended by the close", closeEnded, "", DownloadError::Kind::Status, kRefused},
        {"an endless body", endless, "", DownloadError::Kind::Status, kRefused},
        {"an endless body over a begun file", endless, "abcde", DownloadError::Kind::Status, kRefused},
        {"Content-Length: abc", withLength("abc"), "", DownloadError::Kind::Transport,
         "Invalid Content-Length: value"},
        {"Content-Length: -1", withLength("-1"), "", DownloadError::Kind::Transport,
         "Invalid Content-Length: value"},
        {"Content-Length: 12abc", withLength("12abc"), "", DownloadError::Kind::Status, kRefused},
        {"Content-Length: 1e3", withLength("1e3"), "", DownloadError::Kind::Status, kRefused},
        {"Content-Length: 0x10", withLength("0x10"), "", DownloadError::Kind::Status, kRefused},
        {"Content-Length: +5", withLength("+5"), "", DownloadError::Kind::Status, kRefused},
        {"Content-Length: 12abc over a begun file", withLength("12abc"), "abcde", DownloadError::Kind::Status,
         kRefused},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string served = "no-end/" + std::to_string(index++) + ".bin";
        server_.serveBytes(served, content, c.options);
        const auto file = path("no-end-" + std::to_string(index) + ".bin");
        writeFile(file, c.partial);
        auto report = std::make_shared<Report>();
        auto transfer = make(server_.url(served), file, report);
        transfer->setVersion("\"t1\"");              // a begun file's is known: a range is asked for
        transfer->setUnknownLengthCap(1024 * 1024);  // an endless body written would stop here
        transfer->start();
        ASSERT_TRUE(runUntilFinished(*report));
        ASSERT_TRUE(report->error);
        EXPECT_EQ(report->error->kind, c.expectedKind);
        // The 200 is reported as the error's status, even when the failure is a Transport one.
        EXPECT_EQ(report->error->status, 200);
        EXPECT_EQ(report->error->message, c.expectedMessage);
        EXPECT_EQ(transfer->state(), DownloadTransfer::State::Failed);
        // The refusal comes before any byte of the body is written, so no progress is reported.
        EXPECT_TRUE(report->progress.empty());
        if (c.partial.empty()) {
            EXPECT_FALSE(std::filesystem::exists(file))
                << std::filesystem::file_size(file) << " bytes written";
        } else {
            EXPECT_EQ(sha256Hex(readFile(file)), sha256Hex(c.partial));
        }
        // fileBytes() gives what was there before: 0 or the 5 bytes of the begun file.
        EXPECT_EQ(transfer->fileBytes(), c.partial.size());
    }
}

TEST_F(DownloadTransferTest, TheReplyTellsTheDigestTheServerPublishes) {
    // SHA-256 of "abc": ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad.
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> headers;
        std::string expected;  // "" for none
    };
    // Repr-Digest is read among other algorithms, and the older Digest header too. A sha-256 value
    // that does not decode to 32 bytes, or a header with only another algorithm, gives no digest.
    const std::vector<Case> cases = {
        {"Repr-Digest",
         {{"Repr-Digest", "sha-256=:ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0=:"}},
         "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"Repr-Digest among others",
         {{"Repr-Digest", "sha-512=:AAAA:, sha-256=:ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0=:"}},
         "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"the older Digest",
         {{"Digest", "SHA-256=ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0="}},
         "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"a digest that is not 32 bytes", {{"Repr-Digest", "sha-256=:YWJj:"}}, ""},
        {"another algorithm only", {{"Repr-Digest", "sha-512=:YWJj:"}}, ""},
        {"none", {}, ""},
    };
    // A separate path with an ETag checks that the reply reports its validator; the cases above
    // send none.
    server_.serveBytes("digest/validated.bin", "abc", [] {
        FixtureFileOptions options;
        options.headers = {{"ETag", "\"e1\""}};
        return options;
    }());
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string served = "digest/" + std::to_string(index++) + ".bin";
        FixtureFileOptions options;
        options.headers = c.headers;
        server_.serveBytes(served, "abc", options);
        auto report = std::make_shared<Report>();
        auto transfer = make(server_.url(served), path("digest-" + std::to_string(index)), report);
        std::optional<platform::DownloadReply> reply;
        transfer->setReplyHandler([&](const platform::DownloadReply& told) { reply = told; });
        transfer->start();
        ASSERT_TRUE(runUntilFinished(*report));
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, 200);
        // The reply gives the published SHA-256 as lowercase hex, or none.
        EXPECT_EQ(reply->sha256.value_or(""), c.expected);
        EXPECT_FALSE(reply->validator);
    }
    auto report = std::make_shared<Report>();
    auto transfer = make(server_.url("digest/validated.bin"), path("validated"), report);
    std::optional<platform::DownloadReply> reply;
    transfer->setReplyHandler([&](const platform::DownloadReply& told) { reply = told; });
    transfer->start();
    ASSERT_TRUE(runUntilFinished(*report));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->validator.value_or(""), "\"e1\"");
}

// The transfer reports a digest of what it wrote only when hashing was on before the first byte of
// the file it fills.
TEST_F(DownloadTransferTest, TheDigestOfWhatItWroteCoversTheWholeFileOrIsNotGiven) {
    // SHA-256 of "abc".
    const std::string abc = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
    // Off never turns hashing on; Before turns it on before start; InReplyHandler turns it on when
    // the reply arrives; FromTheSecondRun turns it on only before the second run.
    enum class Keep { Off, Before, InReplyHandler, FromTheSecondRun };
    struct Case {
        const char* name;
        std::string before;  // the file's bytes before the transfer starts ("": no file)
        FixtureFileOptions options;
        Keep keep;
        std::string expected;  // "" for none
    };
    FixtureFileOptions whole;
    whole.headers = {{"ETag", "\"w1\""}};
    FixtureFileOptions dropped = whole;
    dropped.cutAfter = 1;  // every reply ends after its first byte: one run a byte
    FixtureFileOptions rangeIgnored = whole;
    rangeIgnored.ignoreRange = true;
    // A file begun by an earlier transfer ("a") gives no digest, since its first byte was never
    // hashed. With one byte per run, hashing from the start still covers all three runs, but
    // turning it on from the second run misses the first byte. A 200 that replaces "xy" writes the
    // whole file, so it is hashed.
    const std::vector<Case> cases = {
        {"a new file in one run", "", whole, Keep::Before, abc},
        {"kept from the reply handler on", "", whole, Keep::InReplyHandler, abc},
        {"not kept (the default)", "", whole, Keep::Off, ""},
        {"a file an earlier transfer began", "a", whole, Keep::Before, ""},
        {"runs resumed by the same transfer", "", dropped, Keep::Before, abc},
        {"kept only from the second run on", "", dropped, Keep::FromTheSecondRun, ""},
        {"a 200 that starts a begun file again", "xy", rangeIgnored, Keep::Before, abc},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = "written/" + std::to_string(index++) + ".bin";
        server_.serveBytes(name, "abc", c.options);
        const auto file = path("written-" + std::to_string(index));
        if (!c.before.empty()) {
            writeFile(file, c.before);
        }
        auto report = std::make_shared<Report>();
        auto transfer = make(server_.url(name), file, report);
        if (!c.before.empty()) {
            transfer->setVersion("\"w1\"");  // an earlier transfer's file, of this version
        }
        // Hashing is set for every case before the first run, off unless the case keeps it from
        // the start.
        transfer->setKeepsSha256(c.keep == Keep::Before);
        if (c.keep == Keep::InReplyHandler) {
            transfer->setReplyHandler(
                [&](const platform::DownloadReply&) { transfer->setKeepsSha256(true); });
        }
        // The cut-after-one-byte cases need three runs for "abc", so at most four runs are tried.
        for (int run = 1; run <= 4 && transfer->state() != DownloadTransfer::State::Completed; ++run) {
            if (run == 2 && c.keep == Keep::FromTheSecondRun) {
                transfer->setKeepsSha256(true);
            }
            transfer->start();
            ASSERT_TRUE(runUntilFinished(*report, run));
        }
        ASSERT_EQ(transfer->state(), DownloadTransfer::State::Completed);
        ASSERT_EQ(readFile(file), "abc");
        EXPECT_EQ(transfer->writtenSha256().value_or(""), c.expected);
    }
}

// The first URLs use other schemes and must be refused without any connection.
TEST_F(DownloadTransferTest, OnlyHttpAndHttpsAreFetched) {
    for (const std::string url : {"file:///etc/hosts", "ftp://127.0.0.1/x", "gopher://127.0.0.1/"}) {
        SCOPED_TRACE(url);
        auto report = std::make_shared<Report>();
        auto transfer = make(url, path("x.bin"), report);
        transfer->start();
        // Even a refusal is reported from the loop, not from inside start().
        EXPECT_EQ(report->finishedCalls, 0);
        environment_.loop().runUntilIdle();
        ASSERT_EQ(report->finishedCalls, 1);
        ASSERT_TRUE(report->error);
        EXPECT_EQ(report->error->kind, DownloadError::Kind::RefusedUrl);
        EXPECT_FALSE(std::filesystem::exists(path("x.bin")));
    }
    server_.reply("to-file", FixtureReply(302, "text/html").withHeader("Location", "file:///etc/passwd"));
    auto report = std::make_shared<Report>();
    auto transfer = make(server_.url("to-file"), path("y.bin"), report);
    transfer->start();
    ASSERT_TRUE(runUntilFinished(*report));
    ASSERT_TRUE(report->error);
    EXPECT_EQ(report->error->kind, DownloadError::Kind::Transport);
    EXPECT_FALSE(std::filesystem::exists(path("y.bin")));
}

// A download that ends before its first byte, however it ends, leaves no empty file behind: the
// folder is as it was before the start.
TEST_F(DownloadTransferTest, ADownloadThatEndsBeforeItsFirstByteLeavesNoFile) {
    server_.reply("missing.bin", FixtureReply(404, "text/html", "<h1>Not Found</h1>"));
    server_.reply("broken.bin", FixtureReply(500, "text/html", "oops"));
    server_.reply("dropped.bin",
                  FixtureReply(200, "application/octet-stream", "0123456789").droppingConnection());
    server_.reply("held.bin", FixtureReply(200, "application/octet-stream", "0123456789").withDelay(3600));
    enum class End { Finished, Cancelled, Destroyed };
    struct Case {
        const char* name;
        std::string url;  // a path of the fixture server, or a whole URL
        End end;
    };
    const std::vector<Case> cases = {
        {"a file:// address", "file:///etc/hosts", End::Finished},
        {"an ftp:// address", "ftp://127.0.0.1/x.bin", End::Finished},
        {"a 404", "missing.bin", End::Finished},
        {"a 500", "broken.bin", End::Finished},
        {"a connection dropped after the headers", "dropped.bin", End::Finished},
        {"cancelled while waiting for the reply", "held.bin", End::Cancelled},
        {"destroyed while waiting for the reply", "held.bin", End::Destroyed},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto folder = path("nothing-" + std::to_string(index++));
        std::filesystem::create_directories(folder);
        // A case's url is either a fixture path or, when it holds "://", a whole URL used as it
        // is.
        const std::string url = c.url.find("://") == std::string::npos ? server_.url(c.url) : c.url;
        auto report = std::make_shared<Report>();
        auto transfer = make(url, folder / "package.bin", report);
        transfer->start();
        if (c.end == End::Finished) {
            ASSERT_TRUE(runUntilFinished(*report));
            ASSERT_TRUE(report->error);
        } else {
            // Cancelling or destroying waits until the server has the request, so the transfer is
            // stopped while waiting for the reply.
            const std::size_t before = server_.requestCount("held.bin");
            ASSERT_TRUE(environment_.loop().runUntil(
                [&] { return server_.requestCount("held.bin") > before; }, kWaitLimit));
            if (c.end == End::Cancelled) {
                transfer->cancel();
            } else {
                transfer.reset();
            }
        }
        // However the run ended, the folder made for it is still empty.
        EXPECT_TRUE(std::filesystem::is_empty(folder));
    }
}

TEST_F(DownloadTransferTest, ARunFailsThreeHundredSecondsAfterTheLastByteMoved) {
    const std::string content = patternBytes(3000, 11);
    // 1000 bytes, then nothing more until the test ends.
    FixtureFileOptions stalling;
    stalling.chunkSize = 1000;
    stalling.pauseBetweenChunks = 3600;
    server_.serveBytes("stalls.ipa", content, stalling);
    // Replies are held back, so the request stays unanswered while the clock moves on.
    server_.holdReplies();
    auto report = std::make_shared<Report>();
    auto transfer = make(server_.url("stalls.ipa"), path("stalls.ipa"), report);
    transfer->start();
    ASSERT_TRUE(server_.waitForRequests(environment_.loop(), 1));

    // 200 s of manual time with no reply, not enough to time out.
    environment_.advance(200);  // the server says nothing for 200 s
    EXPECT_EQ(report->finishedCalls, 0);
    server_.releaseReplies();
    // Progress shows the first 1000 bytes arrived once replies were released.
    ASSERT_TRUE(environment_.loop().runUntil([&] { return !report->progress.empty(); }, kWaitLimit));
    environment_.advance(299.99);
    EXPECT_EQ(report->finishedCalls, 0);
    // The timeout counts from that last byte, so it fires at 300 s after it, not after the 200 s
    // of waiting before it.
    environment_.advance(0.01);

    ASSERT_EQ(report->finishedCalls, 1);
    ASSERT_TRUE(report->error);
    EXPECT_EQ(report->error->kind, DownloadError::Kind::TimedOut);
    // The bytes received before the stall stay in the file.
    EXPECT_EQ(readFile(path("stalls.ipa")), content.substr(0, 1000));
}

TEST(DownloadTransferDefaults, AnIdleTimeOutOfThreeHundredSeconds) {
    platform::ManualClock clock;
    platform::RunLoop loop(clock);
    // start() is never called, so the URL and path are never used.
    DownloadTransfer transfer(loop, "http://127.0.0.1/", "/tmp/unused");
    EXPECT_EQ(transfer.idleTimeout(), 300);
    transfer.setIdleTimeout(0);  // refused
    EXPECT_EQ(transfer.idleTimeout(), 300);
    EXPECT_EQ(transfer.unknownLengthCap(), 4294967296u);  // 4 GiB
    EXPECT_EQ(transfer.freeSpaceMargin(), 67108864u);     // 64 MiB
}

}  // namespace
