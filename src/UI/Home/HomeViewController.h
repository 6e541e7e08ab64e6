#pragma once

#include "src/App/Base/BaseViewController.h"

namespace marlevo {

// The root screen of the first tab (首页). It shows the tab bar each time it comes on screen,
// reports its page view, and presents the pushed message the app was launched with, once.
class HomeViewController : public BaseViewController {
public:
    static constexpr char kPageViewName[] = "首页";
    static constexpr char kTitle[] = "首页";

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    // Presents the launch message, when there is one, as a modal message screen.
    void presentLaunchMessage();
};

}  // namespace marlevo
