#include "src/UI/News/NewsViewController.h"

#include "src/App/Base/PageView.h"
#include "src/App/Base/TabBarHost.h"

namespace marlevo {

void NewsViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    setTitle(kTitle);
}

void NewsViewController::viewDidAppear(bool animated) {
    BaseViewController::viewDidAppear(animated);
    TabBarHost::hideFilterView(false, true);
    PageView::begin(kPageViewName, *this);
}

void NewsViewController::viewDidDisappear(bool animated) {
    BaseViewController::viewDidDisappear(animated);
    PageView::end(kPageViewName, *this);
}

}  // namespace marlevo
