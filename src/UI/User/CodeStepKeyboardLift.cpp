/*
 * Decides from the display size and system version whether, and where, the code step's view moves
 * when a field starts editing, and animates each move by setting the view's top. Every move goes
 * through moveTo, which keeps the view alive inside the animation block. Nothing moves at all on a
 * 640 by 1136 pixel display.
 */
#include "src/UI/User/CodeStepKeyboardLift.h"

#include <memory>

#include "platform/foundation/AppEnvironment.h"
#include "platform/ui/Animation.h"
#include "platform/ui/View.h"
#include "src/UI/User/AccountScreenStyle.h"

namespace marlevo {

namespace code_step_lift {

// The one display on which the keyboard leaves the fields free, in pixels.
constexpr double kTallDisplayWidth = 640;
constexpr double kTallDisplayHeight = 1136;
// Where the view goes while a field is edited (Rest: back to rest; none: it stays).
constexpr double kRestOld = 0;
constexpr double kRest = 64;
constexpr double kCodeMoveOld = -34;
constexpr double kCodeMove = -20;
constexpr double kPasswordMoveOld = -34;
constexpr double kPasswordMove = -20;
constexpr double kPhonePasswordMoveOld = -64;
constexpr double kPhonePasswordMove = -34;
constexpr double kConfirmMoveOld = -34;
constexpr double kPhoneConfirmMoveOld = -132;
constexpr double kPhoneConfirmMove = -34;

// Systems before 7 lay the view below the bars.
bool oldSystem() {
    return platform::AppEnvironment::current().device().systemMajorVersion() < 7;
}

}  // namespace code_step_lift

double CodeStepKeyboardLift::restPosition() {
    return code_step_lift::oldSystem() ? code_step_lift::kRestOld : code_step_lift::kRest;
}

bool CodeStepKeyboardLift::keyboardMovesView() {
    const platform::DeviceInfo& device = platform::AppEnvironment::current().device();
    // Sizes are compared in pixels. A 320 by 568 point display at scale 2 gives 640 by 1136 and is
    // left alone, while the same points at scale 3 would move the view.
    const bool tallDisplay = device.screenWidth * device.screenScale == code_step_lift::kTallDisplayWidth &&
                             device.screenHeight * device.screenScale == code_step_lift::kTallDisplayHeight;
    return !tallDisplay;
}

void CodeStepKeyboardLift::fieldBegan(platform::View& view, Field field, bool changePhone) {
    using namespace code_step_lift;
    if (!keyboardMovesView()) {
        return;
    }
    const bool old = oldSystem();
    // Fields the flow does not move leave the view where the previous field put it. These are the
    // new number outside the phone change, and the confirmation outside it on systems from 7 on.
    // For example, on a system from 7 on the phone change's password field takes the top to -34,
    // while the other flows' password field takes it to -20.
    switch (field) {
        case Field::NewNumber:
            if (changePhone) {
                moveTo(view, restPosition());
            }
            break;
        case Field::Code:
            if (changePhone) {
                moveTo(view, old ? kCodeMoveOld : kCodeMove);
            }
            break;
        case Field::Password:
            if (changePhone) {
                moveTo(view, old ? kPhonePasswordMoveOld : kPhonePasswordMove);
            } else {
                moveTo(view, old ? kPasswordMoveOld : kPasswordMove);
            }
            break;
        case Field::Confirmation:
            if (changePhone) {
                moveTo(view, old ? kPhoneConfirmMoveOld : kPhoneConfirmMove);
            } else if (old) {
                moveTo(view, kConfirmMoveOld);
            }
            break;
    }
}

void CodeStepKeyboardLift::rest(platform::View& view) {
    if (keyboardMovesView()) {
        moveTo(view, restPosition());
    }
}

void CodeStepKeyboardLift::moveTo(platform::View& view, double y) {
    // The animation holds a shared pointer to the view, so the view must already be owned by one.
    std::shared_ptr<platform::View> moved = view.shared_from_this();
    platform::Animation::animate(kMoveDuration, [moved, y] { AccountScreenStyle::moveTop(*moved, y); });
}

}  // namespace marlevo
