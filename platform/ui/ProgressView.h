#pragma once

#include <string>
#include <vector>

#include "platform/ui/Color.h"
#include "platform/ui/View.h"

namespace platform {

// A plain progress bar: a track and the part done, from the left. It takes no touches. The
// progress is kept between 0 and 1 (anything that is not a number reads 0). A scale stretches the
// drawn bar about its centre, as a transform would, without changing the frame.
class ProgressView : public View {
public:
    static constexpr double kDefaultHeight = 2;

    explicit ProgressView(Rect frame = {});

    double progress() const { return progress_; }
    void setProgress(double progress, bool animated = false);
    const Color& progressTintColor() const { return progressTint_; }
    void setProgressTintColor(Color color) { progressTint_ = color; }
    const Color& trackTintColor() const { return trackTint_; }
    void setTrackTintColor(Color color) { trackTint_ = color; }
    double scaleX() const { return scaleX_; }
    double scaleY() const { return scaleY_; }
    void setScale(double x, double y);

    void draw(Painter& painter) const override;
    // "[#####-----] 50%" on the console.
    void describeOnScreen(ScreenDescription& screen) const override;
    void describeInRow(std::vector<std::string>& texts) const override;
    std::string consoleText() const;

protected:
    std::string descriptionDetails() const override;

private:
    double progress_ = 0;
    Color progressTint_;
    Color trackTint_;
    double scaleX_ = 1;
    double scaleY_ = 1;
};

}  // namespace platform
