/*
 * Reads the bundled configuration property list on every call, with no caching. It derives the
 * server base from it unless an override, held per app environment, takes precedence. The override
 * must normalize and use http or https. A base taken from the file only has to normalize.
 */
#include "src/Core/State/UrlConfig.h"

#include "platform/foundation/AppEnvironment.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/PropertyList.h"
#include "platform/net/Url.h"
#include "src/Protocol/ProtocolConstants.h"

namespace marlevo {

using namespace protocol;
using platform::Value;

namespace {

// The server put in place of "BASEURL", kept with the app environment.
struct BaseUrlOverride {
    // Empty means the file's value is used.
    std::optional<std::string> base;
};

BaseUrlOverride& baseUrlOverride() {
    // One per app environment, so separate environments keep separate overrides.
    return platform::AppEnvironment::current().singleton<BaseUrlOverride>();
}

bool isWebUrl(std::string_view url) {
    const std::string scheme = platform::Url::scheme(url);
    return scheme == "http" || scheme == "https";
}

}  // namespace

std::optional<Value> UrlConfig::read() {
    const auto path = platform::AppEnvironment::current().pathForResource(kUrlConfigName, kUrlConfigType);
    // An empty path means the resource was not found.
    if (path.empty()) {
        return std::nullopt;
    }
    std::optional<Value> contents = platform::PropertyList::readFile(path);
    // An empty dictionary counts as no file, so `baseUrl` then logs that the key is missing.
    if (!contents || !contents->isDictionary() || contents->size() == 0) {
        return std::nullopt;
    }
    return contents;
}

std::optional<std::string> UrlConfig::value(std::string_view key) {
    const std::optional<Value> contents = read();
    if (!contents) {
        return std::nullopt;
    }
    const Value* entry = contents->find(key);
    // A number or other non-text entry is treated like an absent key.
    if (entry == nullptr || entry->asString() == nullptr || entry->asString()->empty()) {
        return std::nullopt;
    }
    return *entry->asString();
}

bool UrlConfig::setBaseUrlOverride(std::optional<std::string> url) {
    if (!url) {
        baseUrlOverride().base.reset();
        // Clearing always succeeds.
        return true;
    }
    std::optional<std::string> base = platform::Url::normalizedBase(*url);
    // On rejection the earlier override, if any, stays in place.
    if (!base || !isWebUrl(*base)) {
        return false;
    }
    baseUrlOverride().base = std::move(base);
    return true;
}

std::optional<std::string> UrlConfig::baseUrl() {
    // The override is returned without reading the file or logging.
    if (const auto& overridden = baseUrlOverride().base) {
        return overridden;
    }
    const std::string where = std::string(kUrlConfigName) + "." + kUrlConfigType;
    const std::optional<std::string> text = value(kConfigBaseUrl);
    if (!text) {
        platform::Log::error(where + " has no " + kConfigBaseUrl + ": the server cannot be reached");
        return std::nullopt;
    }
    std::optional<std::string> base = platform::Url::normalizedBase(*text);
    // Unlike the override, the file's value is not checked for an http or https scheme.
    if (!base) {
        platform::Log::error(where + ": " + kConfigBaseUrl + " is not a URL: the server cannot be reached");
    }
    return base;
}

}  // namespace marlevo
