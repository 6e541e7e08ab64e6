/*
 * Implements the progress bar. The constructor gives a default height and turns off touches, and
 * the setters clamp the progress and reject bad scales. Drawing and both console texts read that
 * same clamped progress, with the track scaled about the bounds' centre and the done part filling
 * it from the left.
 */
#include "platform/ui/ProgressView.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/Painter.h"
#include "platform/ui/ScreenDescription.h"

namespace platform {

namespace {

constexpr int kConsoleCells = 10;

// The platform's default look: a blue bar on a light grey track.
Color defaultProgressTint() {
    return Color::fromBytes(0x00, 0x7a, 0xff);
}

Color defaultTrackTint() {
    return Color::fromBytes(0xb8, 0xb8, 0xb8);
}

}  // namespace

// A frame of zero or negative height gets kDefaultHeight; the width is kept as given.
ProgressView::ProgressView(Rect frame)
    : View(Rect(frame.origin, Size{frame.width(), frame.height() > 0 ? frame.height() : kDefaultHeight})),
      progressTint_(defaultProgressTint()),
      trackTint_(defaultTrackTint()) {
    setUserInteractionEnabled(false);
}

void ProgressView::setProgress(double progress, bool) {
    // NaN would pass through std::clamp unchanged, so it is mapped to 0 first; infinities clamp to
    // 0 or 1.
    progress_ = std::isnan(progress) ? 0 : std::clamp(progress, 0.0, 1.0);
}

void ProgressView::setScale(double x, double y) {
    // Written with negations so that NaN, which fails every comparison, is rejected too; a
    // rejected call keeps the old scale on both axes.
    if (!(x > 0) || !(y > 0) || !std::isfinite(x) || !std::isfinite(y)) {
        return;
    }
    scaleX_ = x;
    scaleY_ = y;
}

void ProgressView::draw(Painter& painter) const {
    const Size size = bounds().size;
    const double width = size.width * scaleX_;
    const double height = size.height * scaleY_;
    const Rect track((size.width - width) / 2, (size.height - height) / 2, width, height);
    painter.fillRoundedRect(track, 0, trackTint_);
    if (progress_ > 0) {
        painter.fillRoundedRect(Rect(track.x(), track.y(), width * progress_, height), 0, progressTint_);
    }
}

std::string ProgressView::consoleText() const {
    // Cells are rounded and the percent is floored: at 0.25, 2.5 cells round up to 3
    // ("###-------") while the text reads 25%.
    const int done = static_cast<int>(std::lround(progress_ * kConsoleCells));
    const int percent = static_cast<int>(std::floor(progress_ * 100));
    return "[" + std::string(static_cast<std::size_t>(done), '#') +
           std::string(static_cast<std::size_t>(kConsoleCells - done), '-') + "] " + std::to_string(percent) +
           "%";
}

void ProgressView::describeOnScreen(ScreenDescription& screen) const {
    if (screen.shows(*this)) {
        screen.line(consoleText());
    }
}

void ProgressView::describeInRow(std::vector<std::string>& texts) const {
    texts.push_back(consoleText());
}

std::string ProgressView::descriptionDetails() const {
    return "progress " + std::to_string(progress_);
}

}  // namespace platform
