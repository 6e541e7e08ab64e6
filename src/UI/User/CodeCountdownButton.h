#pragma once

#include <cstdint>
#include <memory>

#include "platform/foundation/ScopedTimer.h"
#include "platform/ui/Geometry.h"

namespace platform {
class Button;
}

namespace marlevo {

// The code button of the code step. It offers "获取验证码" on blue; once a code was asked for it
// counts down from 60 once a second, disabled on grey ("59秒后重新获取" and so on), and offers a new
// code when the count has run out. Its owner connects the tap.
class CodeCountdownButton : public std::enable_shared_from_this<CodeCountdownButton> {
public:
    static constexpr char kGetCodeTitle[] = "获取验证码";
    static constexpr char kCountdownFormat[] = "%ld秒后重新获取";
    static constexpr char kOfferedImage[] = "blue_button.png";
    static constexpr char kWaitingImage[] = "gray_button.png";
    static constexpr std::int64_t kCountFrom = 60;
    static constexpr double kTick = 1.0;

    // The button at the frame, grey until it is offered or counts.
    explicit CodeCountdownButton(platform::Rect frame);
    ~CodeCountdownButton();

    const std::shared_ptr<platform::Button>& button() const { return button_; }
    // The seconds left to count.
    std::int64_t remaining() const { return remaining_; }
    bool isCounting() const { return timer_.isValid(); }

    // Starts the count unless it runs, the first second at once. The count holds the owner until
    // it ends.
    void start(std::shared_ptr<const void> owner);
    // The next count starts from 60 again.
    void restart() { remaining_ = kCountFrom; }
    // Offers a code (enabled, blue) or withholds it (disabled, grey).
    void setOffered(bool offered);

private:
    void tick();

    std::shared_ptr<platform::Button> button_;
    std::int64_t remaining_ = kCountFrom;
    platform::ScopedTimer timer_;
};

}  // namespace marlevo
