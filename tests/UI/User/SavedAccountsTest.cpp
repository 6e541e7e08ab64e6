// The saved-account list's own changes, as the login screen makes them: which accounts it holds,
// and that adding or choosing an account leaves it once, last.

#include "src/UI/User/SavedAccounts.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace marlevo::savedaccountstest {
namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Keeps the pairs' order and any repeats, so a list can hold one account twice, as start does.
SavedAccounts::List listOf(const Pairs& pairs) {
    SavedAccounts::List list;
    for (const auto& [account, password] : pairs) {
        list.entries.push_back(SavedAccounts::entry(account, password));
    }
    return list;
}

// Reads every entry back through accountOf and passwordOf, so a case compares the whole list,
// order included, as plain pairs.
Pairs pairsOf(const SavedAccounts::List& list) {
    Pairs pairs;
    for (const platform::Value& saved : list.entries) {
        pairs.emplace_back(SavedAccounts::accountOf(saved), SavedAccounts::passwordOf(saved));
    }
    return pairs;
}

TEST(SavedAccountsListTest, AddingOrChoosingAnAccountLeavesItOnceAndLast) {
    // Account 13800000001 is saved twice, first with "one" and last with "uno". Adding it leaves a
    // single entry with "new" at the end. Choosing it keeps its first entry, "one", and drops the
    // later one. Removing it drops both.
    const Pairs start = {{"13800000001", "one"}, {"13800000002", "two"}, {"13800000001", "uno"}};
    struct Case {
        const char* what;
        const char* change;  // "add", "move" or "remove"
        std::string account;
        Pairs after;
        // What moveToEnd is expected to return; only the "move" cases check it.
        bool moved;
    };
    const std::vector<Case> cases = {
        {"add a new account",
         "add",
         "13800000003",
         {{"13800000001", "one"}, {"13800000002", "two"}, {"13800000001", "uno"}, {"13800000003", "new"}},
         false},
        {"add a saved account",
         "add",
         "13800000001",
         {{"13800000002", "two"}, {"13800000001", "new"}},
         false},
        {"choose a saved account: its first entry",
         "move",
         "13800000001",
         {{"13800000002", "two"}, {"13800000001", "one"}},
         true},
        {"choose an account not saved", "move", "13800000009", start, false},
        {"remove every entry of an account", "remove", "13800000001", {{"13800000002", "two"}}, false},
        {"remove an account not saved", "remove", "13800000009", start, false},
    };
    // Each case starts from its own copy of start, so no change carries over to the next case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SavedAccounts::List list = listOf(start);
        const std::string change = c.change;
        if (change == "add") {
            // Adding 13800000003 leaves both entries of 13800000001 in place: add only touches the
            // entries of the account it is given.
            SavedAccounts::add(list, c.account, "new");
        } else if (change == "move") {
            EXPECT_EQ(SavedAccounts::moveToEnd(list, c.account), c.moved);
        } else {
            SavedAccounts::remove(list, c.account);
        }
        EXPECT_EQ(pairsOf(list), c.after);
    }
}

TEST(SavedAccountsListTest, TellsTheAccountsItHolds) {
    SavedAccounts::List list = listOf({{"13800000001", "one"}, {"13800000002", "two"}});
    // An entry whose account is not a text counts as "".
    list.entries.push_back(platform::Value::dictionary({{"LOGIN_ACCOUNT", 13800000003.0}}));
    // Accounts come out in entry order, one per entry, with "" for the entry whose account is a
    // number.
    EXPECT_EQ(SavedAccounts::accounts(list), (std::vector<std::string>{"13800000001", "13800000002", ""}));
    EXPECT_TRUE(SavedAccounts::contains(list, "13800000002"));
    EXPECT_FALSE(SavedAccounts::contains(list, "1380000000"));
    // An empty list holds no account, not even the empty one.
    EXPECT_FALSE(SavedAccounts::contains(SavedAccounts::List{}, ""));
}

}  // namespace
}  // namespace marlevo::savedaccountstest
