#pragma once

#include <string>

#include "platform/ui/View.h"

namespace platform {

enum class ActivityIndicatorStyle { WhiteLarge, White, Gray };

// A spinner. Hidden while stopped when hidesWhenStopped is on (the default).
class ActivityIndicator : public View {
public:
    explicit ActivityIndicator(ActivityIndicatorStyle style = ActivityIndicatorStyle::White);

    ActivityIndicatorStyle style() const { return style_; }
    // Also resizes the indicator to the style's size, keeping its centre.
    void setStyle(ActivityIndicatorStyle style);
    // The side of the square the style draws in: 37 for the large style, 20 otherwise.
    static double sideFor(ActivityIndicatorStyle style);

    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return animating_; }
    bool hidesWhenStopped() const { return hidesWhenStopped_; }
    void setHidesWhenStopped(bool hides);

    Size sizeThatFits(Size size) const override;

    // A still frame of the spin while it spins: twelve spokes around an empty centre, the top one
    // in full colour and the others fading counter-clockwise behind it (white for the white
    // styles, grey for the grey one).
    void draw(Painter& painter) const override;

    // "(loading)" while it spins.
    void describeOnScreen(ScreenDescription& screen) const override;

protected:
    std::string descriptionDetails() const override;

private:
    ActivityIndicatorStyle style_;
    bool animating_ = false;
    bool hidesWhenStopped_ = true;
};

}  // namespace platform
