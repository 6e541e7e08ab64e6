#pragma once

#include "src/App/Base/BaseViewController.h"

namespace marlevo {

// The root screen of the third tab (应用). It shows its navigation bar and the tab bar each time it is about
// to come on screen, and reports its page view.
class AppViewController : public BaseViewController {
public:
    static constexpr char kPageViewName[] = "应用";
    static constexpr char kTitle[] = "应用";

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
};

}  // namespace marlevo
