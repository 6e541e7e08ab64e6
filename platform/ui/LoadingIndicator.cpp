#include "platform/ui/LoadingIndicator.h"

#include <memory>

#include "platform/foundation/AppEnvironment.h"
#include "platform/foundation/BindWeak.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/ScreenDescription.h"

namespace platform {

LoadingIndicator::LoadingIndicator(Rect frame) : View(frame) {
    setUserInteractionEnabled(false);
}

void LoadingIndicator::startAnimating() {
    if (animating_) {
        return;
    }
    animating_ = true;
    if (!AppEnvironment::exists()) {
        return;
    }
    timer_ = AppEnvironment::current().mainLoop().every(
        kStepInterval,
        bindWeak(this, [](LoadingIndicator& self) { self.phase_ = (self.phase_ + 1) % kDotCount; }));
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
