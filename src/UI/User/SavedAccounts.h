#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"

namespace marlevo {

// The saved-account list of the keychain item "com.kvr.app.username": an array of entries
// {"LOGIN_ACCOUNT", "LOGIN_PASSWORD"}, oldest first, the most recently used last, stored as the
// only value of a one-entry dictionary under the item's own name. The login screen keeps it; the
// code flows read it and mend an entry after a password or number change.
//
// A list that could not be read (the keychain locked or gone) is shown empty and never written
// back, so that a passing fault never wipes the accounts kept.
class SavedAccounts {
public:
    struct List {
        platform::Value::Array entries;
        // False when the keychain could not be read: the entries are empty and must not be stored.
        bool readable = true;
    };

    // The stored list; an empty, writable one when the item is missing, does not decode or holds no
    // array.
    static List read();
    // Stores the entries, unless the list was not readable (then false and a log line).
    static bool write(const List& list);

    static platform::Value entry(const std::string& account, const std::string& password);
    // An entry's account and password; "" for what is not a text.
    static std::string accountOf(const platform::Value& entry);
    static std::string passwordOf(const platform::Value& entry);

    // Whether an entry has the account.
    static bool contains(const List& list, const std::string& account);
    // The entries' accounts, in the list's order.
    static std::vector<std::string> accounts(const List& list);
    // Drops every entry of the account.
    static void remove(List& list, const std::string& account);
    // Keeps the account with the password as the most recently used entry, its only one.
    static void add(List& list, const std::string& account, const std::string& password);
    // Makes the first entry of the account the most recently used one, its only one. False when the
    // account has no entry.
    static bool moveToEnd(List& list, const std::string& account);

    // The password of the first entry of the account, if any.
    static std::optional<std::string> passwordFor(const List& list, const std::string& account);
    // Gives the entries of an account a new account and password, in place, and drops the other
    // entries already kept for the new account. False when the account has no entry.
    static bool replace(List& list, const std::string& account, const std::string& newAccount,
                        const std::string& newPassword);
};

}  // namespace marlevo
