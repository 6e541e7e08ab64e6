#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Color.h"

namespace platform {

class View;

// A button of a navigation bar, held by value: a title or an image name, or a custom view the
// screen made itself, the action a tap runs, and the colour of its title (the bars' tint when
// unset).
struct BarButtonItem {
    std::string title;
    std::string imageName;
    std::shared_ptr<View> customView;
    std::function<void()> action;
    std::optional<Color> tintColor = std::nullopt;

    // Runs the action, as a tap on the item does.
    void tap() const {
        if (action) {
            action();
        }
    }
};

}  // namespace platform
