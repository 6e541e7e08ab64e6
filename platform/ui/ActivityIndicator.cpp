/*
 * Draws a square spinner whose side comes from its style. startAnimating and stopAnimating set
 * animating_ and, together with hidesWhenStopped_, decide whether the view is hidden. draw paints
 * a frame of spokes only while animating, and the screen description shows "(loading)" in that
 * state. The spinner ignores touches and starts out stopped and hidden.
 */
#include "platform/ui/ActivityIndicator.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/ui/Painter.h"
#include "platform/ui/ScreenDescription.h"

namespace platform {

ActivityIndicator::ActivityIndicator(ActivityIndicatorStyle style)
    : View(Rect(0, 0, sideFor(style), sideFor(style))), style_(style) {
    // The spinner takes no touches, so taps pass to the views beneath; it starts hidden because it
    // starts stopped.
    setUserInteractionEnabled(false);
    setHidden(true);
}

double ActivityIndicator::sideFor(ActivityIndicatorStyle style) {
    return style == ActivityIndicatorStyle::WhiteLarge ? 37 : 20;
}

void ActivityIndicator::setStyle(ActivityIndicatorStyle style) {
    style_ = style;
    const double side = sideFor(style);
    // Only the size changes: WhiteLarge gives 37 by 37, and the other styles give 20 by 20.
    setBounds(Rect(0, 0, side, side));
}

void ActivityIndicator::startAnimating() {
    animating_ = true;
    // Starting always shows the spinner, whatever hidesWhenStopped says.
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
    // While spinning the view stays visible; once stopped, the flag takes effect at once.
    if (!animating_) {
        setHidden(hides);
    }
}

// The offered size is ignored; the answer is always the style's square.
Size ActivityIndicator::sizeThatFits(Size) const {
    const double side = sideFor(style_);
    return Size{side, side};
}

namespace {

constexpr int kSpokeCount = 12;
// Spoke ends as shares of the half side, and the thinnest spoke's share of the faded ones.
constexpr double kSpokeInner = 0.45;
constexpr double kSpokeOuter = 0.9;
constexpr double kSpokeWidth = 0.18;
constexpr double kFaintestSpoke = 0.25;

}  // namespace

void ActivityIndicator::draw(Painter& painter) const {
    if (!animating_) {
        return;
    }
    const Size size = bounds().size;
    const double half = std::min(size.width, size.height) / 2;
    // The negated test also stops a NaN half, as well as zero or negative sizes.
    if (!(half > 0)) {
        return;
    }
    const Point centre{size.width / 2, size.height / 2};
    const Color colour = style_ == ActivityIndicatorStyle::Gray ? Color::gray() : Color::white();
    for (int spoke = 0; spoke < kSpokeCount; ++spoke) {
        // Clockwise from the top; the spokes just behind the leading one are the strongest.
        const double angle = 2 * std::numbers::pi * spoke / kSpokeCount;
        // Spoke 0 (top) is 0 behind, spoke 11 is 1 behind and spoke 1 is 11 behind.
        const int behind = (kSpokeCount - spoke) % kSpokeCount;
        // Alpha runs from 1 down to kFaintestSpoke: behind 0 gives 1, behind 1 gives about 0.93,
        // and behind 11 gives 0.25.
        const double alpha = 1 - (1 - kFaintestSpoke) * behind / (kSpokeCount - 1);
        const double dx = std::sin(angle);
        const double dy = -std::cos(angle);
        // Each spoke runs radially from 0.45 to 0.9 of the half side; with side 20 that is 4.5 to
        // 9 points from the centre, at 1.8 points wide.
        painter.strokePolyline(
            {Point{centre.x + dx * half * kSpokeInner, centre.y + dy * half * kSpokeInner},
             Point{centre.x + dx * half * kSpokeOuter, centre.y + dy * half * kSpokeOuter}},
            half * kSpokeWidth, colour.withAlpha(colour.a() * alpha));
    }
}

std::string ActivityIndicator::descriptionDetails() const {
    return animating_ ? "animating" : "stopped";
}

void ActivityIndicator::describeOnScreen(ScreenDescription& screen) const {
    // A stopped spinner is described as a plain view; a spinning one adds its line only if the
    // screen shows it.
    if (!isAnimating()) {
        View::describeOnScreen(screen);
    } else if (screen.shows(*this)) {
        screen.line("(loading)");
    }
}

}  // namespace platform
