#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "tools/demo-server/DemoCatalogue.h"

namespace marlevo::demo {

// The news as it stands now: the sample articles and, when the server publishes while it runs
// (--publish-every), one new article every interval, dated the moment it is due, each category
// in turn. New articles are made when someone asks, so no thread is needed. Thread-safe.
class NewsPublisher {
public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    // No interval: only the sample articles.
    NewsPublisher(
        const DemoCatalogue& catalogue, std::optional<double> everySeconds,
        Clock now = [] { return std::chrono::system_clock::now(); });

    // Every article, newest first. The pointers stay valid while the publisher lives.
    std::vector<const Article*> articles();
    // The article with the id, or nullptr.
    const Article* article(const std::string& id);

    // "yyyy-MM-dd HH:mm:ss" in local time, as the server writes times.
    static std::string timeText(std::chrono::system_clock::time_point time);

private:
    // Publishes what has fallen due since the last call.
    void catchUp();
    Article make(std::size_t number, std::chrono::system_clock::time_point when) const;

    const DemoCatalogue& catalogue_;
    std::optional<std::chrono::duration<double>> every_;
    Clock now_;
    std::chrono::system_clock::time_point start_;
    std::mutex mutex_;
    // Newest first; a deque, so that pointers handed out stay valid.
    std::deque<Article> published_;
};

}  // namespace marlevo::demo
