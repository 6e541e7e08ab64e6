/*
 * Publishes timed news articles on demand, not from a background thread. catchUp works out from
 * the injected clock how many whole intervals have passed since construction and adds that many
 * articles, each dated the moment it fell due. Categories are used in turn. articles and article
 * both lock the mutex and catch up first, so every read sees all that is due. Published articles
 * are listed before the catalogue's own, and make borrows a picture from the catalogue.
 */
#include "tools/demo-server/NewsPublisher.h"

#include <ctime>

namespace marlevo::demo {

namespace {

constexpr char kIdPrefix[] = "live";
constexpr char kTitleStart[] = "最新快讯：";
constexpr char kSource[] = "平台快讯";
constexpr char kOwner[] = "快讯";
constexpr char kAuthor[] = "值班编辑";

}  // namespace

NewsPublisher::NewsPublisher(const DemoCatalogue& catalogue, std::optional<double> everySeconds, Clock now)
    : catalogue_(catalogue), now_(std::move(now)), start_(now_()) {
    // A missing, zero or negative interval leaves every_ empty, and catchUp then never publishes.
    if (everySeconds && *everySeconds > 0) {
        every_ = std::chrono::duration<double>(*everySeconds);
    }
}

std::string NewsPublisher::timeText(std::chrono::system_clock::time_point time) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
    std::tm local{};
    // localtime_r fills the caller's own tm, so concurrent calls share no static buffer.
    localtime_r(&seconds, &local);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", &local);
    return buffer;
}

void NewsPublisher::catchUp() {
    if (!every_ || catalogue_.categories().empty()) {
        return;
    }
    const auto elapsed = std::chrono::duration<double>(now_() - start_);
    // Truncates toward zero: with a 30 s interval and 95 s elapsed, 3 articles are due, and the
    // fourth waits until 120 s.
    const auto due = static_cast<std::size_t>(elapsed / *every_);
    while (published_.size() < due) {
        // Numbers start at 1, so article n is dated start plus n intervals: with 30 s, article 3
        // is dated start + 90 s.
        const std::size_t number = published_.size() + 1;
        const auto when = start_ + std::chrono::duration_cast<std::chrono::system_clock::duration>(
                                       *every_ * static_cast<double>(number));
        // push_front keeps the newest first, and a deque's push_front leaves references to
        // existing elements valid.
        published_.push_front(make(number, when));
    }
}

Article NewsPublisher::make(std::size_t number, std::chrono::system_clock::time_point when) const {
    const auto& categories = catalogue_.categories();
    // Round robin: with 4 categories, article 5 goes to categories[0].
    const Category& category = categories[(number - 1) % categories.size()];
    Article article;
    article.id = kIdPrefix + std::to_string(number);
    article.category = category.name;
    article.createTime = timeText(when);
    // Characters 11 to 15 of "yyyy-MM-dd HH:mm:ss" are the "HH:mm" part.
    article.title = kTitleStart + category.name + " " + article.createTime.substr(11, 5);
    article.subTitle = category.name;
    article.source = kSource;
    article.owner = kOwner;
    article.author = kAuthor;
    article.body = {article.title};
    // The picture of the category's newest sample article.
    for (const Article& sample : catalogue_.articles()) {
        if (sample.category == category.name) {
            article.image = sample.image;
            break;
        }
    }
    return article;
}

std::vector<const Article*> NewsPublisher::articles() {
    std::lock_guard lock(mutex_);
    catchUp();
    std::vector<const Article*> all;
    all.reserve(published_.size() + catalogue_.articles().size());
    for (const Article& article : published_) {
        all.push_back(&article);
    }
    for (const Article& article : catalogue_.articles()) {
        all.push_back(&article);
    }
    return all;
}

// Published articles are searched before the catalogue.
const Article* NewsPublisher::article(const std::string& id) {
    std::lock_guard lock(mutex_);
    catchUp();
    for (const Article& article : published_) {
        if (article.id == id) {
            return &article;
        }
    }
    return catalogue_.article(id);
}

}  // namespace marlevo::demo
