#include "src/UI/User/AdministrateViewController.h"

#include "src/App/Base/PageView.h"
#include "src/App/Base/TabBarHost.h"

namespace marlevo {

void AdministrateViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    setTitle(kTitle);
}

void AdministrateViewController::viewWillAppear(bool animated) {
    BaseViewController::viewWillAppear(animated);
    TabBarHost::hideFilterView(false, true);
}

void AdministrateViewController::viewDidAppear(bool animated) {
    BaseViewController::viewDidAppear(animated);
    PageView::begin(kPageViewName, *this);
}

void AdministrateViewController::viewDidDisappear(bool animated) {
    BaseViewController::viewDidDisappear(animated);
    PageView::end(kPageViewName, *this);
}

}  // namespace marlevo
