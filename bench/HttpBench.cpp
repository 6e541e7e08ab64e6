// The HTTP client against the fixture server on 127.0.0.1, in one run:
//  1. the cost of one form POST round trip with a 1 KB reply through HttpRequestManager, including
//     the JSON judgement and the delivery on the main run loop, beside the same POST made with bare
//     libcurl easy calls on the calling thread (target: the client's median within 1.10x in every
//     run, and the calling thread's CPU time within 1.15x), both keeping the reply body in memory;
//     and beside bare libcurl that also decodes the reply as JSON, which is what the client does
//     with it (the same work on both sides). The three are taken in turn, one request each, every
//     other round in the reverse order (a request runs faster right after one of its own kind, its
//     code still cached: in one fixed order, bare libcurl always came right after the client and
//     paid for it); every request is timed, and the requests are split into runs whose ratios are
//     given as their minimum, median and maximum;
//  2. 200 requests through the queue together with one 2.3 MB reply: the most the server saw at
//     once (must be at most 4) and the longest the main loop was blocked meanwhile, read from a
//     1 ms heartbeat timer (target: under 16 ms, one frame);
//  3. the CPU time a main loop with network reachability and nothing to do uses (target: ~0).
// Prints its numbers; times are never asserted. Exits non-zero only when a request fails or the
// queue's width is exceeded.

#include <curl/curl.h>
#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <numeric>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "platform/foundation/AppEnvironment.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/HttpRequestManager.h"
#include "platform/net/Reachability.h"
#include "platform/net/RequestQueue.h"
#include "tests/support/FixtureServer.h"

using platform::FormFields;
using platform::HttpError;
using platform::HttpOperation;
using platform::HttpRequestManager;
using platform::Value;
using testsupport::FixtureReply;
using testsupport::FixtureServer;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kRuns = 5;
constexpr int kRequestsPerRun = 400;
constexpr int kRequests = kRuns * kRequestsPerRun;
constexpr int kQueueRequests = 200;
constexpr int kLargeItems = 23000;  // about 2.3 MB of JSON
constexpr double kIdleSeconds = 2;
constexpr double kLimit = 60;  // seconds a request may take before the run gives up

const FormFields kFields = {{"ADAPTER", "KVR3101"},        {"SIGNATURE", "0123456789abcdef0123456789abcdef"},
                            {"TOKEN", "fedcba9876543210"}, {"START_POS", "0"},
                            {"PAGE_SIZE", "20"},           {"TVERSION", "1.0.0"}};

// About 1 KB of JSON, as a list reply of the server app.
std::string replyBody() {
    std::string body = R"({"STATE":0,"MSG":"","TOTAL_COUNT":10,"DATAS":[)";
    for (int i = 0; i < 10; ++i) {
        body += (i ? "," : "");
        body += R"({"ID":")" + std::to_string(1000 + i) +
                R"(","TITLE":"A news item title","SUB_TITLE":"Its sub-title","TIME":"2015-06-01 12:00:00"})";
    }
    return body + "]}";
}

double seconds(Clock::duration duration) {
    return std::chrono::duration<double>(duration).count();
}

// About 100 bytes of JSON per item, as a large list reply of the server app.
std::string largeBody() {
    std::string body = R"({"STATE":0,"MSG":"","DATAS":[)";
    for (int i = 0; i < kLargeItems; ++i) {
        body += (i ? "," : "");
        body += R"({"ID":")" + std::to_string(100000 + i) +
                R"(","TITLE":"A news item title","SUB_TITLE":"Its sub-title","T":"2015-06-01 12:00:00"})";
    }
    return body + "]}";
}

double threadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double mean(const std::vector<double>& values) {
    return std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(values.size());
}

std::size_t keepBody(char* data, std::size_t size, std::size_t count, void* reply) {
    static_cast<std::string*>(reply)->append(data, size * count);
    return size * count;
}

// The same request as the client's, made with bare easy calls on one handle; the reply body is
// kept in memory as the client keeps it. With decode, the body is also decoded as the client's
// JSON judgement decodes it.
bool barePost(CURL* curl, const std::string& url, const std::string& body, curl_slist* headers,
              bool decode = false) {
    std::string reply;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, keepBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply);
    long status = 0;
    const bool answered = curl_easy_perform(curl) == CURLE_OK &&
                          curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK &&
                          status == 200;
    if (!answered || !decode) {
        return answered && !reply.empty();
    }
    const std::optional<Value> value = platform::Json::parse(reply);
    return value && value->isDictionary();
}

bool clientPost(HttpRequestManager& manager, platform::RunLoop& loop) {
    bool done = false;
    bool succeeded = false;
    manager.POST(
        "svc", kFields,
        [&](const std::shared_ptr<HttpOperation>&, const std::optional<Value>& value) {
            done = true;
            succeeded = value.has_value();
        },
        [&](const std::shared_ptr<HttpOperation>&, const HttpError&) { done = true; });
    return loop.runUntil([&] { return done; }, kLimit) && succeeded;
}

int run(platform::AppEnvironment& environment) {
    FixtureServer server;
    server.reply("app/svc", FixtureReply(200, "text/html; charset=utf-8", replyBody()));
    server.reply("app/queued", FixtureReply(200, "text/html", "{}").withDelay(0.002));
    platform::RunLoop& loop = environment.mainLoop();
    auto manager = HttpRequestManager::create(server.url("app"));

    const std::string url = server.url("app/svc");
    const std::string body = HttpRequestManager::formEncode(kFields);
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/x-www-form-urlencoded");
    for (const auto& [name, value] : manager->defaultHeaders()) {
        headers = curl_slist_append(headers, (name + ": " + value).c_str());
    }
    CURL* curl = curl_easy_init();

    // Warm all three up, then take them in turn request by request, so that the machine's drift
    // (other work, where the scheduler puts the threads) hits each alike; each request is timed.
    bool ok = barePost(curl, url, body, headers, true) && clientPost(*manager, loop);
    enum Path { Bare, Decoded, Client };
    std::vector<double> wall[3];
    double cpu[3] = {};  // of this thread, the one that waits for the replies
    std::vector<double> runRatios, runCpuRatios;
    for (int run = 0; run < kRuns && ok; ++run) {
        std::vector<double> runWall[3];
        double runCpu[3] = {};
        for (int i = 0; i < kRequestsPerRun && ok; ++i) {
            // Every other round reversed: each path comes after its own kind as often as the others.
            static constexpr Path kForward[] = {Bare, Decoded, Client};
            static constexpr Path kBackward[] = {Client, Decoded, Bare};
            for (Path path : i % 2 == 0 ? kForward : kBackward) {
                const Clock::time_point start = Clock::now();
                const double cpuStart = threadCpuSeconds();
                ok = ok && (path == Client ? clientPost(*manager, loop)
                                           : barePost(curl, url, body, headers, path == Decoded));
                runCpu[path] += threadCpuSeconds() - cpuStart;
                runWall[path].push_back(seconds(Clock::now() - start) * 1e6);
            }
        }
        if (!ok) {
            break;
        }
        runRatios.push_back(median(runWall[Client]) / median(runWall[Bare]));
        runCpuRatios.push_back(runCpu[Client] / runCpu[Bare]);
        for (Path path : {Bare, Decoded, Client}) {
            wall[path].insert(wall[path].end(), runWall[path].begin(), runWall[path].end());
            cpu[path] += runCpu[path];
        }
    }
    curl_easy_cleanup(curl);
    curl_slist_free_all(headers);
    if (!ok) {
        std::fprintf(stderr, "http_bench: a request failed\n");
        return 1;
    }
    const double bareEach = median(wall[Bare]);
    const double decodedEach = median(wall[Decoded]);
    const double clientEach = median(wall[Client]);
    std::printf(
        "form POST round trip, %zu-byte reply, 127.0.0.1, %d runs of %d requests each, taken in turn:\n",
        replyBody().size(), kRuns, kRequestsPerRun);
    std::printf(
        "  median per request: bare libcurl easy calls %.1f us, HttpRequestManager with run-loop delivery "
        "%.1f us\n",
        bareEach, clientEach);
    std::printf("  ratio client / bare libcurl, all runs: %8.2fx (target <= 1.10x)\n", clientEach / bareEach);
    std::printf(
        "  ratio of each run's medians:           min %.2fx  median %.2fx  max %.2fx (target: max <= "
        "1.10x)\n",
        *std::min_element(runRatios.begin(), runRatios.end()), median(runRatios),
        *std::max_element(runRatios.begin(), runRatios.end()));
    std::printf("  ratio of the means:                    %8.2fx (%.1f us / %.1f us)\n",
                mean(wall[Client]) / mean(wall[Bare]), mean(wall[Client]), mean(wall[Bare]));
    std::printf("  bare libcurl, reply decoded as JSON:   %8.1f us/request (client / this: %.2fx)\n",
                decodedEach, clientEach / decodedEach);
    std::printf(
        "  CPU time of the calling thread:        %8.1f us bare, %.1f us bare with JSON, %.1f us client\n",
        cpu[Bare] / kRequests * 1e6, cpu[Decoded] / kRequests * 1e6, cpu[Client] / kRequests * 1e6);
    std::printf(
        "  CPU ratio client / bare, each run:     min %.2fx  median %.2fx  max %.2fx (target: <= 1.15x); "
        "all runs %.2fx\n",
        *std::min_element(runCpuRatios.begin(), runCpuRatios.end()), median(runCpuRatios),
        *std::max_element(runCpuRatios.begin(), runCpuRatios.end()), cpu[Client] / cpu[Bare]);

    const std::string large = largeBody();
    server.reply("app/large", FixtureReply(200, "text/html", large));
    int answered = 0;
    bool largeAnswered = false;
    manager->POST(
        "large", kFields,
        [&](const std::shared_ptr<HttpOperation>&, const std::optional<Value>& value) {
            largeAnswered = value.has_value();
        },
        nullptr);
    const std::size_t before = server.requestCount();
    for (int i = 0; i < kQueueRequests; ++i) {
        manager->POST(
            "queued", {{"N", std::to_string(i)}},
            [&](const std::shared_ptr<HttpOperation>&, const std::optional<Value>&) { ++answered; }, nullptr);
    }
    const Clock::time_point start = Clock::now();
    Clock::time_point lastBeat = start;
    double lastCpu = threadCpuSeconds();
    double longestGap = 0;
    double longestBusy = 0;  // the loop thread's CPU time between two beats
    platform::Timer heartbeat = loop.every(0.001, [&] {
        const Clock::time_point now = Clock::now();
        const double cpuNow = threadCpuSeconds();
        longestGap = std::max(longestGap, seconds(now - lastBeat));
        longestBusy = std::max(longestBusy, cpuNow - lastCpu);
        lastBeat = now;
        lastCpu = cpuNow;
    });
    loop.runUntil([&] { return answered == kQueueRequests && largeAnswered; }, kLimit);
    const double elapsed = seconds(Clock::now() - start);
    heartbeat.cancel();
    const std::size_t peak = server.peakInFlight();
    std::printf("%d requests through the queue (2 ms server delay each):\n", kQueueRequests);
    std::printf("  answered: %d of %d in %.3f s; server saw %zu\n", answered, kQueueRequests, elapsed,
                server.requestCount() - before);
    std::printf("  peak connections at once: %zu (must be <= %zu)\n", peak,
                manager->operationQueue().width());
    std::printf("  with a %zu-byte reply among them: %s\n", large.size(),
                largeAnswered ? "answered" : "NOT answered");
    std::printf("  longest the main loop was blocked: %.1f ms (1 ms heartbeat; target < 16 ms)\n",
                std::max(0.0, longestGap - 0.001) * 1e3);
    std::printf("  of which the loop's own CPU time: %.1f ms (the rest is waiting for a core)\n",
                longestBusy * 1e3);

    // A main loop with reachability watching the routes and nothing else to do.
    {
        platform::Reachability reachability(loop);
        reachability.start();
        loop.runUntilIdle();
        int turns = 0;
        const auto counter = loop.addTurnEndObserver([&turns] { ++turns; });
        const double cpuBefore = threadCpuSeconds();
        loop.runUntil([] { return false; }, kIdleSeconds);
        const double idleCpu = threadCpuSeconds() - cpuBefore;
        loop.removeTurnEndObserver(counter);
        std::printf("idle main loop with reachability started (%s), %.0f s:\n",
                    std::string(platform::toString(reachability.status())).c_str(), kIdleSeconds);
        std::printf("  CPU time used: %.3f ms (%.4f%% of one core; target ~0); loop turns: %d\n",
                    idleCpu * 1e3, idleCpu / kIdleSeconds * 100, turns);
    }
    const bool widthKept = peak <= manager->operationQueue().width();
    return answered == kQueueRequests && largeAnswered && widthKept ? 0 : 1;
}

}  // namespace

int main() {
    std::string pattern = (std::filesystem::temp_directory_path() / "marlevo-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::fprintf(stderr, "http_bench: cannot make a temporary folder\n");
        return 1;
    }
    int status = 1;
    {
        platform::AppEnvironment::Options options;
        options.home = pattern;
        platform::AppEnvironment environment(options);
        status = run(environment);
    }
    std::error_code ignored;
    std::filesystem::remove_all(pattern, ignored);
    return status;
}
