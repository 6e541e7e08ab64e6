#pragma once

#include <string>

namespace marlevo {

// What the saved-account drop-down tells the screen it serves.
class AutoSpreadTableViewDelegate {
public:
    virtual ~AutoSpreadTableViewDelegate() = default;
    // A row's delete, passed on: the account to forget.
    virtual void removeObject(const std::string& account) = 0;
    // A row was chosen (its index among the suggestions).
    virtual void remindIsSaveOfpreviouslyAfterSelectedAccount(long row) = 0;
};

}  // namespace marlevo
