#pragma once

#include <string>

namespace marlevo {

// What a saved-account row tells its drop-down.
class AutoSpreadTableViewCellDelegate {
public:
    virtual ~AutoSpreadTableViewCellDelegate() = default;
    // The row's delete button was tapped; the row's account.
    virtual void removeSelectedCell(const std::string& account) = 0;
};

}  // namespace marlevo
