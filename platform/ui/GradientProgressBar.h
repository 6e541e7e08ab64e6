#pragma once

#include <string>
#include <vector>

#include "platform/ui/Color.h"
#include "platform/ui/View.h"

namespace platform {

// A progress bar whose done part is a gradient of the given colours (one colour fills it plainly),
// from the left (or, vertical, from the bottom). An outside border draws a thin frame around the
// whole bar; the empty part is a light track drawn at the empty-part alpha.
//
// A new progress is kept between 0 and 1 (anything that is not a number reads 0) and takes effect
// at once; the drawn bar moves to it over the animation duration on the environment's clock. It
// takes no touches.
class GradientProgressBar : public View {
public:
    static constexpr double kDefaultAnimationDuration = 0.3;

    GradientProgressBar(Rect frame, std::vector<Color> colors, bool outsideBorder, bool vertical);

    const std::vector<Color>& colors() const { return colors_; }
    bool hasOutsideBorder() const { return outsideBorder_; }
    bool isVertical() const { return vertical_; }

    double emptyAlpha() const { return emptyAlpha_; }
    void setEmptyAlpha(double alpha);
    double progressAnimationDuration() const { return animationDuration_; }
    void setProgressAnimationDuration(double seconds);

    double progress() const { return progress_; }
    void setProgress(double progress);
    // The progress as drawn now: on its way from the last value to the new one while the
    // animation runs.
    double displayedProgress() const;

    void draw(Painter& painter) const override;
    // "[#####-----] 50%" on the console.
    void describeOnScreen(ScreenDescription& screen) const override;
    void describeInRow(std::vector<std::string>& texts) const override;
    std::string consoleText() const;

protected:
    std::string descriptionDetails() const override;

private:
    static double now();
    Color colorAt(double fraction) const;

    std::vector<Color> colors_;
    bool outsideBorder_;
    bool vertical_;
    double emptyAlpha_ = 1;
    double animationDuration_ = kDefaultAnimationDuration;
    double progress_ = 0;
    double fromProgress_ = 0;
    double animationStart_ = 0;
};

}  // namespace platform
