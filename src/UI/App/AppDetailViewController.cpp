#include "src/UI/App/AppDetailViewController.h"

namespace marlevo {

void AppDetailViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    setTitle(kTitle);
    addBackNavItem();
}

}  // namespace marlevo
