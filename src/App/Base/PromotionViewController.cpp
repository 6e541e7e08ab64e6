/*
 * A pushed screen with a back item that pops it off its navigation stack. When it is about to
 * appear, it slides the application delegate's filterView bar away.
 */
#include "src/App/Base/PromotionViewController.h"

#include <memory>

#include "platform/ui/NavigationController.h"
#include "src/App/AppDelegate.h"
#include "src/App/Base/BottomTabBarView.h"

namespace marlevo {

void PromotionViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    addBackNavItem();
}

void PromotionViewController::viewWillAppear(bool animated) {
    BaseViewController::viewWillAppear(animated);
    if (auto appDelegate = AppDelegate::currentAppDelegate()) {
        if (const auto& bar = appDelegate->filterView()) {
            // Animated, with nothing to do on completion; skipped when there is no delegate or no
            // bar.
            bar->hide(true, true, [] {});
        }
    }
}

void PromotionViewController::backBtnAction(platform::Button& /*sender*/) {
    if (auto navigation = navigationController()) {
        navigation->popViewController(true);
    }
}

}  // namespace marlevo
