// How much turning a large app list reply into records costs over parsing its JSON alone.
// Target: the whole road (JSON text -> parsed document -> AppListModel) within 3x of the parse alone
// (JsonDocument::parse). The old road (JSON text -> Value tree -> AppListModel) and
// nlohmann::json::parse are printed beside it.

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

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

// The best time of `rounds` runs of make(); what it made is let go of outside the time, as a list
// screen keeps its records.
template <typename Make>
double bestSeconds(const Make& make, int rounds) {
    double best = 1e9;
    for (int i = 0; i < rounds; ++i) {
        const auto start = std::chrono::steady_clock::now();
        [[maybe_unused]] const auto made = make();
        best =
            std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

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
    constexpr int kRounds = 15;
    // The parsed document, like the Value tree, is part of the road: it goes inside the time.
    const double parse =
        bestSeconds([&] { return platform::JsonDocument::parse(reply)->root().size(); }, kRounds);
    const double road = bestSeconds(
        [&] {
            const auto document = platform::JsonDocument::parse(reply);
            return marlevo::AppListModel::modelObjectWithElement(document->root());
        },
        kRounds);
    const double oldRoad = bestSeconds(
        [&] {
            const auto value = platform::Json::parse(reply);
            return marlevo::AppListModel::modelObjectWithDictionary(*value);
        },
        kRounds);
    const double nlohmann = bestSeconds([&] { return nlohmann::json::parse(reply); }, kRounds);
    std::printf("reply: %zu bytes, %d apps (best of %d)\n", reply.size(), kApps, kRounds);
    std::printf("JsonDocument::parse alone:               %8.2f ms\n", parse * 1e3);
    std::printf("whole road: bytes -> document -> records %8.2f ms\n", road * 1e3);
    std::printf("old road: bytes -> Value tree -> records %8.2f ms\n", oldRoad * 1e3);
    std::printf("nlohmann::json::parse:                   %8.2f ms\n", nlohmann * 1e3);
    std::printf("whole road / parse alone: %.2fx (target: within 3x); old road / parse alone: %.2fx\n",
                road / parse, oldRoad / parse);
    std::printf("records' heap per app: %.0f bytes\n", heapBytesPerApp(reply, kApps));
    return 0;
}
