/*
 * Animates a row of dots by stepping a phase on a repeating main-loop timer. startAnimating sets
 * the animating flag and starts the timer, which advances phase_ by one each step; stopAnimating
 * clears the flag and cancels the timer. draw reads phase_ to pick the lit dot, and the
 * description methods report whether it is animating.
 */
#include "platform/ui/LoadingIndicator.h"

#include <algorithm>
#include <memory>

#include "platform/foundation/AppEnvironment.h"
#include "platform/foundation/BindWeak.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Painter.h"
#include "platform/ui/ScreenDescription.h"

namespace platform {

LoadingIndicator::LoadingIndicator(Rect frame) : View(frame) {
    setUserInteractionEnabled(false);
}

void LoadingIndicator::startAnimating() {
    // A second start keeps the one timer already running.
    if (animating_) {
        return;
    }
    animating_ = true;
    // Without an app environment the indicator counts as animating but no timer runs, so the phase
    // stays where it is.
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
    // Stopping first leaves no timer stepping a view that has left its superview.
    stopAnimating();
    removeFromSuperview();
}

namespace {

// The share of the colour's alpha an unlit dot is drawn at.
constexpr double kUnlitDotAlpha = 0.35;

}  // namespace

void LoadingIndicator::draw(Painter& painter) const {
    const Size size = bounds().size;
    // The width is split into kDotCount equal cells, and each dot is half the smaller of the
    // height and a cell. A 60 by 10 indicator has cells 20 wide, dots 5 across, and dot 1 centred
    // at x 30.
    const double cell = size.width / kDotCount;
    const double diameter = std::min(size.height, cell) / 2;
    // The negated test also returns on NaN as well as on zero or negative sizes.
    if (!(diameter > 0)) {
        return;
    }
    for (int dot = 0; dot < kDotCount; ++dot) {
        const double centreX = cell * (dot + 0.5);
        // The faint alpha is a share of the colour's own alpha: a colour at alpha 0.8 draws unlit
        // dots at 0.28.
        const double alpha = dot == phase_ ? 1 : kUnlitDotAlpha;
        painter.fillRoundedRect(
            Rect(centreX - diameter / 2, (size.height - diameter) / 2, diameter, diameter), diameter / 2,
            color_.withAlpha(color_.a() * alpha));
    }
}

std::string LoadingIndicator::descriptionDetails() const {
    return "color=" + color_.description() + (animating_ ? " animating" : " stopped");
}

void LoadingIndicator::describeOnScreen(ScreenDescription& screen) const {
    // A stopped indicator is described like any plain view.
    if (!isAnimating()) {
        View::describeOnScreen(screen);
    } else if (screen.shows(*this)) {
        screen.line("(loading)");
    }
}

}  // namespace platform
