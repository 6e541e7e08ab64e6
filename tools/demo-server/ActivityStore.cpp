/*
 * Stores what users and devices do with articles and apps: votes and read counts per article,
 * favourites, followed categories, comments, app ratings and comments, download counts, and device
 * feedback. Each table is created if missing when the store is built. Counters live in their own
 * per-item rows that are upserted with deltas, so the first event creates the row. Comments keep
 * the writer's name as it was when written. Lists come back newest first, except feedback, which
 * is returned in insertion order.
 */
#include "tools/demo-server/ActivityStore.h"

#include <algorithm>

#include "tools/demo-server/Database.h"

namespace marlevo::demo {

namespace {

constexpr char kActivitySchema[] = R"sql(
CREATE TABLE IF NOT EXISTS article_votes (
    user_id INTEGER NOT NULL,
    article_id TEXT NOT NULL,
    vote TEXT NOT NULL,
    PRIMARY KEY (user_id, article_id)
);
CREATE TABLE IF NOT EXISTS article_counts (
    article_id TEXT PRIMARY KEY,
    support INTEGER NOT NULL DEFAULT 0,
    trample INTEGER NOT NULL DEFAULT 0,
    reads INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE IF NOT EXISTS article_favourites (
    seq INTEGER PRIMARY KEY,
    user_id INTEGER NOT NULL,
    article_id TEXT NOT NULL,
    UNIQUE (user_id, article_id)
);
CREATE TABLE IF NOT EXISTS follows (
    user_id INTEGER NOT NULL,
    category TEXT NOT NULL,
    PRIMARY KEY (user_id, category)
);
CREATE TABLE IF NOT EXISTS article_comments (
    id INTEGER PRIMARY KEY,
    article_id TEXT NOT NULL,
    user_id INTEGER NOT NULL,
    user_name TEXT NOT NULL,
    content TEXT NOT NULL,
    create_time TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS app_favourites (
    seq INTEGER PRIMARY KEY,
    user_id INTEGER NOT NULL,
    app_id TEXT NOT NULL,
    UNIQUE (user_id, app_id)
);
CREATE TABLE IF NOT EXISTS app_ratings (
    app_id TEXT NOT NULL,
    user_id INTEGER NOT NULL,
    score INTEGER NOT NULL,
    PRIMARY KEY (app_id, user_id)
);
CREATE TABLE IF NOT EXISTS app_comments (
    id INTEGER PRIMARY KEY,
    app_id TEXT NOT NULL,
    user_id INTEGER NOT NULL,
    user_name TEXT NOT NULL,
    score INTEGER NOT NULL,
    content TEXT NOT NULL,
    create_time TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS app_downloads (
    app_id TEXT PRIMARY KEY,
    count INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE IF NOT EXISTS feedback (
    id INTEGER PRIMARY KEY,
    device_id INTEGER NOT NULL,
    type TEXT NOT NULL,
    content TEXT NOT NULL,
    time TEXT NOT NULL
);
)sql";

// Returns the first column of each row as text, in row order.
std::vector<std::string> firstColumn(const std::vector<SqlRow>& rows) {
    std::vector<std::string> out;
    for (const SqlRow& row : rows) {
        out.push_back(Database::text(row.front()));
    }
    return out;
}

// Expects user_name, content, create_time and a score column in that order; articleComments
// selects a literal 0 as the score so both lists share this conversion.
std::vector<StoredComment> storedComments(const std::vector<SqlRow>& rows) {
    std::vector<StoredComment> out;
    for (const SqlRow& row : rows) {
        out.push_back({Database::text(row[0]), Database::text(row[1]), Database::text(row[2]),
                       static_cast<int>(Database::number(row[3]))});
    }
    return out;
}

}  // namespace

ActivityStore::ActivityStore(Database& database) : database_(database) {
    // Creating the tables inside a transaction means a store is never left with only some of them.
    database_.transaction([this] { database_.executeScript(kActivitySchema); });
}

std::string ActivityStore::vote(std::int64_t user, const std::string& article) {
    const auto rows = database_.query("SELECT vote FROM article_votes WHERE user_id = ? AND article_id = ?",
                                      {user, article});
    // An empty string means the user has not voted on the article.
    return rows.empty() ? std::string() : Database::text(rows.front().front());
}

void ActivityStore::addVote(std::optional<std::int64_t> user, const std::string& article,
                            const std::string& vote) {
    database_.transaction([&] {
        // Only "A" counts as support and "B" as trample; any other value adds to neither.
        std::int64_t support = vote == "A" ? 1 : 0;
        std::int64_t trample = vote == "B" ? 1 : 0;
        if (user) {
            const std::string earlier = this->vote(*user, article);
            if (earlier == vote) {
                return;  // the same vote again counts once
            }
            // Example: an earlier "A" followed by "B" gives support -1 and trample +1, so the vote
            // moves from one counter to the other.
            support -= earlier == "A" ? 1 : 0;
            trample -= earlier == "B" ? 1 : 0;
            // One vote row per user and article; a new vote replaces the old one.
            database_.execute(
                "INSERT INTO article_votes (user_id, article_id, vote) VALUES (?, ?, ?) "
                "ON CONFLICT(user_id, article_id) DO UPDATE SET vote = excluded.vote",
                {*user, article, vote});
        }
        // The first event for an article inserts the deltas as starting values; later ones add to
        // the stored counts, and anonymous votes are always added.
        database_.execute(
            "INSERT INTO article_counts (article_id, support, trample) VALUES (?, ?, ?) "
            "ON CONFLICT(article_id) DO UPDATE SET support = support + excluded.support, "
            "trample = trample + excluded.trample",
            {article, support, trample});
    });
}

std::int64_t ActivityStore::addedSupport(const std::string& article) {
    return database_.queryNumber("SELECT support FROM article_counts WHERE article_id = ?", {article});
}

std::int64_t ActivityStore::addedTrample(const std::string& article) {
    return database_.queryNumber("SELECT trample FROM article_counts WHERE article_id = ?", {article});
}

void ActivityStore::countRead(const std::string& article) {
    // The first read creates the row with reads at 1, while support and trample take their
    // defaults.
    database_.execute(
        "INSERT INTO article_counts (article_id, reads) VALUES (?, 1) "
        "ON CONFLICT(article_id) DO UPDATE SET reads = reads + 1",
        {article});
}

std::int64_t ActivityStore::addedReads(const std::string& article) {
    return database_.queryNumber("SELECT reads FROM article_counts WHERE article_id = ?", {article});
}

bool ActivityStore::isFavouriteArticle(std::int64_t user, const std::string& article) {
    return database_.queryNumber(
               "SELECT COUNT(*) FROM article_favourites WHERE user_id = ? AND article_id = ?",
               {user, article}) > 0;
}

// INSERT OR IGNORE keeps the first row and its seq, so favouriting again does not move the article
// up the list.
void ActivityStore::setFavouriteArticle(std::int64_t user, const std::string& article, bool favourite) {
    if (favourite) {
        database_.execute("INSERT OR IGNORE INTO article_favourites (user_id, article_id) VALUES (?, ?)",
                          {user, article});
    } else {
        database_.execute("DELETE FROM article_favourites WHERE user_id = ? AND article_id = ?",
                          {user, article});
    }
}

std::vector<std::string> ActivityStore::favouriteArticles(std::int64_t user) {
    // Highest seq first, which is the most recently added favourite.
    return firstColumn(database_.query(
        "SELECT article_id FROM article_favourites WHERE user_id = ? ORDER BY seq DESC", {user}));
}

bool ActivityStore::follows(std::int64_t user, const std::string& category) {
    // Follows have no order column, so this store can only test and set them, not list them.
    return database_.queryNumber("SELECT COUNT(*) FROM follows WHERE user_id = ? AND category = ?",
                                 {user, category}) > 0;
}

void ActivityStore::setFollows(std::int64_t user, const std::string& category, bool follow) {
    if (follow) {
        database_.execute("INSERT OR IGNORE INTO follows (user_id, category) VALUES (?, ?)",
                          {user, category});
    } else {
        database_.execute("DELETE FROM follows WHERE user_id = ? AND category = ?", {user, category});
    }
}

void ActivityStore::addArticleComment(const std::string& article, std::int64_t user,
                                      const std::string& userName, const std::string& content,
                                      const std::string& time) {
    // The name is copied into the row, so a later nick name change leaves older comments as they
    // were.
    database_.execute(
        "INSERT INTO article_comments (article_id, user_id, user_name, content, create_time) VALUES (?, ?, "
        "?, ?, ?)",
        {article, user, userName, content, time});
}

std::vector<StoredComment> ActivityStore::articleComments(const std::string& article) {
    return storedComments(
        database_.query("SELECT user_name, content, create_time, 0 FROM article_comments WHERE article_id = "
                        "? ORDER BY id DESC",
                        {article}));
}

bool ActivityStore::isFavouriteApp(std::int64_t user, const std::string& app) {
    return database_.queryNumber("SELECT COUNT(*) FROM app_favourites WHERE user_id = ? AND app_id = ?",
                                 {user, app}) > 0;
}

void ActivityStore::setFavouriteApp(std::int64_t user, const std::string& app, bool favourite) {
    // Same rules as article favourites: repeats are ignored and the first seq is kept.
    if (favourite) {
        database_.execute("INSERT OR IGNORE INTO app_favourites (user_id, app_id) VALUES (?, ?)",
                          {user, app});
    } else {
        database_.execute("DELETE FROM app_favourites WHERE user_id = ? AND app_id = ?", {user, app});
    }
}

std::vector<std::string> ActivityStore::favouriteApps(std::int64_t user) {
    return firstColumn(
        database_.query("SELECT app_id FROM app_favourites WHERE user_id = ? ORDER BY seq DESC", {user}));
}

void ActivityStore::addRating(const std::string& app, std::int64_t user, const std::string& userName,
                              int score, const std::string& content, const std::string& time) {
    database_.transaction([&] {
        // A user has one score per app, and rating again replaces it.
        database_.execute(
            "INSERT INTO app_ratings (app_id, user_id, score) VALUES (?, ?, ?) "
            "ON CONFLICT(app_id, user_id) DO UPDATE SET score = excluded.score",
            {app, user, std::int64_t{score}});
        // Each rating with text adds a new comment row, so one user may have several comments but
        // only one counted score.
        if (!content.empty()) {
            database_.execute(
                "INSERT INTO app_comments (app_id, user_id, user_name, score, content, create_time) "
                "VALUES (?, ?, ?, ?, ?, ?)",
                {app, user, userName, std::int64_t{score}, content, time});
        }
    });
}

std::vector<StoredComment> ActivityStore::appComments(const std::string& app) {
    return storedComments(database_.query(
        "SELECT user_name, content, create_time, score FROM app_comments WHERE app_id = ? ORDER BY id DESC",
        {app}));
}

std::array<std::int64_t, 5> ActivityStore::addedRatings(const std::string& app) {
    std::array<std::int64_t, 5> counts{};
    for (const SqlRow& row : database_.query("SELECT score FROM app_ratings WHERE app_id = ?", {app})) {
        // Scores 9 and 10 are five stars, 1 and 2 one star.
        const std::int64_t stars = std::clamp<std::int64_t>((Database::number(row.front()) + 1) / 2, 1, 5);
        // Index 0 holds five-star counts and index 4 one-star counts.
        ++counts[static_cast<std::size_t>(5 - stars)];
    }
    return counts;
}

void ActivityStore::countDownload(const std::string& app) {
    // The first download creates the row with count 1.
    database_.execute(
        "INSERT INTO app_downloads (app_id, count) VALUES (?, 1) "
        "ON CONFLICT(app_id) DO UPDATE SET count = count + 1",
        {app});
}

std::int64_t ActivityStore::addedDownloads(const std::string& app) {
    return database_.queryNumber("SELECT count FROM app_downloads WHERE app_id = ?", {app});
}

void ActivityStore::addFeedback(std::int64_t device, const std::string& type, const std::string& content,
                                const std::string& time) {
    // Feedback is kept per device id, not per user.
    database_.execute("INSERT INTO feedback (device_id, type, content, time) VALUES (?, ?, ?, ?)",
                      {device, type, content, time});
}

std::vector<FeedbackMessage> ActivityStore::feedback(std::int64_t device) {
    std::vector<FeedbackMessage> out;
    for (const SqlRow& row : database_.query(
             "SELECT id, type, content, time FROM feedback WHERE device_id = ? ORDER BY id", {device})) {
        out.push_back({Database::number(row[0]), Database::text(row[1]), Database::text(row[2]),
                       Database::text(row[3])});
    }
    return out;
}

}  // namespace marlevo::demo
