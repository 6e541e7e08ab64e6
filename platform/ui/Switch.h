#pragma once

#include <string>

#include "platform/ui/Control.h"

namespace platform {

// An on/off switch. A tap flips it and sends value-changed; setOn sends nothing.
class Switch : public Control {
public:
    static constexpr Size kSize{51, 31};

    explicit Switch(Rect frame = {});

    bool isOn() const { return on_; }
    void setOn(bool on) { on_ = on; }

    bool tap() override;
    Size sizeThatFits(Size size) const override;

    void describeOnScreen(ScreenDescription& screen) const override;

protected:
    std::string descriptionDetails() const override;

private:
    bool on_ = false;
};

}  // namespace platform
