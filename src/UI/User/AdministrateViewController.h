#pragma once

#include "src/App/Base/BaseViewController.h"

namespace marlevo {

// The root screen of the fourth tab (我的). It shows the tab bar each time it is about to come on screen, and
// reports its page view.
class AdministrateViewController : public BaseViewController {
public:
    static constexpr char kPageViewName[] = "我的";
    static constexpr char kTitle[] = "我的";

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
};

}  // namespace marlevo
