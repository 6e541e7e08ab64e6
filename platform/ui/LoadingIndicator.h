#pragma once

#include <string>

#include "platform/foundation/ScopedTimer.h"
#include "platform/ui/View.h"

namespace platform {

// A small loading indicator: a row of dots in one colour, one of them lit in turn while it
// animates. It steps on the main run loop's clock every kStepInterval seconds; the phase says
// which dot is lit. It takes no touches.
class LoadingIndicator : public View {
public:
    static constexpr int kDotCount = 3;
    static constexpr double kStepInterval = 0.2;

    explicit LoadingIndicator(Rect frame = {});

    const Color& color() const { return color_; }
    void setColor(Color color) { color_ = color; }

    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return animating_; }
    // Which dot is lit, 0 to kDotCount - 1.
    int phase() const { return phase_; }

    // Stops and leaves the superview.
    void hide();

    // The row of dots, centred, the lit one in full colour and the others faint.
    void draw(Painter& painter) const override;

    // "(loading)" while it spins.
    void describeOnScreen(ScreenDescription& screen) const override;

protected:
    std::string descriptionDetails() const override;

private:
    Color color_ = Color::gray();
    bool animating_ = false;
    int phase_ = 0;
    ScopedTimer timer_;
};

}  // namespace platform
