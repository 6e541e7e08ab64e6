/*
 * Reads the demo's sample content from JSON files, checks every field and cross-reference, and
 * builds a DemoCatalogue that the rest of the server queries. load reads the main file and merges
 * the extras file's apps and banners into its JSON before any checking. It then hands the whole to
 * fromJson, and only afterwards patches the built apps from the app samples file. The helpers in
 * the anonymous namespace each read one kind of field and throw std::runtime_error through bad,
 * naming the item at fault, so the first problem found stops the load. fromJson fills its lists in
 * an order where every reference it checks points at a list already filled.
 */
#include "tools/demo-server/DemoCatalogue.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

#include "tools/demo-server/RequestFields.h"
#include "tools/demo-server/VersionText.h"

namespace marlevo::demo {

using nlohmann::json;

namespace {

// [[noreturn]] lets the field readers end on a throw with no return value; every message starts
// with "demo data: " and the item's location, as in "demo data: article a1: missing \"TITLE\"".
[[noreturn]] void bad(const std::string& where, const std::string& what) {
    throw std::runtime_error("demo data: " + where + ": " + what);
}

// An absent key and one set to null count alike: an error when required, otherwise an empty text.
// A present value that is not a string, such as a number, is an error even when the field is
// optional.
std::string textField(const json& object, const char* key, const std::string& where, bool required = true) {
    const auto found = object.find(key);
    if (found == object.end() || found->is_null()) {
        if (required) {
            bad(where, std::string("missing \"") + key + "\"");
        }
        return {};
    }
    if (!found->is_string()) {
        bad(where, std::string("\"") + key + "\" is not a text");
    }
    return found->get<std::string>();
}

// An absent key reads as 0, so counts may be left out; a present one must be an integer of at
// least 0, which rejects 2.5, -1 and "3" alike.
std::int64_t number(const json& object, const char* key, const std::string& where) {
    const auto found = object.find(key);
    if (found == object.end()) {
        return 0;
    }
    if (!found->is_number_integer() || found->get<std::int64_t>() < 0) {
        bad(where, std::string("\"") + key + "\" is not a whole number of 0 or more");
    }
    return found->get<std::int64_t>();
}

// An absent key gives an empty list; a present one must be an array whose every element is a
// string, so one number mixed in rejects the whole item.
std::vector<std::string> texts(const json& object, const char* key, const std::string& where) {
    std::vector<std::string> out;
    const auto found = object.find(key);
    if (found == object.end()) {
        return out;
    }
    if (!found->is_array()) {
        bad(where, std::string("\"") + key + "\" is not a list");
    }
    for (const json& element : *found) {
        if (!element.is_string()) {
            bad(where, std::string("\"") + key + "\" holds something other than texts");
        }
        out.push_back(element.get<std::string>());
    }
    return out;
}

// Used for the lists the content cannot lack; the key itself serves as the location, so a missing
// "TRADES" reads "demo data: TRADES: missing, or not a list".
const json& list(const json& root, const char* key) {
    const auto found = root.find(key);
    if (found == root.end() || !found->is_array()) {
        bad(key, "missing, or not a list");
    }
    return *found;
}

// Ids go through RequestFields::isPlainId, the same check applied to ids named in requests, so
// every catalogue id is one a request can name.
std::string checkedId(const json& object, const std::string& where) {
    std::string id = textField(object, "ID", where);
    if (!RequestFields::isPlainId(id)) {
        bad(where, "\"ID\" must be 1 to 32 letters, digits, '-' or '_'");
    }
    return id;
}

// Compares the value with the first length characters of shape: each '0' there needs a digit and
// every other character must match exactly. Length 10 therefore checks only the date part. Only
// the shape is checked, not whether month, day or hour are in range.
bool isTime(const std::string& value, std::size_t length) {
    // "yyyy-MM-dd" or "yyyy-MM-dd HH:mm:ss"
    static const std::string shape = "0000-00-00 00:00:00";
    if (value.size() != length) {
        return false;
    }
    for (std::size_t i = 0; i < length; ++i) {
        const bool digit = value[i] >= '0' && value[i] <= '9';
        if (shape[i] == '0' ? !digit : value[i] != shape[i]) {
            return false;
        }
    }
    return true;
}

// Reads an optional "COMMENTS" list; each comment needs a user name, content and a full
// 19-character time, and SCORE reads as 0 when absent.
std::vector<SampleComment> sampleComments(const json& object, const std::string& where) {
    std::vector<SampleComment> out;
    const auto found = object.find("COMMENTS");
    if (found == object.end()) {
        return out;
    }
    if (!found->is_array()) {
        bad(where, "\"COMMENTS\" is not a list");
    }
    for (const json& element : *found) {
        const std::string at = where + " comment";
        if (!element.is_object()) {
            bad(at, "not an object");
        }
        SampleComment comment{textField(element, "USER_NAME", at), textField(element, "CONTENT", at),
                              textField(element, "CREATE_TIME", at),
                              static_cast<int>(number(element, "SCORE", at))};
        if (!isTime(comment.createTime, 19) || comment.score > 10) {
            bad(at, "bad \"CREATE_TIME\" or \"SCORE\"");
        }
        out.push_back(std::move(comment));
    }
    return out;
}

}  // namespace

namespace {

// Parsing with exceptions turned off makes malformed JSON come back as a discarded value, which is
// reported as "is not a JSON object" like a top level that is an array or a number; a file that
// cannot be opened gets a message of its own.
json readDemoObject(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        throw std::runtime_error("demo data: cannot read " + file.string());
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    json root = json::parse(buffer.str(), nullptr, false);
    if (root.is_discarded() || !root.is_object()) {
        throw std::runtime_error("demo data: " + file.string() + " is not a JSON object");
    }
    return root;
}

// The app catalogue's further apps and banners, from the file beside the sample content when
// there is one, go after those of the sample content.
void addCatalogueExtras(json& root, const std::filesystem::path& file) {
    // The extras file is optional and looked up in the main file's folder. The merge changes only
    // the JSON, so its apps and banners pass the same checks in fromJson as the main file's, and a
    // banner in either file may open an app from either.
    const std::filesystem::path extras = file.parent_path() / DemoCatalogue::kCatalogueExtrasFile;
    if (!std::filesystem::exists(extras)) {
        return;
    }
    const json more = readDemoObject(extras);
    for (const char* key : {"APPS", "BANNERS"}) {
        const auto found = more.find(key);
        if (found == more.end()) {
            continue;
        }
        // A root lacking the key gets it as a new array through push_back on the missing member; a
        // root value of another kind is refused here instead of throwing inside the json library.
        if (!found->is_array() || (root.contains(key) && !root[key].is_array())) {
            throw std::runtime_error("demo data: \"" + std::string(key) + "\" of " + extras.string() +
                                     " is not a list");
        }
        for (const json& element : *found) {
            root[key].push_back(element);
        }
    }
}

}  // namespace

// The order matters: the extras join the JSON before fromJson, while the app samples come
// afterwards because they patch apps that must already exist by id.
DemoCatalogue DemoCatalogue::load(const std::filesystem::path& file) {
    json root = readDemoObject(file);
    addCatalogueExtras(root, file);
    const std::filesystem::path samples = file.parent_path() / kAppSamplesFile;
    // A json::exception here comes from values read with a default, such as a "HOME" that is not a
    // boolean; it is rethrown as std::runtime_error naming the main file, also for items that came
    // from the extras file.
    try {
        DemoCatalogue catalogue = fromJson(root);
        if (std::filesystem::exists(samples)) {
            catalogue.addAppSamples(readDemoObject(samples));
        }
        return catalogue;
    } catch (const json::exception& error) {
        // A value of the wrong kind where the reading code took a default.
        throw std::runtime_error("demo data: " + file.string() + ": " + error.what());
    }
}

// The samples' "APPS" is an object keyed by app id, not a list, and each key must name an app
// already loaded. Comments are appended after the app's own. DOWNLOAD_URL is always overwritten,
// so a listed app without one gets an empty address. SCREENS and DESC replace the app's values
// only when their key is present, so an empty SCREENS list clears the screenshots.
void DemoCatalogue::addAppSamples(const json& root) {
    const auto apps = root.find("APPS");
    if (apps == root.end() || !apps->is_object()) {
        bad(kAppSamplesFile, "\"APPS\" missing, or not an object");
    }
    for (const auto& [id, element] : apps->items()) {
        const std::string where = std::string(kAppSamplesFile) + ": app " + id;
        const auto found = std::find_if(apps_.begin(), apps_.end(),
                                        [&appId = id](const App& app) { return app.id == appId; });
        if (found == apps_.end() || !element.is_object()) {
            bad(where, "names no app, or is not an object");
        }
        App& app = *found;
        for (SampleComment& comment : sampleComments(element, where)) {
            app.comments.push_back(std::move(comment));
        }
        app.downloadUrl = textField(element, "DOWNLOAD_URL", where, false);
        if (element.contains("SCREENS")) {
            app.screens.clear();
            for (const std::string& screen : texts(element, "SCREENS", where)) {
                if (!RequestFields::isImageName(screen)) {
                    bad(where, "bad image name \"" + screen + "\"");
                }
                // Screenshot names join imageNames_ like those of the main content, so the image
                // library built from that set serves them too.
                imageNames_.insert(screen);
                app.screens.push_back(screen);
            }
        }
        if (element.contains("DESC")) {
            app.desc = textField(element, "DESC", where, false);
        }
    }
}

// Builds the lists in dependency order: categories before articles, trades and areas before apps,
// articles and apps before banners and accounts, because each item's references are checked
// against lists filled earlier. Reordering these loops would make valid references fail.
DemoCatalogue DemoCatalogue::fromJson(const nlohmann::json& root) {
    DemoCatalogue catalogue;
    // Checks an image name with RequestFields::isImageName, records it in imageNames_ and returns
    // it, so each image field is validated and collected in one call.
    auto image = [&catalogue](const std::string& name, const std::string& where) {
        if (!RequestFields::isImageName(name)) {
            bad(where, "bad image name \"" + name + "\"");
        }
        catalogue.imageNames_.insert(name);
        return name;
    };

    for (const json& element : list(root, "CATEGORIES")) {
        // Articles refer to a category by its name, not its id.
        const std::string where = "category";
        catalogue.categories_.push_back({checkedId(element, where), textField(element, "NAME", where)});
    }
    for (const json& element : list(root, "ARTICLES")) {
        const std::string id = checkedId(element, "article");
        const std::string where = "article " + id;
        Article article;
        article.id = id;
        article.category = textField(element, "CATEGORY", where);
        article.title = textField(element, "TITLE", where);
        article.subTitle = textField(element, "SUB_TITLE", where);
        article.source = textField(element, "SOURCE", where);
        article.owner = textField(element, "OWNER", where);
        article.author = textField(element, "AUTHOR", where);
        article.createTime = textField(element, "CREATE_TIME", where);
        article.image = image(textField(element, "IMAGE", where), where);
        article.onHome = element.value("HOME", false);
        article.takesComments = element.value("TAKES_COMMENTS", true);
        article.supportCount = number(element, "SUPPORT", where);
        article.trampleCount = number(element, "TRAMPLE", where);
        article.readCount = number(element, "READ", where);
        article.body = texts(element, "BODY", where);
        article.comments = sampleComments(element, where);
        // Every article needs the full 19-character time, because the sort below compares these
        // texts.
        if (!isTime(article.createTime, 19)) {
            bad(where, "\"CREATE_TIME\" must read yyyy-MM-dd HH:mm:ss");
        }
        // hasCategory matches on the category's name, so an article's CATEGORY must hold a name,
        // not an id.
        if (!catalogue.hasCategory(article.category)) {
            bad(where, "unknown category \"" + article.category + "\"");
        }
        // article(id) scans the articles pushed so far, so an id repeated anywhere earlier in the
        // list is refused.
        if (catalogue.article(id) != nullptr) {
            bad(where, "id used twice");
        }
        catalogue.articles_.push_back(std::move(article));
    }
    // Sorts newest first by plain text comparison, which orders correctly because every createTime
    // has the same fixed-width digit layout; stable_sort keeps file order among articles with
    // equal times.
    std::stable_sort(catalogue.articles_.begin(), catalogue.articles_.end(),
                     [](const Article& a, const Article& b) { return a.createTime > b.createTime; });

    for (const json& element : list(root, "TRADES")) {
        catalogue.trades_.push_back({checkedId(element, "trade"), textField(element, "NAME", "trade")});
    }
    for (const json& element : list(root, "AREAS")) {
        catalogue.areas_.push_back({checkedId(element, "area"), textField(element, "NAME", "area")});
    }
    for (const json& element : list(root, "APPS")) {
        const std::string id = checkedId(element, "app");
        const std::string where = "app " + id;
        App app;
        app.id = id;
        app.appNo = textField(element, "APP_NO", where);
        app.name = textField(element, "APP_NAME", where);
        app.desc = textField(element, "DESC", where);
        app.size = textField(element, "SIZE", where);
        app.version = textField(element, "VERSION", where);
        app.time = textField(element, "TIME", where);
        app.source = textField(element, "SOURCE", where);
        app.fileName = textField(element, "FILE_NAME", where);
        app.urlType = textField(element, "URL_TYPE", where, false);
        app.area = textField(element, "AREA", where);
        app.logo = image(textField(element, "LOGO", where), where);
        app.qrCode = image(textField(element, "QR_CODE", where), where);
        app.trades = texts(element, "TRADES", where);
        app.types = texts(element, "TYPES", where);
        for (const std::string& screen : texts(element, "SCREENS", where)) {
            app.screens.push_back(image(screen, where));
        }
        app.downloadCount = number(element, "DOWNLOAD_COUNT", where);
        app.recommendRank = static_cast<int>(number(element, "RECOMMEND", where));
        // RATINGS must be an array of exactly five non-negative integers, index 0 holding the
        // five-star count and index 4 the one-star count; four or six entries are refused.
        const auto ratings = element.find("RATINGS");
        if (ratings == element.end() || !ratings->is_array() || ratings->size() != 5) {
            bad(where, "\"RATINGS\" must list the counts of 5 to 1 stars");
        }
        for (std::size_t grade = 0; grade < 5; ++grade) {
            if (!(*ratings)[grade].is_number_integer() || (*ratings)[grade].get<std::int64_t>() < 0) {
                bad(where, "\"RATINGS\" must hold whole numbers of 0 or more");
            }
            app.ratings[grade] = (*ratings)[grade].get<std::int64_t>();
        }
        app.comments = sampleComments(element, where);
        // An app's TIME is only the 10-character date, unlike the 19-character times of articles
        // and comments.
        if (!isTime(app.time, 10) || !RequestFields::isPlainFileName(app.fileName)) {
            bad(where, "bad \"TIME\" or \"FILE_NAME\"");
        }
        // AREA names an area by its id, while TRADES entries name trades by their name; both lists
        // were filled above.
        const bool knownArea = std::any_of(catalogue.areas_.begin(), catalogue.areas_.end(),
                                           [&](const Area& area) { return area.id == app.area; });
        if (!knownArea) {
            bad(where, "unknown area \"" + app.area + "\"");
        }
        for (const std::string& trade : app.trades) {
            const bool knownTrade = std::any_of(catalogue.trades_.begin(), catalogue.trades_.end(),
                                                [&](const Trade& known) { return known.name == trade; });
            if (!knownTrade) {
                bad(where, "unknown trade \"" + trade + "\"");
            }
        }
        if (catalogue.app(id) != nullptr) {
            bad(where, "id used twice");
        }
        catalogue.apps_.push_back(std::move(app));
    }

    for (const json& element : list(root, "BANNERS")) {
        const std::string where = "banner";
        Banner banner{textField(element, "PLACE", where), textField(element, "TITLE", where),
                      textField(element, "ACTION_TYPE", where), textField(element, "OBJ_ID", where),
                      image(textField(element, "IMAGE", where), where)};
        // OBJ_ID must exist in the list ACTION_TYPE selects: with ACTION_TYPE "1" and an article's
        // id, opensApp is false unless an app has that id too, and the banner is refused; any
        // other ACTION_TYPE refuses it outright.
        const bool opensArticle = banner.actionType == "0" && catalogue.article(banner.objectId) != nullptr;
        const bool opensApp = banner.actionType == "1" && catalogue.app(banner.objectId) != nullptr;
        if (banner.place != "0" && banner.place != "1" && banner.place != "2") {
            bad(where, "\"PLACE\" must be \"0\", \"1\" or \"2\"");
        }
        if (!opensArticle && !opensApp) {
            bad(where,
                "\"OBJ_ID\" \"" + banner.objectId + "\" names no article or app of its \"ACTION_TYPE\"");
        }
        catalogue.banners_.push_back(std::move(banner));
    }

    // ACCOUNTS is optional, unlike the lists read through list; each favourite id must name a
    // loaded article or app.
    if (const auto accounts = root.find("ACCOUNTS"); accounts != root.end()) {
        if (!accounts->is_array()) {
            bad("ACCOUNTS", "not a list");
        }
        for (const json& element : *accounts) {
            const std::string where = "account";
            if (!element.is_object()) {
                bad(where, "not an object");
            }
            SampleAccount sample{textField(element, "PHONE", where), textField(element, "PASSWORD", where),
                                 texts(element, "FAVOURITE_ARTICLES", where),
                                 texts(element, "FAVOURITE_APPS", where)};
            for (const std::string& id : sample.favouriteArticles) {
                if (catalogue.article(id) == nullptr) {
                    bad(where, "\"FAVOURITE_ARTICLES\" names no article \"" + id + "\"");
                }
            }
            for (const std::string& id : sample.favouriteApps) {
                if (catalogue.app(id) == nullptr) {
                    bad(where, "\"FAVOURITE_APPS\" names no app \"" + id + "\"");
                }
            }
            catalogue.sampleAccounts_.push_back(std::move(sample));
        }
    }

    const auto update = root.find("UPDATE");
    if (update == root.end() || !update->is_object()) {
        bad("UPDATE", "missing, or not an object");
    }
    // CURVER and MIN_VERSION must pass VersionText::isVersion; RELEASEDATE and UPDATELOG are
    // required texts whose content is not checked.
    catalogue.update_ = {textField(*update, "CURVER", "UPDATE"), textField(*update, "MIN_VERSION", "UPDATE"),
                         textField(*update, "RELEASEDATE", "UPDATE"),
                         textField(*update, "UPDATELOG", "UPDATE")};
    if (!VersionText::isVersion(catalogue.update_.currentVersion) ||
        !VersionText::isVersion(catalogue.update_.minimumVersion)) {
        bad("UPDATE", "\"CURVER\" and \"MIN_VERSION\" must be version numbers");
    }

    const auto feedback = root.find("FEEDBACK");
    if (feedback == root.end() || !feedback->is_object()) {
        bad("FEEDBACK", "missing, or not an object");
    }
    catalogue.feedback_.welcome = textField(*feedback, "WELCOME", "FEEDBACK");
    catalogue.feedback_.fallback = textField(*feedback, "FALLBACK", "FEEDBACK");
    // ANSWERS keeps file order, which feedbackReply relies on; an answer without KEYWORDS gets an
    // empty list and so never matches. A missing ANSWERS is reported under the location "ANSWERS".
    for (const json& element : list(*feedback, "ANSWERS")) {
        catalogue.feedback_.answers.push_back(
            {texts(element, "KEYWORDS", "FEEDBACK answer"), textField(element, "REPLY", "FEEDBACK answer")});
    }
    return catalogue;
}

// Linear search by id; null when none matches, otherwise a pointer into articles_.
const Article* DemoCatalogue::article(const std::string& id) const {
    const auto found = std::find_if(articles_.begin(), articles_.end(),
                                    [&](const Article& article) { return article.id == id; });
    return found != articles_.end() ? &*found : nullptr;
}

const App* DemoCatalogue::app(const std::string& id) const {
    const auto found = std::find_if(apps_.begin(), apps_.end(), [&](const App& app) { return app.id == id; });
    return found != apps_.end() ? &*found : nullptr;
}

bool DemoCatalogue::hasCategory(const std::string& name) const {
    return std::any_of(categories_.begin(), categories_.end(),
                       [&](const Category& category) { return category.name == name; });
}

// Returns the reply of the first answer, in file order, having any non-empty keyword as a
// substring of the message; the match is case-sensitive on bytes. With answers keyed {"price"}
// then {"crash"}, a message holding both words gets the first reply. Empty keywords are skipped
// because finding an empty text matches every message. With no match the fallback text is
// returned.
std::string DemoCatalogue::feedbackReply(const std::string& message) const {
    for (const FeedbackAnswer& answer : feedback_.answers) {
        for (const std::string& keyword : answer.keywords) {
            if (!keyword.empty() && message.find(keyword) != std::string::npos) {
                return answer.reply;
            }
        }
    }
    return feedback_.fallback;
}

}  // namespace marlevo::demo
