/*
 * Turns touch reports in window coordinates into a continuous drag. touchesBegan clears the old
 * state, records where the finger went down and asks shouldBegin. The other touch calls act only
 * while the state is Began or Changed. The translation is worked out from start_, current_ and
 * offset_, and setTranslation rewrites only offset_.
 */
#include "platform/ui/PanGestureRecognizer.h"

namespace platform {

// For example, start (10,10), current (40,25) and offset (0,0) give (30,15); the view argument is
// not used.
Point PanGestureRecognizer::translationInView(const View*) const {
    return Point{current_.x - start_.x - offset_.x, current_.y - start_.y - offset_.y};
}

// Solves for offset_ so that the translation reads as given right now: setting (0,0) at current
// (40,25) and start (10,10) makes offset (30,15), and a later move to (45,25) then reads (5,0).
void PanGestureRecognizer::setTranslation(Point translation, const View*) {
    offset_ = Point{current_.x - start_.x - translation.x, current_.y - start_.y - translation.y};
}

Point PanGestureRecognizer::velocityInView(const View*) const {
    return velocity_;
}

bool PanGestureRecognizer::underWay() const {
    return state() == GestureState::Began || state() == GestureState::Changed;
}

void PanGestureRecognizer::moveTo(Point locationInWindow, Point velocity) {
    current_ = locationInWindow;
    velocity_ = velocity;
    setLocationInWindow(locationInWindow);
}

bool PanGestureRecognizer::touchesBegan(Point touchDownInWindow, Point locationInWindow, Point velocity) {
    if (!isEnabled()) {
        return false;
    }
    // Resetting first and clearing offset_ keeps a previous drag's setTranslation from carrying
    // over.
    reset();
    start_ = touchDownInWindow;
    offset_ = Point{};
    moveTo(locationInWindow, velocity);
    // The location is recorded before shouldBegin so the delegate sees it; on refusal the state is
    // left as reset made it.
    if (!shouldBegin()) {
        return false;
    }
    setState(GestureState::Began);
    return true;
}

void PanGestureRecognizer::touchesMoved(Point locationInWindow, Point velocity) {
    if (underWay()) {
        moveTo(locationInWindow, velocity);
        setState(GestureState::Changed);
    }
}

void PanGestureRecognizer::touchesEnded(Point locationInWindow, Point velocity) {
    if (underWay()) {
        moveTo(locationInWindow, velocity);
        setState(GestureState::Ended);
    }
}

void PanGestureRecognizer::touchesCancelled() {
    if (underWay()) {
        setState(GestureState::Cancelled);
    }
}

}  // namespace platform
