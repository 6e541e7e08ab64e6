/*
 * Keeps `Value`s in the keychain as keyed archives, one item per key, addressed by a query whose
 * service and account are both the key. `save` archives first and replaces the item in one call.
 * `lookup` turns the keychain status and the decode result into a `Lookup`. `show` and
 * `deleteItem` build on the same query.
 */
#include "src/Core/State/SaveDataInKeychain.h"

#include "platform/foundation/KeyedArchive.h"
#include "platform/foundation/Log.h"
#include "platform/security/Keychain.h"

namespace marlevo {

using platform::Keychain;
using platform::KeychainStatus;
using platform::Value;

KeychainQuery SaveDataInKeychain::getKeychainQuery(const std::string& key) {
    // The calls below pass only service and account; class and accessibility are fixed.
    return KeychainQuery{Keychain::kItemClass, key, key, Keychain::kAccessibleAfterFirstUnlock};
}

bool SaveDataInKeychain::save(const std::string& key, const Value& object) {
    const KeychainQuery query = getKeychainQuery(key);
    const std::string archive = platform::KeyedArchive::archive(object);
    // An empty archive counts as failure, and the keychain is not touched.
    if (archive.empty()) {
        platform::Log::error("keychain item " + key + " not saved: the object cannot be archived");
        return false;
    }
    const KeychainStatus status = Keychain::standard().replace(query.service, query.account, archive);
    if (status != KeychainStatus::Success) {
        platform::Log::error("keychain item " + key + " not saved; the previous one, if any, stays");
        return false;
    }
    return true;
}

SaveDataInKeychain::ShowResult SaveDataInKeychain::lookup(const std::string& key) {
    const KeychainQuery query = getKeychainQuery(key);
    std::string data;
    // `data` is only meaningful on success; every other path returns before it is read.
    switch (Keychain::standard().copyMatching(query.service, query.account, data)) {
        case KeychainStatus::Success:
            break;
        case KeychainStatus::ItemNotFound:
            return {Lookup::NotFound, std::nullopt};
        // Any status besides these two, such as a locked keychain, is reported as unavailable.
        default:
            return {Lookup::Unavailable, std::nullopt};
    }
    // Kept apart from `NotFound` so a caller can tell a corrupt item from a missing one.
    std::optional<Value> object = platform::KeyedArchive::unarchive(data);
    if (!object) {
        return {Lookup::Undecodable, std::nullopt};
    }
    return {Lookup::Found, std::move(object)};
}

std::optional<Value> SaveDataInKeychain::show(const std::string& key) {
    return lookup(key).object;
}

void SaveDataInKeychain::deleteItem(const std::string& key) {
    const KeychainQuery query = getKeychainQuery(key);
    // The status is ignored, so removing a missing item looks the same as removing one that
    // exists.
    Keychain::standard().remove(query.service, query.account);
}

}  // namespace marlevo
