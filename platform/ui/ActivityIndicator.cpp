#include "platform/ui/ActivityIndicator.h"

#include "platform/ui/ScreenDescription.h"

namespace platform {

ActivityIndicator::ActivityIndicator(ActivityIndicatorStyle style)
    : View(Rect(0, 0, sideFor(style), sideFor(style))), style_(style) {
    setUserInteractionEnabled(false);
    setHidden(true);
}

double ActivityIndicator::sideFor(ActivityIndicatorStyle style) {
    return style == ActivityIndicatorStyle::WhiteLarge ? 37 : 20;
}

void ActivityIndicator::setStyle(ActivityIndicatorStyle style) {
    style_ = style;
    const double side = sideFor(style);
    setBounds(Rect(0, 0, side, side));
}

void ActivityIndicator::startAnimating() {
    animating_ = true;
    setHidden(false);
}

void ActivityIndicator::stopAnimating() {
    animating_ = false;
    if (hidesWhenStopped_) {
        setHidden(true);
    }
}

void ActivityIndicator::setHidesWhenStopped(bool hides) {
    hidesWhenStopped_ = hides;
    if (!animating_) {
        setHidden(hides);
    }
}

Size ActivityIndicator::sizeThatFits(Size) const {
    const double side = sideFor(style_);
    return Size{side, side};
}

std::string ActivityIndicator::descriptionDetails() const {
    return animating_ ? "animating" : "stopped";
}

void ActivityIndicator::describeOnScreen(ScreenDescription& screen) const {
    if (!isAnimating()) {
        View::describeOnScreen(screen);
    } else if (screen.shows(*this)) {
        screen.line("(loading)");
    }
}

}  // namespace platform
