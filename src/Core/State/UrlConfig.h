#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Value.h"

namespace marlevo {

// The configuration resource URL_Config.plist: the server's base URL and the service paths. Read
// anew on every call; nothing is cached.
class UrlConfig {
public:
    // The file's dictionary; std::nullopt when the file is missing, unreadable, not a dictionary or
    // empty.
    static std::optional<platform::Value> read();

    // The non-empty text under the key; std::nullopt when the file yields nothing, or the key is
    // absent, empty or not a text.
    static std::optional<std::string> value(std::string_view key);

    // "BASEURL" as a base for relative paths ("/" appended to its path when missing), or the
    // override when one is set. std::nullopt, with an error line naming the file and the key, when
    // it is missing or not a URL.
    static std::optional<std::string> baseUrl();

    // Puts a server of the user's choice (the console's --server) in place of "BASEURL" for the
    // rest of the current app environment; std::nullopt goes back to the file. False, and nothing
    // changes, when the text is not an http or https URL.
    static bool setBaseUrlOverride(std::optional<std::string> url);
};

}  // namespace marlevo
