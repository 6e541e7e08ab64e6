#pragma once

#include <optional>
#include <string>

#include "platform/foundation/Value.h"

namespace marlevo {

// What identifies one stored object in the keychain: an item of the keychain's one class whose
// service and account are both the key, with the accessibility the keychain stores it with.
struct KeychainQuery {
    std::string itemClass;
    std::string service;
    std::string account;
    std::string accessibility;
};

// Small objects kept in the keychain under a text key, each as the keyed archive of the object.
// Class operations only; called on the main thread. Item contents are never logged.
class SaveDataInKeychain {
public:
    // What a read found.
    enum class Lookup {
        Found,
        NotFound,     // no item for the key
        Undecodable,  // an item whose data is not a keyed archive
        Unavailable,  // the keychain could not be read (locked, no secret service...)
    };
    struct ShowResult {
        Lookup lookup = Lookup::NotFound;
        std::optional<platform::Value> object;  // set when found
    };

    static KeychainQuery getKeychainQuery(const std::string& key);

    // Stores the object under the key in one step: the item is replaced as a whole, so a failed
    // save leaves the item that was there. False (and a log line naming the key) when the object
    // cannot be archived or the keychain refused it.
    static bool save(const std::string& key, const platform::Value& object);

    // The stored object; std::nullopt when there is none, it cannot be read or does not decode.
    static std::optional<platform::Value> show(const std::string& key);
    // The same, telling a missing item from one that could not be read or decoded.
    static ShowResult lookup(const std::string& key);

    // Removes the item, if any.
    static void deleteItem(const std::string& key);
};

}  // namespace marlevo
