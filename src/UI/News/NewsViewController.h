#pragma once

#include "src/App/Base/BaseViewController.h"

namespace marlevo {

// The root screen of the second tab (资讯). It shows the tab bar once it is on screen and reports its page
// view.
class NewsViewController : public BaseViewController {
public:
    static constexpr char kPageViewName[] = "资讯首页";
    static constexpr char kTitle[] = "资讯";

protected:
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
};

}  // namespace marlevo
