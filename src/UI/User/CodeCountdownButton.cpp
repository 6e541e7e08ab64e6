/*
 * Drives the code button's look from a once-a-second timer on the main loop. Each tick lowers the
 * count and shows the seconds left as the disabled title, with the button grey and disabled. At
 * zero the tick stops the timer and offers a new code in blue. The count is not reset at the end,
 * so restart must be called before the next start; otherwise the first tick takes the count below
 * zero and the countdown ends at once.
 */
#include "src/UI/User/CodeCountdownButton.h"

#include <cstdio>
#include <string>
#include <utility>

#include "platform/foundation/AppEnvironment.h"
#include "platform/foundation/BindWeak.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Button.h"
#include "src/UI/User/AccountScreenStyle.h"

namespace marlevo {

namespace code_countdown {

// The title's longest, "59秒后重新获取", is 85 points wide at 12 points and leaves the 100-point
// button about 7 points at either end.
constexpr double kFontSize = 12;

}  // namespace code_countdown

CodeCountdownButton::CodeCountdownButton(platform::Rect frame)
    : button_(platform::View::make<platform::Button>(frame)) {
    button_->setTitle(std::string(kGetCodeTitle));
    button_->setTitleColor(platform::Color::white());
    button_->titleLabel().setFont(platform::Font::systemFont(code_countdown::kFontSize));
    button_->setBackgroundImage(AccountScreenStyle::stretched(kWaitingImage));
}

CodeCountdownButton::~CodeCountdownButton() = default;

void CodeCountdownButton::start(std::shared_ptr<const void> owner) {
    // A second start while counting is ignored, so repeated taps cannot stack timers.
    if (timer_.isValid()) {
        return;
    }
    // The count holds its owner until it ends, even once the owner's screen has left.
    timer_ = platform::AppEnvironment::current().mainLoop().every(
        kTick, [owner = std::move(owner), tick = platform::bindWeak(this, [](CodeCountdownButton& countdown) {
                                              countdown.tick();
                                          })] { tick(); });
    // Firing at once makes the first tick immediate: 60 becomes 59, and the title reads 59秒后重新获取
    // without a second's wait.
    timer_.fire();
}

void CodeCountdownButton::tick() {
    --remaining_;
    if (remaining_ > 0) {
        char title[64];
        std::snprintf(title, sizeof title, kCountdownFormat, static_cast<long>(remaining_));
        setOffered(false);
        button_->setTitle(std::string(title), platform::ControlStateDisabled);
    } else {
        timer_.cancel();
        setOffered(true);
        button_->setTitle(std::string(kGetCodeTitle));
    }
}

void CodeCountdownButton::setOffered(bool offered) {
    button_->setEnabled(offered);
    button_->setBackgroundImage(AccountScreenStyle::stretched(offered ? kOfferedImage : kWaitingImage));
}

}  // namespace marlevo
