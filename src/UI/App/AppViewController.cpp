#include "src/UI/App/AppViewController.h"

#include "platform/ui/NavigationController.h"
#include "src/App/Base/PageView.h"
#include "src/App/Base/TabBarHost.h"

namespace marlevo {

void AppViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    setTitle(kTitle);
}

void AppViewController::viewWillAppear(bool animated) {
    BaseViewController::viewWillAppear(animated);
    if (auto navigation = navigationController()) {
        navigation->setNavigationBarHidden(false, false);
    }
    TabBarHost::hideFilterView(false, true);
}

void AppViewController::viewDidAppear(bool animated) {
    BaseViewController::viewDidAppear(animated);
    PageView::begin(kPageViewName, *this);
}

void AppViewController::viewDidDisappear(bool animated) {
    BaseViewController::viewDidDisappear(animated);
    PageView::end(kPageViewName, *this);
}

}  // namespace marlevo
