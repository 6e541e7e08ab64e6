#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace marlevo::demo {

class Database;

struct StoredComment {
    std::string userName;
    std::string content;
    std::string createTime;
    int score = 0;
};

struct FeedbackMessage {
    std::int64_t id = 0;
    std::string type;  // "0" the user, "1" the assistant
    std::string content;
    std::string time;
};

// What users do with the content, kept in the database: votes, favourites, follows, comments,
// ratings, download counts and the feedback conversation of each device. Counts here are what
// users added; the catalogue holds the sample figures they add to.
class ActivityStore {
public:
    explicit ActivityStore(Database& database);

    // "A" liked, "B" disliked, "" no vote. A user's new vote replaces the old one.
    std::string vote(std::int64_t user, const std::string& article);
    void addVote(std::optional<std::int64_t> user, const std::string& article, const std::string& vote);
    std::int64_t addedSupport(const std::string& article);
    std::int64_t addedTrample(const std::string& article);
    void countRead(const std::string& article);
    std::int64_t addedReads(const std::string& article);

    bool isFavouriteArticle(std::int64_t user, const std::string& article);
    void setFavouriteArticle(std::int64_t user, const std::string& article, bool favourite);
    // Most recent first.
    std::vector<std::string> favouriteArticles(std::int64_t user);

    bool follows(std::int64_t user, const std::string& category);
    void setFollows(std::int64_t user, const std::string& category, bool follow);

    void addArticleComment(const std::string& article, std::int64_t user, const std::string& userName,
                           const std::string& content, const std::string& time);
    // Newest first.
    std::vector<StoredComment> articleComments(const std::string& article);

    bool isFavouriteApp(std::int64_t user, const std::string& app);
    void setFavouriteApp(std::int64_t user, const std::string& app, bool favourite);
    std::vector<std::string> favouriteApps(std::int64_t user);

    void addRating(const std::string& app, std::int64_t user, const std::string& userName, int score,
                   const std::string& content, const std::string& time);
    // Ratings with a comment, newest first.
    std::vector<StoredComment> appComments(const std::string& app);
    // How many users rated 5, 4, 3, 2 and 1 stars.
    std::array<std::int64_t, 5> addedRatings(const std::string& app);

    void countDownload(const std::string& app);
    std::int64_t addedDownloads(const std::string& app);

    void addFeedback(std::int64_t device, const std::string& type, const std::string& content,
                     const std::string& time);
    // Oldest first.
    std::vector<FeedbackMessage> feedback(std::int64_t device);

private:
    Database& database_;
};

}  // namespace marlevo::demo
