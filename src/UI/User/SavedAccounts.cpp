/*
 * Keeps the saved login accounts as an array of account/password dictionaries in one keychain
 * item, read whole, edited in memory through a List and written back whole. read fills a List from
 * the item, and add, remove, moveToEnd and replace change only the List's entries. write stores
 * those entries under the same key inside a one-entry dictionary. The readable flag carries a
 * failed read through to write, which then refuses to store. Entries are matched by their account
 * text; add, moveToEnd and replace each leave at most one entry of the account they touch.
 */
#include "src/UI/User/SavedAccounts.h"

#include <algorithm>

#include "platform/foundation/Log.h"
#include "src/Core/State/SaveDataInKeychain.h"
#include "src/Protocol/ProtocolConstants.h"

namespace marlevo {

using platform::Value;
using namespace marlevo::protocol;

namespace saved_accounts {

// Whether an entry is one of the account's.
auto ofAccount(const std::string& account) {
    // The lambda holds account by reference, so the predicate is only good while the caller's
    // string lives; each caller here uses it within its own call.
    return [&account](const Value& saved) { return SavedAccounts::accountOf(saved) == account; };
}

}  // namespace saved_accounts

SavedAccounts::List SavedAccounts::read() {
    const SaveDataInKeychain::ShowResult stored = SaveDataInKeychain::lookup(kKeychainUsername);
    List list;
    // Only an unavailable keychain marks the list unreadable; a missing item leaves object empty
    // and gives an empty list that can still be written.
    if (stored.lookup == SaveDataInKeychain::Lookup::Unavailable) {
        list.readable = false;
        return list;
    }
    if (stored.object) {
        // A value under the key that is not an array leaves entries empty, and the list stays
        // readable, so the next write replaces it.
        if (const Value::Array* entries = (*stored.object)[kKeychainUsername].asArray()) {
            list.entries = *entries;
        }
    }
    return list;
}

bool SavedAccounts::write(const List& list) {
    if (!list.readable) {
        platform::Log::warning("saved accounts not stored: the keychain could not be read before");
        // The false return tells the caller nothing was stored.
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

bool SavedAccounts::contains(const List& list, const std::string& account) {
    return std::any_of(list.entries.begin(), list.entries.end(), saved_accounts::ofAccount(account));
}

std::vector<std::string> SavedAccounts::accounts(const List& list) {
    std::vector<std::string> accounts;
    for (const Value& saved : list.entries) {
        // An entry without a text account shows as "", so the result always has one account per
        // entry.
        accounts.push_back(accountOf(saved));
    }
    return accounts;
}

void SavedAccounts::remove(List& list, const std::string& account) {
    // erase_if drops every matching entry, not just the first.
    std::erase_if(list.entries, saved_accounts::ofAccount(account));
}

void SavedAccounts::add(List& list, const std::string& account, const std::string& password) {
    // Removing first keeps one entry per account: [a, b, a] after add(a) becomes [b, a(new
    // password)].
    remove(list, account);
    list.entries.push_back(entry(account, password));
}

bool SavedAccounts::moveToEnd(List& list, const std::string& account) {
    const auto first =
        std::find_if(list.entries.begin(), list.entries.end(), saved_accounts::ofAccount(account));
    if (first == list.entries.end()) {
        return false;
    }
    // Copied before remove erases it, so the first entry's password survives: [a1, b, a2] becomes
    // [b, a1].
    const Value moved = *first;
    remove(list, account);
    list.entries.push_back(moved);
    return true;
}

std::optional<std::string> SavedAccounts::passwordFor(const List& list, const std::string& account) {
    for (const Value& saved : list.entries) {
        if (accountOf(saved) == account) {
            // The first match wins; a match whose password is not text gives "" rather than
            // nullopt.
            return passwordOf(saved);
        }
    }
    return std::nullopt;
}

bool SavedAccounts::replace(List& list, const std::string& account, const std::string& newAccount,
                            const std::string& newPassword) {
    const auto first =
        std::find_if(list.entries.begin(), list.entries.end(), saved_accounts::ofAccount(account));
    if (first == list.entries.end()) {
        return false;
    }
    const std::size_t at = static_cast<std::size_t>(first - list.entries.begin());
    Value::Array kept;
    // One pass rebuilds the list: the first match keeps its place with the new values, while later
    // entries of the old account and any entry of newAccount are dropped. Example: [x, a, b, x2]
    // with replace(a to x) gives [x(new), b].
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
