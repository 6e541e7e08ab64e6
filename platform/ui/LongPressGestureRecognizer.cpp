/*
 * Turns one finger's touches into a long-press gesture through two pieces of state: holding_, true
 * while the finger is down and the timer has not yet fired, and the recogniser's GestureState once
 * it has. touchesBegan arms a one-shot main-loop timer; moving too far, lifting or a cancel before
 * it fires all go through fail, which clears holding_ and cancels the timer. When the timer fires,
 * pressHeld moves to Began, after which moves report Changed and the lift reports Ended or
 * Cancelled.
 */
#include "platform/ui/LongPressGestureRecognizer.h"

#include <cmath>

#include "platform/foundation/AppEnvironment.h"
#include "platform/foundation/BindWeak.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"

namespace platform {

namespace {

double nonNegative(double value) {
    // NaN needs its own test, since NaN < 0 is false.
    return std::isnan(value) || value < 0 ? 0 : value;
}

}  // namespace

void LongPressGestureRecognizer::setMinimumPressDuration(double seconds) {
    minimumPressDuration_ = nonNegative(seconds);
}

void LongPressGestureRecognizer::setAllowableMovement(double points) {
    allowableMovement_ = nonNegative(points);
}

void LongPressGestureRecognizer::touchesBegan(Point locationInWindow) {
    if (!isEnabled()) {
        return;
    }
    // Any press still being timed is dropped before the new one starts, so an earlier timer cannot
    // fire for this press.
    holdTimer_.cancel();
    holding_ = false;
    reset();
    down_ = locationInWindow;
    setLocationInWindow(locationInWindow);
    if (!AppEnvironment::exists()) {
        Log::warning("LongPressGestureRecognizer: no main run loop to time the press on");
        // The press fails at once, because nothing could end the hold.
        fail();
        return;
    }
    holding_ = true;
    holdTimer_ = AppEnvironment::current().mainLoop().after(
        minimumPressDuration_, bindWeak(this, [](LongPressGestureRecognizer& self) { self.pressHeld(); }));
}

void LongPressGestureRecognizer::touchesMoved(Point locationInWindow) {
    if (holding_) {
        setLocationInWindow(locationInWindow);
        // Straight-line distance from where the finger went down: with the default 10, a move to
        // (6, 8) away is exactly 10 and keeps holding, while (7, 8) is about 10.6 and fails.
        if (std::hypot(locationInWindow.x - down_.x, locationInWindow.y - down_.y) > allowableMovement_) {
            fail();
        }
    } else if (underWay()) {
        setLocationInWindow(locationInWindow);
        // Once recognised, every move reports Changed whatever its distance.
        setState(GestureState::Changed);
    }
}

void LongPressGestureRecognizer::touchesEnded(Point locationInWindow) {
    if (holding_) {
        setLocationInWindow(locationInWindow);
        // Lifting before the duration has passed fails the press.
        fail();
    } else if (underWay()) {
        setLocationInWindow(locationInWindow);
        setState(GestureState::Ended);
    }
}

void LongPressGestureRecognizer::touchesCancelled() {
    if (holding_) {
        fail();
    } else if (underWay()) {
        setState(GestureState::Cancelled);
    }
}

void LongPressGestureRecognizer::pressHeld() {
    // The timer may still fire after the press has already ended or failed; then it does nothing.
    if (!holding_) {
        return;
    }
    holding_ = false;
    // Taken off its view or disabled while the finger was down: nothing to recognise.
    if (view() == nullptr || !isEnabled()) {
        setState(GestureState::Failed);
        return;
    }
    // If shouldBegin refuses, the state is left as it is and the targets are not called.
    if (shouldBegin()) {
        setState(GestureState::Began);
    }
}

void LongPressGestureRecognizer::fail() {
    holding_ = false;
    holdTimer_.cancel();
    setState(GestureState::Failed);
}

bool LongPressGestureRecognizer::underWay() const {
    return state() == GestureState::Began || state() == GestureState::Changed;
}

}  // namespace platform
