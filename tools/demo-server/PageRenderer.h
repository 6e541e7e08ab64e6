#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace marlevo::demo {

struct App;
struct Article;
struct StoredComment;
struct UpdateInfo;

// The web pages the server serves: the article page, the app share page, the client's download
// page and the page for anything not found. Every text from the data is HTML-escaped.
class PageRenderer {
public:
    struct ArticleFigures {
        std::int64_t reads = 0;
        std::int64_t support = 0;
        std::int64_t trample = 0;
    };

    static std::string article(const Article& article, const ArticleFigures& figures,
                               const std::vector<StoredComment>& comments, bool shared,
                               const std::string& baseUrl);
    static std::string app(const App& app, const std::string& baseUrl);
    static std::string download(const UpdateInfo& update, const std::string& baseUrl);
    static std::string notFound();
};

}  // namespace marlevo::demo
