/*
 * Answers the app operations of the protocol by combining the catalogue's sample figures with what
 * users added in the activity store. addTo puts each handler into the operation table under its
 * code and login rule. Each handler reads its request fields, finds the app by id through app(),
 * which refuses the request when no app matches, and builds a JSON reply. Ratings, scores,
 * download counts and comment counts are worked out on each request by adding the store's figure
 * to the catalogue's, so none of them is kept as a total.
 */
#include "tools/demo-server/AppOperations.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

#include "src/Protocol/ProtocolConstants.h"
#include "tools/demo-server/AccountStore.h"
#include "tools/demo-server/ActivityStore.h"
#include "tools/demo-server/CommentThread.h"
#include "tools/demo-server/DemoCatalogue.h"
#include "tools/demo-server/Paging.h"
#include "tools/demo-server/ServerText.h"
#include "tools/demo-server/WebText.h"

namespace marlevo::demo {

using nlohmann::json;
using namespace marlevo::protocol;

namespace {

// The length limit given to textOr for the name and trade-name fields of a search.
constexpr std::size_t kSearchLength = 30;

// Contains, ignoring the case of Latin letters.
bool containsText(const std::string& haystack, const std::string& needle) {
    // Only the ASCII letters A to Z are lowered, and every other byte passes unchanged, so
    // non-Latin names match only with the exact same bytes.
    auto lower = [](std::string text) {
        std::transform(text.begin(), text.end(), text.begin(),
                       [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
        return text;
    };
    return lower(haystack).find(lower(needle)) != std::string::npos;
}

}  // namespace

void AppOperations::addTo(std::vector<OperationEntry>& table) {
    // Each closure holds this, so the table's entries call back into this object, which has to
    // outlive the table.
    auto add = [&](const char* code, Login login, json (AppOperations::*handler)(const OperationContext&)) {
        table.push_back({code, Service::Apps, true, login, [this, handler](const OperationContext& context) {
                             return (this->*handler)(context);
                         }});
    };
    add(kKVR3101, Login::Required, &AppOperations::rate);
    add(kKVR3102, Login::Optional, &AppOperations::detail);
    add(kKVR3103, Login::Optional, &AppOperations::comments);
    add(kKVR3105, Login::Optional, &AppOperations::list);
    add(kKVR3106, Login::Optional, &AppOperations::statistics);
    add(kKVR3107, Login::Optional, &AppOperations::search);
    add(kKVR3108, Login::Optional, &AppOperations::areas);
    add(kKVR3109, Login::Optional, &AppOperations::trades);
    add(kKVR3111, Login::Required, &AppOperations::favourites);
    add(kKVR3112, Login::Required, &AppOperations::favourite);
    add(kKVR3113, Login::Optional, &AppOperations::countDownload);
}

std::string AppOperations::packageUrl(const std::string& baseUrl, const App& app) {
    // The file name is percent-encoded, so spaces or other reserved characters in it still give a
    // usable address.
    return baseUrl + text::kPackagesFolder + WebText::percentEncode(app.fileName);
}

std::string AppOperations::downloadUrl(const std::string& baseUrl, const App& app) {
    if (app.downloadUrl.empty()) {
        return packageUrl(baseUrl, app);
    }
    static constexpr std::string_view kBase = "{BASE}";
    std::string url = app.downloadUrl;
    // Only the first "{BASE}" is replaced. For example, "{BASE}files/a.apk" with the base "B/"
    // becomes "B/files/a.apk", and any later "{BASE}" stays as written.
    if (const std::size_t at = url.find(kBase); at != std::string::npos) {
        url.replace(at, kBase.size(), baseUrl);
    }
    return url;
}

const App& AppOperations::app(const RequestFields& fields) {
    const App* found = state_.catalogue.app(fields.id(kFieldObjId));
    if (found == nullptr) {
        throw RequestRefused(text::kStateRefused, text::kMsgNoApp);
    }
    return *found;
}

std::vector<std::int64_t> AppOperations::ratings(const App& app) {
    // Index 0 holds 5 stars and index 4 holds 1 star, both here and in the catalogue's sample
    // ratings.
    const auto added = state_.activity.addedRatings(app.id);
    std::vector<std::int64_t> all(5);
    for (std::size_t grade = 0; grade < 5; ++grade) {
        all[grade] = app.ratings[grade] + added[grade];
    }
    return all;
}

double AppOperations::averageScore(const App& app) {
    const auto all = ratings(app);
    std::int64_t people = 0;
    std::int64_t stars = 0;
    for (std::size_t grade = 0; grade < 5; ++grade) {
        people += all[grade];
        // Index grade stands for 5 - grade stars, so a 5-star rating weighs 5 and a 1-star rating
        // weighs 1.
        stars += all[grade] * static_cast<std::int64_t>(5 - grade);
    }
    // Doubling moves the 1 to 5 star mean onto 0 to 10. For example, three 5-star ratings and one
    // 1-star rating give stars 16 and people 4, so the score is 2 * 16 / 4 = 8.0. With no ratings
    // the score is 0.
    return people == 0 ? 0.0 : 2.0 * static_cast<double>(stars) / static_cast<double>(people);
}

std::int64_t AppOperations::commentCount(const App& app) {
    // The stored part counts only ratings that came with a comment, so this is the length of the
    // list that comments() pages through.
    return static_cast<std::int64_t>(app.comments.size() + state_.activity.appComments(app.id).size());
}

json AppOperations::row(const App& app, const OperationContext& context) {
    return {
        {text::kDesc, app.desc},
        {text::kTrades, app.trades},
        {text::kAppNo, app.appNo},
        {text::kSize, app.size},
        {text::kFileName, app.fileName},
        {text::kLogo, context.imageUrl(app.logo)},
        {kFieldId, app.id},
        {text::kCommentCount, std::to_string(commentCount(app))},
        {kFieldVersion, app.version},
        {text::kUrl, downloadUrl(context.baseUrl, app)},
        {kFieldScore, std::to_string(std::lround(averageScore(app)))},
        {kFieldAppName, app.name},
        {text::kDownloadCount, std::to_string(app.downloadCount + state_.activity.addedDownloads(app.id))},
        {text::kUrlType, app.urlType},
        {text::kTime, app.time}};
}

json AppOperations::rows(const std::vector<const App*>& apps, const OperationContext& context) {
    json out = json::array();
    for (const App* app : apps) {
        out.push_back(row(*app, context));
    }
    return out;
}

json AppOperations::list(const OperationContext& context) {
    // oneOf limits the type to the four list kinds that are handled below.
    const std::string kind = context.fields.oneOf(kFieldType, {"0", "1", "2", "3"});
    const Paging paging(context.fields);
    std::vector<const App*> apps;
    for (const App& app : state_.catalogue.apps()) {
        // The Apps tab ("0") and 推荐 ("1") list the recommended apps; 排名 and 最新 list all.
        if (app.recommendRank > 0 || kind == "2" || kind == "3") {
            apps.push_back(&app);
        }
    }
    if (kind == "0" || kind == "1") {
        // The stable sort keeps catalogue order among apps that share a rank.
        std::stable_sort(apps.begin(), apps.end(),
                         [](const App* a, const App* b) { return a->recommendRank < b->recommendRank; });
    } else if (kind == "2") {
        // Each total is worked out once before sorting, so the store is queried once per app and
        // not once per comparison.
        std::vector<std::pair<std::int64_t, const App*>> ranked;
        for (const App* app : apps) {
            ranked.emplace_back(app->downloadCount + state_.activity.addedDownloads(app->id), app);
        }
        std::stable_sort(ranked.begin(), ranked.end(),
                         [](const auto& a, const auto& b) { return a.first > b.first; });
        for (std::size_t i = 0; i < ranked.size(); ++i) {
            // ranked holds the same apps as apps, so the sorted order is written back in place.
            apps[i] = ranked[i].second;
        }
    } else {
        std::stable_sort(apps.begin(), apps.end(),
                         [](const App* a, const App* b) { return a->time > b->time; });
    }
    // Paging runs after sorting, so each page is a slice of the full ordered list.
    return {{kReplyDatas, rows(paging.page(apps), context)}};
}

json AppOperations::search(const OperationContext& context) {
    const RequestFields& fields = context.fields;
    const std::string name = fields.textOr(kFieldAppName, kSearchLength, "");
    const std::string key = fields.oneOfOr(kFieldKey, {"", text::kSearchByArea, text::kSearchByTrade}, "");
    // keyId is read only when the field is present; otherwise it stays empty.
    const std::string keyId = fields.has(kFieldKeyId) ? fields.id(kFieldKeyId, true) : "";
    const std::string tradeName = fields.textOr(kFieldTradeName, kSearchLength, "");
    const Paging paging(fields);
    std::vector<const App*> found;
    for (const App& app : state_.catalogue.apps()) {
        // An empty name matches every app, so a search with no name and no key lists the whole
        // catalogue.
        bool match = name.empty() || containsText(app.name, name);
        if (key == text::kSearchByArea) {
            match = match && app.area == keyId;
        } else if (key == text::kSearchByTrade) {
            // A trade search matches tradeName exactly against the app's trades, and keyId is not
            // used for it.
            match = match && std::find(app.trades.begin(), app.trades.end(), tradeName) != app.trades.end();
        }
        if (match) {
            found.push_back(&app);
        }
    }
    return {{kReplyDatas, rows(paging.page(found), context)}};
}

json AppOperations::detail(const OperationContext& context) {
    const App& found = app(context.fields);
    json screens = json::array();
    for (const std::string& screen : found.screens) {
        screens.push_back(context.imageUrl(screen));
    }
    // A request without a logged-in user never reaches the store and is shown as not a favourite.
    const bool favourite = context.user && state_.activity.isFavouriteApp(*context.user, found.id);
    json reply = {{text::kFavoriteStatus, favourite ? text::kStatusYes : text::kStatusNo},
                  {kFieldAppName, found.name},
                  {text::kTwoDimensionCode, context.imageUrl(found.qrCode)},
                  {kFieldId, found.id},
                  {text::kLogo, context.imageUrl(found.logo)},
                  {kFieldScore, std::to_string(std::lround(averageScore(found)))},
                  {text::kDownloadCount,
                   std::to_string(found.downloadCount + state_.activity.addedDownloads(found.id))},
                  {text::kSource, found.source},
                  {kFieldType, found.types},
                  {kFieldVersion, found.version},
                  {text::kTime, found.time},
                  {text::kDesc, found.desc},
                  {text::kPrintScreens, screens},
                  {text::kUrl, downloadUrl(context.baseUrl, found)}};
    // An app without a description sends none.
    if (found.desc.empty()) {
        reply.erase(text::kDesc);
    }
    return reply;
}

json AppOperations::statistics(const OperationContext& context) {
    const App& found = app(context.fields);
    const auto all = ratings(found);
    std::int64_t people = 0;
    for (std::int64_t count : all) {
        people += count;
    }
    // The total score is rounded to one decimal place, and the count sent is the number of people
    // who rated, not the number of comments.
    json reply = {{text::kTotalScore, std::round(averageScore(found) * 10.0) / 10.0},
                  {text::kCommentCount, people}};
    for (std::size_t grade = 0; grade < 5; ++grade) {
        const std::int64_t percent =
            people == 0 ? 0
                        : std::llround(100.0 * static_cast<double>(all[grade]) / static_cast<double>(people));
        // The key ends in the star count, so grade 0 goes out under the "5" key.
        reply[text::kScoreGrade + std::to_string(5 - grade)] = percent;
    }
    return reply;
}

json AppOperations::comments(const OperationContext& context) {
    const App& found = app(context.fields);
    const Paging paging(context.fields);
    // User comments and sample comments are merged into one order before paging, so a page can
    // hold both kinds.
    const std::vector<StoredComment> all = newestFirst(state_.activity.appComments(found.id), found.comments);
    json out = json::array();
    for (const StoredComment& comment : paging.page(all)) {
        out.push_back({{text::kCreateTime, comment.createTime},
                       {kFieldObjId, found.id},
                       {kFieldContent, comment.content},
                       {text::kUserName, comment.userName},
                       {kFieldScore, std::to_string(comment.score)}});
    }
    return {{kReplyDatas, out}};
}

json AppOperations::rate(const OperationContext& context) {
    const std::int64_t user = context.requireUser();
    const App& found = app(context.fields);
    // The score is read within 1 to 10, the same scale that averageScore reports.
    const int score = static_cast<int>(context.fields.number(kFieldScore, 1, 10));
    std::string content;
    // The content is optional, but when it is sent it goes through content() with its
    // empty-content message.
    if (context.fields.has(kFieldContent)) {
        content = context.fields.content(kFieldContent, kCommentLength, text::kMsgEmptyContent);
    }
    // The display name is looked up when the rating is made and stored with it.
    state_.activity.addRating(found.id, user, state_.accounts.displayName(user), score, content,
                              WebText::now());
    return json::object();
}

json AppOperations::areas(const OperationContext& context) {
    const std::string parent = context.fields.has(kFieldObjId) ? context.fields.id(kFieldObjId, true) : "";
    json out = json::array();
    // Areas have one level: the top level lists them all, an area has none below it.
    if (parent.empty()) {
        for (const Area& area : state_.catalogue.areas()) {
            // The count of apps in each area is made by scanning the whole catalogue once per
            // area.
            const auto count = std::count_if(state_.catalogue.apps().begin(), state_.catalogue.apps().end(),
                                             [&](const App& app) { return app.area == area.id; });
            out.push_back(
                {{kFieldCount, std::to_string(count)}, {kFieldId, area.id}, {text::kName, area.name}});
        }
    }
    return {{kReplyDatas, out}};
}

json AppOperations::trades(const OperationContext& context) {
    (void)context;
    json out = json::array();
    for (const Trade& trade : state_.catalogue.trades()) {
        const auto count = std::count_if(
            state_.catalogue.apps().begin(), state_.catalogue.apps().end(), [&](const App& app) {
                // An app counts for a trade when the trade's name, not its id, is among the app's
                // trades.
                return std::find(app.trades.begin(), app.trades.end(), trade.name) != app.trades.end();
            });
        out.push_back({{kFieldCount, count}, {kFieldId, trade.id}, {text::kName, trade.name}});
    }
    return {{kReplyDatas, out}};
}

json AppOperations::favourites(const OperationContext& context) {
    std::vector<const App*> kept;
    // The favourites keep the order the store returns them in, and they are not paged.
    for (const std::string& id : state_.activity.favouriteApps(context.requireUser())) {
        // Favourite ids that no longer name a catalogue app are skipped.
        if (const App* app = state_.catalogue.app(id)) {
            kept.push_back(app);
        }
    }
    return {{kReplyDatas, rows(kept, context)}};
}

json AppOperations::favourite(const OperationContext& context) {
    const std::int64_t user = context.requireUser();
    const App& found = app(context.fields);
    const bool add =
        context.fields.oneOf(kFieldType, {text::kStatusYes, text::kStatusNo}) == text::kStatusYes;
    state_.activity.setFavouriteApp(user, found.id, add);
    return json::object();
}

json AppOperations::countDownload(const OperationContext& context) {
    const App& found = app(context.fields);
    // This call only checks that the type field is the download type, and its value is not used.
    context.fields.oneOf(kFieldType, {kTypeDownload});
    state_.activity.countDownload(found.id);
    return json::object();
}

}  // namespace marlevo::demo
