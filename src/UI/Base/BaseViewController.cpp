/*
 * Supplies the shared screen base: the light status bar, a page background set once the view
 * loads, and a back button built in code. The button's touch-up is bound weakly to the controller
 * and routed to the virtual backBtnAction. The bar item's own action re-sends that touch-up, so
 * both paths reach the same handler.
 */
#include "src/UI/Base/BaseViewController.h"

#include <memory>

#include "platform/foundation/BindWeak.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "src/UI/Base/ColorHex.h"

namespace marlevo {

namespace {

constexpr double kBackButtonSide = 44;
// The arrow sits left of the button's centre, so that it lines up with the screen edge.
constexpr double kBackArrowShift = 15;

}  // namespace

platform::StatusBarStyle BaseViewController::preferredStatusBarStyle() const {
    return platform::StatusBarStyle::LightContent;
}

void BaseViewController::viewDidLoad() {
    platform::ViewController::viewDidLoad();
    // Runs after the base viewDidLoad, once view() exists.
    view()->setBackgroundColor(colorWithHexString(kPageBackgroundColour));
}

void BaseViewController::addBackNavItem() {
    auto button =
        platform::View::make<platform::Button>(platform::Rect(0, 0, kBackButtonSide, kBackButtonSide));
    auto arrow = platform::View::make<platform::ImageView>(platform::Picture::named(kBackImageName));
    arrow->sizeToFit();
    const platform::Rect bounds = button->bounds();
    // For example, the button's centre is (22, 22), so the arrow is centred at (7, 22).
    arrow->setCenter(platform::Point(bounds.midX() - kBackArrowShift, bounds.midY()));
    button->addSubview(arrow);

    // Bound weakly, so a tap after the controller is gone does nothing.
    button->addTarget(this,
                      platform::bindWeak(this,
                                         [](BaseViewController& self, platform::Control& sender) {
                                             self.backBtnAction(static_cast<platform::Button&>(sender));
                                         }),
                      platform::ControlEventTouchUpInside);

    platform::BarButtonItem item;
    item.customView = button;
    // Bound weakly to the button; if the button is gone, the bar item's action does nothing.
    item.action = platform::bindWeak(
        button, [](platform::Button& tapped) { tapped.sendActions(platform::ControlEventTouchUpInside); });
    navigationItem().setLeftBarButtonItem(item);
}

void BaseViewController::backBtnAction(platform::Button& /*sender*/) {}

}  // namespace marlevo
