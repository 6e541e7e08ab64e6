#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/BarButtonItem.h"

namespace platform {

class View;

// What a screen shows in the navigation bar while it is on top: a title (or a custom title view),
// left and right items, and whether the back item is hidden. The bar that shows the item listens
// for changes, so a screen may set them at any time.
class NavigationItem {
public:
    const std::string& title() const { return title_; }
    void setTitle(std::string title);
    const std::shared_ptr<View>& titleView() const { return titleView_; }
    void setTitleView(std::shared_ptr<View> view);
    const std::optional<BarButtonItem>& leftBarButtonItem() const { return leftItem_; }
    void setLeftBarButtonItem(std::optional<BarButtonItem> item);
    // The right-most item; none without right items.
    std::optional<BarButtonItem> rightBarButtonItem() const;
    // Makes the item the only right item (none: no right items).
    void setRightBarButtonItem(std::optional<BarButtonItem> item);
    // The right items, the first at the bar's right edge and each next one to the left of it.
    const std::vector<BarButtonItem>& rightBarButtonItems() const { return rightItems_; }
    void setRightBarButtonItems(std::vector<BarButtonItem> items);
    bool hidesBackButton() const { return hidesBackButton_; }
    void setHidesBackButton(bool hides);

    // Called after every change; the bar showing the item installs it and clears it when it stops
    // showing the item.
    void setChangeObserver(std::function<void()> observer) { observer_ = std::move(observer); }
    // Tells the observer something it shows changed (also used for the owning screen's title).
    void changed();

private:
    std::string title_;
    std::shared_ptr<View> titleView_;
    std::optional<BarButtonItem> leftItem_;
    std::vector<BarButtonItem> rightItems_;
    bool hidesBackButton_ = false;
    std::function<void()> observer_;
};

}  // namespace platform
