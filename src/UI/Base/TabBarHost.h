#pragma once

#include <memory>

namespace marlevo {

class BottomTabBarView;

// What a screen may ask of whoever holds the shell's bottom tab bar (the application's delegate):
// the bar, to slide it away or back as the screen comes on screen. Screens reach the bar only
// through this, never through the delegate's own class.
class TabBarHost {
public:
    virtual ~TabBarHost() = default;

    // The tab bar; nullptr while there is none.
    virtual const std::shared_ptr<BottomTabBarView>& filterView() const = 0;

    // The running application's delegate when it holds a tab bar, else nullptr.
    static std::shared_ptr<TabBarHost> current();
    // The current host's tab bar, or nullptr.
    static std::shared_ptr<BottomTabBarView> currentFilterView();
    // Slides the current host's tab bar away or back, when there is one.
    static void hideFilterView(bool hide, bool animated);
};

}  // namespace marlevo
