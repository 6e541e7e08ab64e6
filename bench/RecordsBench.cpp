// How much turning a large app list reply into records costs over parsing its JSON alone.
// Target: the whole road (JSON text -> values -> AppListModel) within 2x of nlohmann::json::parse.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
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

double bestSeconds(const std::function<void()>& work, int rounds) {
    double best = 1e9;
    for (int i = 0; i < rounds; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        best =
            std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

}  // namespace

int main() {  // NOLINT(bugprone-exception-escape): a bench that throws ends with the exception's text
    const std::string reply = appListReply(5000);
    std::size_t sink = 0;
    const double bare = bestSeconds([&] { sink += nlohmann::json::parse(reply).size(); }, 15);
    const double document =
        bestSeconds([&] { sink += platform::JsonDocument::parse(reply)->root().size(); }, 15);
    const double values = bestSeconds([&] { sink += platform::Json::parse(reply)->size(); }, 15);
    const double records = bestSeconds(
        [&] {
            auto value = platform::Json::parse(reply);
            sink += marlevo::AppListModel::modelObjectWithDictionary(*value)->dATAS().size();
        },
        15);
    std::printf("reply: %zu bytes, 5000 apps\n", reply.size());
    std::printf("nlohmann::json::parse:      %8.2f ms\n", bare * 1e3);
    std::printf("JsonDocument::parse:        %8.2f ms\n", document * 1e3);
    std::printf("Json::parse (Value):        %8.2f ms\n", values * 1e3);
    std::printf("JSON -> AppListModel:       %8.2f ms\n", records * 1e3);
    std::printf("ratio: %.2fx (target: within 2x)%s\n", records / bare, sink ? "" : " ");
    return 0;
}
