#include "src/Core/State/UrlConfig.h"

#include "platform/foundation/AppEnvironment.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/PropertyList.h"
#include "platform/net/Url.h"
#include "src/Core/Net/ProtocolConstants.h"

namespace marlevo {

using namespace protocol;
using platform::Value;

std::optional<Value> UrlConfig::read() {
    const auto path = platform::AppEnvironment::current().pathForResource(kUrlConfigName, kUrlConfigType);
    if (path.empty()) {
        return std::nullopt;
    }
    std::optional<Value> contents = platform::PropertyList::readFile(path);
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
    if (entry == nullptr || entry->asString() == nullptr || entry->asString()->empty()) {
        return std::nullopt;
    }
    return *entry->asString();
}

std::optional<std::string> UrlConfig::baseUrl() {
    const std::string where = std::string(kUrlConfigName) + "." + kUrlConfigType;
    const std::optional<std::string> text = value(kConfigBaseUrl);
    if (!text) {
        platform::Log::error(where + " has no " + kConfigBaseUrl + ": the server cannot be reached");
        return std::nullopt;
    }
    std::optional<std::string> base = platform::Url::normalizedBase(*text);
    if (!base) {
        platform::Log::error(where + ": " + kConfigBaseUrl + " is not a URL: the server cannot be reached");
    }
    return base;
}

}  // namespace marlevo
