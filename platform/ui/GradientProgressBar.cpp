/*
 * Draws and describes a progress bar whose filled part is a colour gradient. setProgress records
 * the value currently drawn and the clock time; displayedProgress then interpolates linearly from
 * that value to the new target over the animation duration. draw reads displayedProgress and
 * paints the track, then the filled part as strips coloured by colorAt, then the optional border.
 * The console text and description use the target progress rather than the animated one. Time
 * comes from the app environment's clock and reads as 0 when there is no environment.
 */
#include "platform/ui/GradientProgressBar.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/AppEnvironment.h"
#include "platform/foundation/Clock.h"
#include "platform/ui/Painter.h"
#include "platform/ui/ScreenDescription.h"

namespace platform {

namespace {

// Cells of the console bar, filled by rounding: 0.46 gives 5 '#' and 5 '-'.
constexpr int kGradientConsoleCells = 10;
// Strips a gradient is drawn in.
constexpr int kGradientSteps = 24;
constexpr double kGradientBorderWidth = 1;
const Color kGradientTrack = Color::fromBytes(0xe6, 0xe6, 0xe6);

// NaN maps to 0; infinities clamp to the nearest end.
double clampedUnit(double value) {
    return std::isnan(value) ? 0 : std::clamp(value, 0.0, 1.0);
}

}  // namespace

GradientProgressBar::GradientProgressBar(Rect frame, std::vector<Color> colors, bool outsideBorder,
                                         bool vertical)
    : View(frame), colors_(std::move(colors)), outsideBorder_(outsideBorder), vertical_(vertical) {
    // The bar takes no touches. An empty colour list becomes one gray, so colorAt and draw always
    // have a colour to use.
    setUserInteractionEnabled(false);
    if (colors_.empty()) {
        colors_.push_back(Color::gray());
    }
}

double GradientProgressBar::now() {
    return AppEnvironment::exists() ? AppEnvironment::current().clock().now() : 0;
}

void GradientProgressBar::setEmptyAlpha(double alpha) {
    emptyAlpha_ = clampedUnit(alpha);
}

void GradientProgressBar::setProgressAnimationDuration(double seconds) {
    // A NaN, infinite, zero or negative duration turns animation off, so displayedProgress jumps
    // straight to the target.
    animationDuration_ = std::isfinite(seconds) && seconds > 0 ? seconds : 0;
}

void GradientProgressBar::setProgress(double progress) {
    // Starting from the displayed value rather than the old target lets a change made
    // mid-animation continue from where the bar is drawn.
    fromProgress_ = displayedProgress();
    animationStart_ = now();
    progress_ = clampedUnit(progress);
}

double GradientProgressBar::displayedProgress() const {
    if (animationDuration_ <= 0) {
        return progress_;
    }
    const double done = (now() - animationStart_) / animationDuration_;
    // The negated test also catches NaN. Below, max(0, done) holds the start value if the clock
    // reads earlier than animationStart_.
    if (!(done < 1)) {
        return progress_;
    }
    return fromProgress_ + (progress_ - fromProgress_) * std::max(0.0, done);
}

Color GradientProgressBar::colorAt(double fraction) const {
    if (colors_.size() == 1) {
        return colors_.front();
    }
    // With three colours and fraction 0.75: place is 1.5, low is 1, high is 2, t is 0.5, giving
    // halfway between the second and third colours. Fraction 1 gives place 2, and high is clamped
    // to 2.
    const double place = clampedUnit(fraction) * static_cast<double>(colors_.size() - 1);
    const auto low = static_cast<std::size_t>(std::floor(place));
    const std::size_t high = std::min(low + 1, colors_.size() - 1);
    const double t = place - static_cast<double>(low);
    const Color& a = colors_[low];
    const Color& b = colors_[high];
    return Color(a.r() + (b.r() - a.r()) * t, a.g() + (b.g() - a.g()) * t, a.b() + (b.b() - a.b()) * t,
                 a.a() + (b.a() - a.a()) * t);
}

void GradientProgressBar::draw(Painter& painter) const {
    const Size size = bounds().size;
    painter.fillRoundedRect(Rect(Point{}, size), 0, kGradientTrack.withAlpha(emptyAlpha_));
    const double shown = displayedProgress();
    if (shown > 0) {
        const double length = (vertical_ ? size.height : size.width) * shown;
        // The gradient spans only the filled length. Strip i of 24 takes the colour at its centre,
        // (i + 0.5) / 24, so the first strip uses about 0.02 of the way and the last about 0.98.
        const int steps = colors_.size() == 1 ? 1 : kGradientSteps;
        for (int i = 0; i < steps; ++i) {
            const double from = length * i / steps;
            const double to = length * (i + 1) / steps;
            const Color color = colorAt((i + 0.5) / steps);
            // Vertical strips stack upward from the bottom edge, so a strip's top is height minus
            // its far end.
            const Rect strip = vertical_ ? Rect(0, size.height - to, size.width, to - from)
                                         : Rect(from, 0, to - from, size.height);
            painter.fillRoundedRect(strip, 0, color);
        }
    }
    if (outsideBorder_) {
        painter.strokeRoundedRect(Rect(Point{}, size), 0, kGradientBorderWidth, colors_.front());
    }
}

std::string GradientProgressBar::consoleText() const {
    // Cells round but the percentage floors: 0.996 shows ten '#' and 99%.
    const int done = static_cast<int>(std::lround(progress_ * kGradientConsoleCells));
    const int percent = static_cast<int>(std::floor(progress_ * 100));
    return "[" + std::string(static_cast<std::size_t>(done), '#') +
           std::string(static_cast<std::size_t>(kGradientConsoleCells - done), '-') + "] " +
           std::to_string(percent) + "%";
}

void GradientProgressBar::describeOnScreen(ScreenDescription& screen) const {
    if (screen.shows(*this)) {
        screen.line(consoleText());
    }
}

void GradientProgressBar::describeInRow(std::vector<std::string>& texts) const {
    texts.push_back(consoleText());
}

std::string GradientProgressBar::descriptionDetails() const {
    return "progress " + std::to_string(progress_);
}

}  // namespace platform
