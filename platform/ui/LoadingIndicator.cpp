#include "platform/ui/LoadingIndicator.h"

#include <memory>

#include "platform/foundation/AppEnvironment.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/ScreenDescription.h"

namespace platform {

LoadingIndicator::LoadingIndicator(Rect frame) : View(frame) {
    setUserInteractionEnabled(false);
}

LoadingIndicator::~LoadingIndicator() {
    timer_.cancel();
}

void LoadingIndicator::startAnimating() {
    if (animating_) {
        return;
    }
    animating_ = true;
    if (!AppEnvironment::exists()) {
        return;
    }
    std::weak_ptr<View> weak = weak_from_this();
    timer_ = AppEnvironment::current().mainLoop().every(kStepInterval, [this, weak] {
        if (weak.lock()) {
            phase_ = (phase_ + 1) % kDotCount;
        }
    });
}

void LoadingIndicator::stopAnimating() {
    animating_ = false;
    timer_.cancel();
}

void LoadingIndicator::hide() {
    stopAnimating();
    removeFromSuperview();
}

std::string LoadingIndicator::descriptionDetails() const {
    return "color=" + color_.description() + (animating_ ? " animating" : " stopped");
}

void LoadingIndicator::describeOnScreen(ScreenDescription& screen) const {
    if (!isAnimating()) {
        View::describeOnScreen(screen);
    } else if (screen.shows(*this)) {
        screen.line("(loading)");
    }
}

}  // namespace platform
