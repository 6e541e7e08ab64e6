#pragma once

#include <vector>

#include "tools/demo-server/OperationEntry.h"

namespace marlevo::demo {

struct Article;

// News: the home feed, categories, banners, the news lists, and what users do with an article
// (votes, comments, favourites, following its category).
class NewsOperations {
public:
    explicit NewsOperations(ServerState& state) : state_(state) {}
    void addTo(std::vector<OperationEntry>& table);

private:
    nlohmann::json vote(const OperationContext& context);
    nlohmann::json comment(const OperationContext& context);
    nlohmann::json categoryNews(const OperationContext& context);
    nlohmann::json comments(const OperationContext& context);
    nlohmann::json favourite(const OperationContext& context);
    nlohmann::json follow(const OperationContext& context);
    nlohmann::json categories(const OperationContext& context);
    nlohmann::json banners(const OperationContext& context);
    nlohmann::json newestNews(const OperationContext& context);
    nlohmann::json counters(const OperationContext& context);
    nlohmann::json homeFeed(const OperationContext& context);
    nlohmann::json favourites(const OperationContext& context);
    nlohmann::json articleState(const OperationContext& context);
    nlohmann::json scorePoints(const OperationContext& context);

    const Article& article(const RequestFields& fields, const char* name);
    // One article as a list row, with the user's own state when logged in.
    nlohmann::json row(const Article& article, const OperationContext& context);
    nlohmann::json rows(const std::vector<const Article*>& articles, const OperationContext& context);

    ServerState& state_;
};

}  // namespace marlevo::demo
