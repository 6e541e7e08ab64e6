#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace marlevo::demo {

// The sample content of the demo, read once from data/demo.json: what the server publishes and
// nobody changes through the protocol. What users add (comments, votes, favourites) lives in the
// store beside it.
struct SampleComment {
    std::string userName;
    std::string content;
    std::string createTime;  // "yyyy-MM-dd HH:mm:ss"
    int score = 0;           // app comments: 0 to 10
};

struct Category {
    std::string id;
    std::string name;
};

struct Article {
    std::string id;
    std::string category;  // a category's name
    std::string title;
    std::string subTitle;
    std::string source;
    std::string owner;
    std::string author;
    std::string createTime;  // "yyyy-MM-dd HH:mm:ss"; newer articles sort later
    std::string image;       // an image name of the server's own
    bool onHome = false;
    bool takesComments = true;
    std::int64_t supportCount = 0;
    std::int64_t trampleCount = 0;
    std::int64_t readCount = 0;
    std::vector<std::string> body;  // paragraphs
    std::vector<SampleComment> comments;
};

struct Banner {
    std::string place;  // "0" Home, "1" News, "2" Apps
    std::string title;
    std::string actionType;  // "0" an article, "1" an app
    std::string objectId;
    std::string image;
};

struct Trade {
    std::string id;
    std::string name;
};

struct Area {
    std::string id;
    std::string name;
};

struct App {
    std::string id;
    std::string appNo;
    std::string name;
    std::string desc;
    std::string size;
    std::string version;
    std::string time;  // "yyyy-MM-dd", the last update
    std::string source;
    std::string fileName;
    // Where the app is downloaded from; empty: its package on this server. "{BASE}" stands for
    // the server's base address.
    std::string downloadUrl;
    std::string urlType;
    std::string area;  // an area's id
    std::string logo;
    std::string qrCode;
    std::vector<std::string> trades;  // trade names
    std::vector<std::string> types;
    std::vector<std::string> screens;  // image names
    std::int64_t downloadCount = 0;
    int recommendRank = 0;                  // 1 first; 0 not recommended
    std::array<std::int64_t, 5> ratings{};  // how many rated 5, 4, 3, 2 and 1 stars
    std::vector<SampleComment> comments;
};

struct UpdateInfo {
    std::string currentVersion;
    std::string minimumVersion;  // older clients must update
    std::string releaseDate;
    std::string log;  // "rn" marks a line break, as the client reads it
};

struct FeedbackAnswer {
    std::vector<std::string> keywords;
    std::string reply;
};

// An account that exists from the start, so that the client can log in at once.
struct SampleAccount {
    std::string phone;
    std::string password;
    // Ids of the articles and apps the account keeps as favourites when it is made.
    std::vector<std::string> favouriteArticles;
    std::vector<std::string> favouriteApps;
};

struct FeedbackScript {
    std::string welcome;
    std::string fallback;
    std::vector<FeedbackAnswer> answers;
};

class DemoCatalogue {
public:
    // The file beside the sample content with the app catalogue's further apps and banners.
    static constexpr char kCatalogueExtrasFile[] = "catalogue.json";

    // Reads and checks the file, the catalogue's file beside it (kCatalogueExtrasFile) and then
    // the app samples beside it (kAppSamplesFile), each when there; std::runtime_error naming the
    // problem when a file is missing or wrong.
    static DemoCatalogue load(const std::filesystem::path& file);

    // The app screen's samples: per app id, more comments ("COMMENTS", added), a download
    // address ("DOWNLOAD_URL"), and screenshots ("SCREENS") or a description ("DESC") in place of
    // the app's own (either may be empty).
    static constexpr char kAppSamplesFile[] = "app-samples.json";

    const std::vector<Category>& categories() const { return categories_; }
    // Newest first.
    const std::vector<Article>& articles() const { return articles_; }
    const std::vector<Banner>& banners() const { return banners_; }
    const std::vector<Trade>& trades() const { return trades_; }
    const std::vector<Area>& areas() const { return areas_; }
    const std::vector<App>& apps() const { return apps_; }
    const UpdateInfo& update() const { return update_; }
    const FeedbackScript& feedback() const { return feedback_; }
    // "ACCOUNTS", optional.
    const std::vector<SampleAccount>& sampleAccounts() const { return sampleAccounts_; }

    const Article* article(const std::string& id) const;
    const App* app(const std::string& id) const;
    bool hasCategory(const std::string& name) const;
    // Every image name the content refers to.
    const std::set<std::string>& imageNames() const { return imageNames_; }

    // The answer of the assistant to a message.
    std::string feedbackReply(const std::string& message) const;

private:
    static DemoCatalogue fromJson(const nlohmann::json& root);
    void addAppSamples(const nlohmann::json& root);

    std::vector<Category> categories_;
    std::vector<Article> articles_;
    std::vector<Banner> banners_;
    std::vector<Trade> trades_;
    std::vector<Area> areas_;
    std::vector<App> apps_;
    UpdateInfo update_;
    FeedbackScript feedback_;
    std::vector<SampleAccount> sampleAccounts_;
    std::set<std::string> imageNames_;
};

}  // namespace marlevo::demo
