/*
 * Turns the services property list into a ServiceSettings value. read loads the file, requires a
 * dictionary at the root, then passes each key to the SettingsReader method for that field's kind;
 * a reader method overwrites its field only when the value has the right kind and form, so missing
 * or bad entries keep the struct's defaults. Bad keys are collected and logged together once all
 * keys are read. shared builds the settings once per environment from its resource path.
 */
#include "platform/services/ServiceSettings.h"

#include <limits>
#include <memory>
#include <vector>

#include "platform/foundation/AppEnvironment.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/PropertyList.h"

namespace platform {

namespace {

constexpr std::string_view kFileName = "Services.plist";

// ASCII digits only, with no sign or spaces; empty text fails so it is never read as zero.
bool isDecimal(std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// Reads the values of one dictionary, writing down the keys whose value is of the wrong kind.
class SettingsReader {
public:
    // Holds a reference, so the root must outlive the reader; read keeps both in one scope.
    explicit SettingsReader(const Value& root) : root_(root) {}

    // A missing key leaves out unchanged and is not reported; only a present value of another kind
    // is.
    void text(std::string_view key, std::string& out) {
        const Value* value = root_.find(key);
        if (value == nullptr) {
            return;
        }
        if (const std::string* text = value->asString()) {
            out = *text;
        } else {
            wrong(key);
        }
    }

    void flag(std::string_view key, bool& out) {
        const Value* value = root_.find(key);
        if (value == nullptr) {
            return;
        }
        if (const bool* flag = value->asBool()) {
            out = *flag;
        } else {
            wrong(key);
        }
    }

    void accessId(std::string_view key, std::uint32_t& out) {
        const Value* value = root_.find(key);
        if (value == nullptr) {
            return;
        }
        constexpr auto kMax = std::numeric_limits<std::uint32_t>::max();
        // Integers outside 0 to 4294967295 are wrong, e.g. -1 or 4294967296.
        if (const std::int64_t* number = value->asInteger(); number && *number >= 0 && *number <= kMax) {
            out = static_cast<std::uint32_t>(*number);
        } else if (const std::string* text = value->asString();
                   text && isDecimal(*text) && text->size() <= 10 && std::stoull(*text) <= kMax) {
            out = static_cast<std::uint32_t>(std::stoull(*text));
        } else {
            wrong(key);
        }
    }

    // Goes through text, so a non-string value is reported there and then leaves address empty; an
    // empty string is left empty without being reported.
    void httpsBase(std::string_view key, std::string& out) {
        std::string address;
        text(key, address);
        if (address.empty()) {
            return;
        }
        if (!address.starts_with("https://") || address.size() == std::string_view("https://").size()) {
            wrong(key);
            return;
        }
        if (!address.ends_with('/')) {
            address += '/';
        }
        out = address;
    }

    // One line for all the bad keys, naming the keys only.
    void logWrongKinds() const {
        // Keys appear in the order they were read, which follows the calls in read.
        if (wrongKeys_.empty()) {
            return;
        }
        std::string line = std::string(kFileName) + ": ignored the values of the wrong kind or form under";
        for (const auto& key : wrongKeys_) {
            line += " " + key;
        }
        Log::warning(line);
    }

private:
    void wrong(std::string_view key) { wrongKeys_.emplace_back(key); }

    const Value& root_;
    std::vector<std::string> wrongKeys_;
};

}  // namespace

ServiceSettings ServiceSettings::read(const std::filesystem::path& file) {
    ServiceSettings settings;
    // An empty path skips reading and falls into the missing-file warning; a root that is not a
    // dictionary, such as an array, is treated the same way.
    const std::optional<Value> root = file.empty() ? std::nullopt : PropertyList::readFile(file);
    if (!root || !root->isDictionary()) {
        Log::warning(std::string(kFileName) +
                     " is missing or unreadable; the analytics, push and share services stay off");
        return settings;
    }
    SettingsReader reader(*root);
    reader.text(kAnalyticsAppKey, settings.analyticsAppKey);
    reader.accessId(kPushAccessId, settings.pushAccessId);
    reader.text(kPushAppKey, settings.pushAppKey);
    reader.text(kShareAppKey, settings.shareAppKey);
    reader.text(kSinaWeiboAppKey, settings.sinaWeiboAppKey);
    reader.text(kSinaWeiboAppSecret, settings.sinaWeiboAppSecret);
    reader.text(kSinaWeiboRedirectUrl, settings.sinaWeiboRedirectUrl);
    reader.text(kWeChatAppId, settings.weChatAppId);
    reader.text(kWeChatAppSecret, settings.weChatAppSecret);
    reader.text(kQQAppKey, settings.qqAppKey);
    reader.flag(kWeChatMomentsFollow, settings.weChatMomentsFollow);
    reader.text(kWeChatMomentsFollowAccount, settings.weChatMomentsFollowAccount);
    reader.httpsBase(kManifestServerBaseUrl, settings.manifestServerBaseUrl);
    // Must come after every read, or keys read later would be left out of the line.
    reader.logWrongKinds();
    return settings;
}

const ServiceSettings& ServiceSettings::shared() {
    AppEnvironment& env = AppEnvironment::current();
    return env.singleton<ServiceSettings>([&env] {
        // Whatever path pathForResource gives goes straight to read, so an empty one yields the
        // all-default settings with the missing-file warning.
        return std::make_shared<ServiceSettings>(read(env.pathForResource(kResourceName, kResourceType)));
    });
}

}  // namespace platform
