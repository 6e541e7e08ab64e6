// How long a transfer without progress takes to fail, on the system clock, against the fixture
// server on 127.0.0.1: form POSTs and GETs through HttpRequestManager with its time-out of
// 10 seconds, and a DownloadTransfer with its idle time-out set to 10 seconds (300 by default,
// which would make the run long), each against a server that says nothing, one that stops after
// its first 1000 bytes, and one that trickles a byte a second (which is progress: it must not
// time out before the 30 s the run watches it). Prints the seconds from the start of each transfer
// to its end; times are never asserted. Exits non-zero only when a transfer ends otherwise.
//
//   idle_timeout_bench [SECONDS]   the time-out to set (10 by default)

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/DownloadTransfer.h"
#include "platform/net/HttpRequestManager.h"
#include "tests/support/FixtureServer.h"

using platform::DownloadError;
using platform::DownloadTransfer;
using platform::HttpError;
using platform::HttpOperation;
using platform::HttpRequestManager;
using testsupport::FixtureFileOptions;
using testsupport::FixtureReply;
using testsupport::FixtureServer;

namespace {

constexpr double kTrickleWatch = 30;  // seconds the trickle is watched

struct Run {
    std::string name;
    bool trickles = false;
    double started = 0;
    std::optional<double> ended;
    std::string outcome;
};

}  // namespace

int main(int argc, char** argv) {
    const double timeout = argc > 1 ? std::atof(argv[1]) : 10;
    if (!(timeout > 0)) {
        std::fprintf(stderr, "usage: idle_timeout_bench [SECONDS]\n");
        return 2;
    }
    platform::SystemClock clock;
    platform::RunLoop loop(clock);
    FixtureServer server;
    server.reply("silent", FixtureReply(200, "text/html", "{}").withDelay(3600));
    FixtureFileOptions stalling;
    stalling.mediaType = "text/html";
    stalling.chunkSize = 1000;
    stalling.pauseBetweenChunks = 3600;
    server.serveBytes("stalls", std::string(3000, ' '), stalling);
    FixtureFileOptions trickle;
    trickle.mediaType = "text/html";
    trickle.chunkSize = 1;
    trickle.pauseBetweenChunks = 1;
    server.serveBytes("trickles", std::string(200, ' '), trickle);

    auto manager = HttpRequestManager::create(server.url(), loop, {});
    manager->setTimeoutInterval(timeout);
    manager->setTotalTimeLimit(3600);
    std::vector<std::shared_ptr<Run>> runs;
    auto start = [&](const std::string& name, bool trickles) {
        auto run = std::make_shared<Run>(Run{name, trickles, clock.now(), std::nullopt, ""});
        runs.push_back(run);
        return run;
    };
    auto request = [&](const std::string& method, const std::string& path, bool trickles) {
        auto run = start("request, " + method + " " + path, trickles);
        auto failed = [run, &clock](const std::shared_ptr<HttpOperation>&, const HttpError& error) {
            run->ended = clock.now();
            run->outcome = std::string(HttpError::kindName(error.kind));
        };
        if (method == "POST") {
            manager->POST(
                path, {},
                [run, &clock](const auto&, const auto&) {
                    run->ended = clock.now();
                    run->outcome = "success";
                },
                failed);
        } else {
            manager->GET(
                path,
                [run, &clock](const auto&, const auto&) {
                    run->ended = clock.now();
                    run->outcome = "success";
                },
                failed);
        }
    };
    request("POST", "silent", false);
    request("GET", "stalls", false);
    request("POST", "trickles", true);

    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("idle_timeout_bench." + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    std::vector<std::unique_ptr<DownloadTransfer>> downloads;
    for (const char* path : {"silent", "stalls", "trickles"}) {
        auto run = start(std::string("download, ") + path, std::string(path) == "trickles");
        auto download = std::make_unique<DownloadTransfer>(loop, server.url(path), folder / path);
        download->setIdleTimeout(timeout);
        download->setFinishedHandler([run, &clock](const std::optional<DownloadError>& error) {
            run->ended = clock.now();
            run->outcome = !error                                         ? "finished"
                           : error->kind == DownloadError::Kind::TimedOut ? "time-out"
                                                                          : error->message;
        });
        download->start();
        downloads.push_back(std::move(download));
    }

    const double limit = std::max(timeout * 3, kTrickleWatch);
    loop.runUntil(
        [&] {
            for (const auto& run : runs) {
                if (!run->ended && !run->trickles) {
                    return false;
                }
                if (run->trickles && !run->ended && clock.now() - run->started < kTrickleWatch) {
                    return false;
                }
            }
            return true;
        },
        limit);

    std::printf("idle time-out set: %.2f s\n", timeout);
    bool expected = true;
    for (const auto& run : runs) {
        if (run->ended) {
            std::printf("%-28s %-10s after %6.2f s\n", run->name.c_str(), run->outcome.c_str(),
                        *run->ended - run->started);
            expected = expected && !run->trickles && (run->outcome == "time-out");
        } else {
            std::printf("%-28s %-10s after %6.2f s\n", run->name.c_str(), "running",
                        clock.now() - run->started);
            expected = expected && run->trickles;
        }
    }
    downloads.clear();
    std::filesystem::remove_all(folder);
    return expected ? 0 : 1;
}
