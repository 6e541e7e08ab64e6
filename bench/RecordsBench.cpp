// How much turning a large app list reply into records costs over parsing its JSON alone.
// Target: the whole road (JSON text -> parsed document -> AppListModel) within 3x of parsing the
// text with simdjson used directly: one dom::parser reused from round to round, its document with
// it, and the text padded as the parser asks. JsonDocument::parse alone, the old road (JSON
// text -> Value tree -> AppListModel) and nlohmann::json::parse are printed beside it. The paths
// are taken in turn, every other round in the reverse order, so that a machine busy with other
// work weighs on each of them alike.

#include <malloc.h>
#include <simdjson.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/foundation/Json.h"
#include "platform/foundation/JsonDocument.h"
#include "src/Core/Model/AppListModel.h"

namespace {

// A reply of the apps-of-a-kind operation with `count` apps, about 400 bytes each.
std::string appListReply(int count) {
    nlohmann::json datas = nlohmann::json::array();
    for (int i = 0; i < count; ++i) {
        const std::string n = std::to_string(i);
        datas.push_back({
            {"DESC", "一款面向现货电子交易与物流服务的移动应用，提供行情、资讯与下单功能。编号 " + n},
            {"TRADES", {"物流", "金融"}},
            {"APP_NO", "APP" + n},
            {"SIZE", "12.5M"},
            {"FILE_NAME", "app" + n + ".ipa"},
            {"LOGO", "http://127.0.0.1:8080/images/logo" + n + ".png"},
            {"ID", n},
            {"COMMENT_COUNT", std::to_string(i % 97)},
            {"VERSION", "2.1." + n},
            {"URL", "http://127.0.0.1:8080/packages/app" + n + ".ipa"},
            {"SCORE", std::to_string(i % 11)},
            {"APP_NAME", "应用" + n},
            {"DOWNLOAD_COUNT", std::to_string(i * 13)},
            {"URL_TYPE", "1"},
            {"TIME", "2026-12-14"},
        });
    }
    nlohmann::json reply = {{"STATE", 0}, {"MSG", "成功"}, {"ADAPTER", "KVR3105"}, {"DATAS", datas}};
    return reply.dump();
}

// The time of one run of make(); what it made is let go of outside the time, as a list screen
// keeps its records.
template <typename Make>
double secondsOf(const Make& make) {
    const auto start = std::chrono::steady_clock::now();
    [[maybe_unused]] const auto made = make();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

struct Path {
    const char* name;
    std::function<double()> time;  // one run, in seconds
    double best = 1e9;
};

// The heap bytes the records of one reply hold, per app: the records made from a parsed document
// and kept, the document itself left out.
double heapBytesPerApp(const std::string& reply, int count) {
    const auto document = platform::JsonDocument::parse(reply);
    const std::size_t before = mallinfo2().uordblks;
    const auto records = marlevo::AppListModel::modelObjectWithElement(document->root());
    const std::size_t after = mallinfo2().uordblks;
    return static_cast<double>(after - before) / count;
}

}  // namespace

int main() {  // NOLINT(bugprone-exception-escape): a bench that throws ends with the exception's text
    constexpr int kApps = 5000;
    const std::string reply = appListReply(kApps);
    const simdjson::padded_string padded(reply);
    simdjson::dom::parser parser;
    constexpr int kRounds = 15;
    // The parsed document, like the Value tree, is part of the road: it goes inside the time.
    std::vector<Path> paths = {
        {"simdjson dom::parser, reused, padded text:",
         [&] {
             return secondsOf([&] {
                 simdjson::dom::object root;
                 if (parser.parse(padded).get(root) != simdjson::SUCCESS) {
                     throw std::runtime_error("simdjson refused the reply");
                 }
                 return root.size();
             });
         }},
        {"JsonDocument::parse alone:",
         [&] { return secondsOf([&] { return platform::JsonDocument::parse(reply)->root().size(); }); }},
        {"whole road: bytes -> document -> records",
         [&] {
             return secondsOf([&] {
                 const auto document = platform::JsonDocument::parse(reply);
                 return marlevo::AppListModel::modelObjectWithElement(document->root());
             });
         }},
        {"old road: bytes -> Value tree -> records",
         [&] {
             return secondsOf([&] {
                 const auto value = platform::Json::parse(reply);
                 return marlevo::AppListModel::modelObjectWithDictionary(*value);
             });
         }},
        {"nlohmann::json::parse:", [&] { return secondsOf([&] { return nlohmann::json::parse(reply); }); }},
    };
    for (int round = 0; round < kRounds; ++round) {
        for (std::size_t k = 0; k < paths.size(); ++k) {
            Path& path = paths[round % 2 == 0 ? k : paths.size() - 1 - k];
            path.best = std::min(path.best, path.time());
        }
    }
    const double direct = paths[0].best;
    std::printf("reply: %zu bytes, %d apps (best of %d, taken in turn)\n", reply.size(), kApps, kRounds);
    for (const Path& path : paths) {
        std::printf("%-42s %8.2f ms  %6.2fx\n", path.name, path.best * 1e3, path.best / direct);
    }
    std::printf(
        "whole road / direct parse: %.2fx (target: within 3x); JsonDocument::parse / direct parse: "
        "%.2fx; old road / direct parse: %.2fx\n",
        paths[2].best / direct, paths[1].best / direct, paths[3].best / direct);
    std::printf("records' heap per app: %.0f bytes\n", heapBytesPerApp(reply, kApps));
    return 0;
}
