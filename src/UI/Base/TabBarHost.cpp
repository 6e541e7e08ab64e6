/*
 * Finds the tab bar host by casting the running application's delegate to TabBarHost. The static
 * helpers chain on that lookup: they give nullptr, or do nothing, when the delegate is not a host
 * or holds no bar.
 */
#include "src/UI/Base/TabBarHost.h"

#include "platform/ui/Application.h"
#include "platform/ui/ApplicationDelegate.h"
#include "src/UI/Base/BottomTabBarView.h"

namespace marlevo {

std::shared_ptr<TabBarHost> TabBarHost::current() {
    return std::dynamic_pointer_cast<TabBarHost>(platform::Application::shared().delegate());
}

std::shared_ptr<BottomTabBarView> TabBarHost::currentFilterView() {
    const std::shared_ptr<TabBarHost> host = current();
    return host ? host->filterView() : nullptr;
}

void TabBarHost::hideFilterView(bool hide, bool animated) {
    if (const std::shared_ptr<BottomTabBarView> bar = currentFilterView()) {
        bar->hide(hide, animated, {});
    }
}

}  // namespace marlevo
