#pragma once

#include "src/UI/Base/BaseViewController.h"

namespace marlevo {

// An empty screen with a back button. No screen of the app opens it. It hides the
// tab bar, animated, whenever it is about to appear, and its back button pops it, animated.
class PromotionViewController : public BaseViewController {
public:
    void backBtnAction(platform::Button& sender) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
};

}  // namespace marlevo
