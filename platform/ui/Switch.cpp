#include "platform/ui/Switch.h"

#include "platform/ui/ScreenDescription.h"

namespace platform {

// The platform draws a switch at its own size, whatever frame it is given.
Switch::Switch(Rect frame) : Control(Rect(frame.origin, kSize)) {}

bool Switch::tap() {
    if (!canBeTouched()) {
        return false;
    }
    on_ = !on_;
    sendActions(ControlEventValueChanged);
    return true;
}

Size Switch::sizeThatFits(Size) const {
    return kSize;
}

std::string Switch::descriptionDetails() const {
    return on_ ? "on" : "off";
}

void Switch::describeOnScreen(ScreenDescription& screen) const {
    if (screen.shows(*this)) {
        screen.line(
            "(" + ScreenDescription::withTag(std::string("switch ") + (isOn() ? "on" : "off"), *this) + ")");
    }
}

}  // namespace platform
