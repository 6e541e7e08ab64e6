#include "src/UI/User/SavedAccounts.h"

#include <algorithm>

#include "platform/foundation/Log.h"
#include "src/Core/State/SaveDataInKeychain.h"
#include "src/Protocol/ProtocolConstants.h"

namespace marlevo {

using platform::Value;
using namespace marlevo::protocol;

SavedAccounts::List SavedAccounts::read() {
    const SaveDataInKeychain::ShowResult stored = SaveDataInKeychain::lookup(kKeychainUsername);
    List list;
    if (stored.lookup == SaveDataInKeychain::Lookup::Unavailable) {
        list.readable = false;
        return list;
    }
    if (stored.object) {
        if (const Value::Array* entries = (*stored.object)[kKeychainUsername].asArray()) {
            list.entries = *entries;
        }
    }
    return list;
}

bool SavedAccounts::write(const List& list) {
    if (!list.readable) {
        platform::Log::warning("saved accounts not stored: the keychain could not be read before");
        return false;
    }
    return SaveDataInKeychain::save(kKeychainUsername,
                                    Value::dictionary({{kKeychainUsername, Value(list.entries)}}));
}

Value SavedAccounts::entry(const std::string& account, const std::string& password) {
    return Value::dictionary({{kLoginAccount, account}, {kLoginPassword, password}});
}

std::string SavedAccounts::accountOf(const Value& entry) {
    const std::string* text = entry[kLoginAccount].asString();
    return text != nullptr ? *text : std::string();
}

std::string SavedAccounts::passwordOf(const Value& entry) {
    const std::string* text = entry[kLoginPassword].asString();
    return text != nullptr ? *text : std::string();
}

std::optional<std::string> SavedAccounts::passwordFor(const List& list, const std::string& account) {
    for (const Value& saved : list.entries) {
        if (accountOf(saved) == account) {
            return passwordOf(saved);
        }
    }
    return std::nullopt;
}

bool SavedAccounts::replace(List& list, const std::string& account, const std::string& newAccount,
                            const std::string& newPassword) {
    const auto first = std::find_if(list.entries.begin(), list.entries.end(),
                                    [&](const Value& saved) { return accountOf(saved) == account; });
    if (first == list.entries.end()) {
        return false;
    }
    const std::size_t at = static_cast<std::size_t>(first - list.entries.begin());
    Value::Array kept;
    for (std::size_t i = 0; i < list.entries.size(); ++i) {
        const std::string held = accountOf(list.entries[i]);
        if (i == at) {
            kept.push_back(entry(newAccount, newPassword));
        } else if (held != account && held != newAccount) {
            kept.push_back(list.entries[i]);
        }
    }
    list.entries = std::move(kept);
    return true;
}

}  // namespace marlevo
