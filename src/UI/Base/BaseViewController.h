#pragma once

#include "platform/ui/ViewController.h"

namespace platform {
class Button;
}

namespace marlevo {

// The base of nearly every screen: the page background, the light status bar and the custom back
// button. A screen that installs the back button overrides backBtnAction (pop its navigation
// controller, or dismiss itself when presented); the base's does nothing.
class BaseViewController : public platform::ViewController {
public:
    static constexpr char kPageBackgroundColour[] = "f3f3f3";
    static constexpr char kBackImageName[] = "top-back";

    platform::StatusBarStyle preferredStatusBarStyle() const override;

    // Installs a 44 x 44 button with the "top-back" arrow as the left item of the navigation item.
    void addBackNavItem();
    virtual void backBtnAction(platform::Button& sender);

protected:
    void viewDidLoad() override;
};

}  // namespace marlevo
