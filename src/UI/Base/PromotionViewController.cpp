/*
 * Adds the back item once the view loads and hides the filter view, animated, each time the screen
 * is about to appear. A back tap pops the screen.
 */
#include "src/UI/Base/PromotionViewController.h"

#include <memory>

#include "platform/ui/NavigationController.h"
#include "src/UI/Base/TabBarHost.h"

namespace marlevo {

void PromotionViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    addBackNavItem();
}

void PromotionViewController::viewWillAppear(bool animated) {
    BaseViewController::viewWillAppear(animated);
    TabBarHost::hideFilterView(true, true);
}

void PromotionViewController::backBtnAction(platform::Button& /*sender*/) {
    // Without a navigation controller the back tap does nothing.
    if (auto navigation = navigationController()) {
        navigation->popViewController(true);
    }
}

}  // namespace marlevo
