#pragma once

#include "platform/ui/GestureRecognizer.h"

namespace platform {

// Recognises a drag. Continuous: Began, Changed for each move, then Ended (or Cancelled). The
// translation is the distance moved since the gesture began, less whatever setTranslation took
// off; the velocity is in points per second. Views here are never rotated or scaled, so both read
// the same in every view's coordinates.
class PanGestureRecognizer : public GestureRecognizer {
public:
    PanGestureRecognizer() = default;
    explicit PanGestureRecognizer(Action action) { addTarget(std::move(action)); }

    Point translationInView(const View* view) const;
    // Makes the translation read as the given value from now on (targets often set it to zero).
    void setTranslation(Point translation, const View* view);
    Point velocityInView(const View* view) const;

    // The touches of a drag, in window coordinates. touchesBegan takes where the finger went down
    // and where it is when the drag is recognised; it returns whether the gesture began (false
    // when disabled, or when the delegate refuses and it fails). The others do nothing unless the
    // gesture is under way.
    bool touchesBegan(Point touchDownInWindow, Point locationInWindow, Point velocity);
    void touchesMoved(Point locationInWindow, Point velocity);
    void touchesEnded(Point locationInWindow, Point velocity);
    void touchesCancelled();

private:
    bool underWay() const;
    void moveTo(Point locationInWindow, Point velocity);

    Point start_;
    Point current_;
    Point offset_;  // taken off by setTranslation
    Point velocity_;
};

}  // namespace platform
