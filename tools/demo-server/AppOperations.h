#pragma once

#include <vector>

#include "tools/demo-server/OperationEntry.h"

namespace marlevo::demo {

struct App;

// The app catalogue: lists, search, areas and trades, an app's detail, ratings and comments,
// favourites and download counts.
class AppOperations {
public:
    explicit AppOperations(ServerState& state) : state_(state) {}
    void addTo(std::vector<OperationEntry>& table);

    // Where an app's package is served, under the base address.
    static std::string packageUrl(const std::string& baseUrl, const App& app);
    // Where the app is downloaded from: its own address (with the base address for "{BASE}"),
    // else its package.
    static std::string downloadUrl(const std::string& baseUrl, const App& app);

private:
    nlohmann::json rate(const OperationContext& context);
    nlohmann::json detail(const OperationContext& context);
    nlohmann::json comments(const OperationContext& context);
    nlohmann::json list(const OperationContext& context);
    nlohmann::json statistics(const OperationContext& context);
    nlohmann::json search(const OperationContext& context);
    nlohmann::json areas(const OperationContext& context);
    nlohmann::json trades(const OperationContext& context);
    nlohmann::json favourites(const OperationContext& context);
    nlohmann::json favourite(const OperationContext& context);
    nlohmann::json countDownload(const OperationContext& context);

    const App& app(const RequestFields& fields);
    // How many rated 5, 4, 3, 2 and 1 stars, sample and users together.
    std::vector<std::int64_t> ratings(const App& app);
    // The average score from 0 to 10.
    double averageScore(const App& app);
    std::int64_t commentCount(const App& app);
    nlohmann::json row(const App& app, const OperationContext& context);
    nlohmann::json rows(const std::vector<const App*>& apps, const OperationContext& context);

    ServerState& state_;
};

}  // namespace marlevo::demo
