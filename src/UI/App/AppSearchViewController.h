#pragma once

#include <cstdint>

#include "platform/ui/ViewController.h"

namespace marlevo {

// The search screen of the app catalogue. Its openers set the mode (0, the entry rows) and push
// it without animation. For now it holds its mode only.
class AppSearchViewController : public platform::ViewController {
public:
    // 0 entry rows, 1 history, 2 applications found.
    std::int32_t currentSearchType() const { return currentSearchType_; }
    void setCurrentSearchType(std::int32_t type) { currentSearchType_ = type; }

private:
    std::int32_t currentSearchType_ = 0;
};

}  // namespace marlevo
