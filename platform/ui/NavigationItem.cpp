/*
 * Holds what a screen shows in the navigation bar. Every setter stores its value and then calls
 * changed(), which runs the single observer the showing bar installed.
 */
#include "platform/ui/NavigationItem.h"

#include <utility>

namespace platform {

void NavigationItem::setTitle(std::string title) {
    title_ = std::move(title);
    changed();
}

void NavigationItem::setTitleView(std::shared_ptr<View> view) {
    titleView_ = std::move(view);
    changed();
}

void NavigationItem::setLeftBarButtonItem(std::optional<BarButtonItem> item) {
    leftItem_ = std::move(item);
    changed();
}

// The front of the list is the right-most item, since the first right item sits at the bar's right
// edge.
std::optional<BarButtonItem> NavigationItem::rightBarButtonItem() const {
    if (rightItems_.empty()) {
        return std::nullopt;
    }
    return rightItems_.front();
}

void NavigationItem::setRightBarButtonItem(std::optional<BarButtonItem> item) {
    rightItems_.clear();
    if (item) {
        rightItems_.push_back(std::move(*item));
    }
    changed();
}

void NavigationItem::setRightBarButtonItems(std::vector<BarButtonItem> items) {
    rightItems_ = std::move(items);
    changed();
}

void NavigationItem::setHidesBackButton(bool hides) {
    hidesBackButton_ = hides;
    changed();
}

// Does nothing when no observer is set.
void NavigationItem::changed() {
    if (observer_) {
        // A copy, so an observer that replaces itself does not destroy the running function.
        auto observer = observer_;
        observer();
    }
}

}  // namespace platform
