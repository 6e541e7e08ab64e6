/*
 * Gives the app's screens a shared base: the light status bar, the page background colour set once
 * the view loads, and a left bar item with a back arrow whose taps call backBtnAction, which does
 * nothing in this class.
 */
#include "src/App/Base/BaseViewController.h"

#include <memory>

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "src/App/Base/ColorHex.h"

namespace marlevo {

namespace {

// The back button is square, 44 points a side, while the arrow inside it is sized to its own
// image.
constexpr double kBackButtonSide = 44;
// The arrow sits left of the button's centre, so that it lines up with the screen edge.
constexpr double kBackArrowShift = 15;

}  // namespace

platform::StatusBarStyle BaseViewController::preferredStatusBarStyle() const {
    return platform::StatusBarStyle::LightContent;
}

void BaseViewController::viewDidLoad() {
    platform::ViewController::viewDidLoad();
    view()->setBackgroundColor(colorWithHexString(kPageBackgroundColour));
}

void BaseViewController::addBackNavItem() {
    auto button =
        platform::View::make<platform::Button>(platform::Rect(0, 0, kBackButtonSide, kBackButtonSide));
    auto arrow = platform::View::make<platform::ImageView>(platform::Picture::named(kBackImageName));
    arrow->sizeToFit();
    const platform::Rect bounds = button->bounds();
    // On the 44-point button the centre is at 22, so the arrow's centre sits at x 7, at
    // mid-height.
    arrow->setCenter(platform::Point(bounds.midX() - kBackArrowShift, bounds.midY()));
    button->addSubview(arrow);

    // Only a weak pointer is captured, so the button does not keep the controller alive, and a tap
    // after the controller is gone does nothing.
    std::weak_ptr<ViewController> weakSelf = weak_from_this();
    button->addTarget(
        this,
        [weakSelf](platform::Control& sender) {
            if (auto self = std::static_pointer_cast<BaseViewController>(weakSelf.lock())) {
                self->backBtnAction(static_cast<platform::Button&>(sender));
            }
        },
        platform::ControlEventTouchUpInside);

    platform::BarButtonItem item;
    item.customView = button;
    // The item's action replays the button's touch-up-inside actions, so triggering the item and
    // tapping the button both reach backBtnAction; the button is held weakly.
    item.action = [weak = std::weak_ptr<platform::Button>(button)] {
        if (auto tapped = weak.lock()) {
            tapped->sendActions(platform::ControlEventTouchUpInside);
        }
    };
    navigationItem().setLeftBarButtonItem(item);
}

void BaseViewController::backBtnAction(platform::Button& /*sender*/) {}

}  // namespace marlevo
