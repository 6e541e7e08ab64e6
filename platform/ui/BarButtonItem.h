#pragma once

#include <functional>
#include <memory>
#include <string>

namespace platform {

class View;

// A button of a navigation bar, held by value: a title or an image name, or a custom view the
// screen made itself, and the action a tap runs.
struct BarButtonItem {
    std::string title;
    std::string imageName;
    std::shared_ptr<View> customView;
    std::function<void()> action;

    // Runs the action, as a tap on the item does.
    void tap() const {
        if (action) {
            action();
        }
    }
};

}  // namespace platform
