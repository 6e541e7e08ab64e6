#pragma once

#include <memory>

#include "platform/ui/ApplicationDelegate.h"

namespace marlevo {

class BottomTabBarView;

// The application's delegate: it starts the app and owns the shell, among it the tab bar that
// every screen reaches through filterView() to slide it away or back.
class AppDelegate : public platform::ApplicationDelegate {
public:
    // The running application's delegate, or nullptr when it is not an AppDelegate.
    static std::shared_ptr<AppDelegate> currentAppDelegate();

    // The tab bar; nullptr until the shell exists.
    const std::shared_ptr<BottomTabBarView>& filterView() const { return filterView_; }
    void setFilterView(std::shared_ptr<BottomTabBarView> filterView) { filterView_ = std::move(filterView); }

private:
    std::shared_ptr<BottomTabBarView> filterView_;
};

}  // namespace marlevo
