#pragma once

#include "platform/foundation/ScopedTimer.h"
#include "platform/ui/GestureRecognizer.h"

namespace platform {

// Recognises a finger held still. Continuous: Began once the finger has stayed down for the
// minimum press duration without moving further than the allowable movement from where it went
// down; then Changed for each move (any distance), Ended where it lifts, or Cancelled when its
// touches are cancelled. A finger that lifts too early, moves too far first, or whose touches are
// cancelled first, fails without calling the targets.
//
// The duration is timed on the main run loop of the app environment (the manual clock in tests;
// see GestureDriver::longPress). Without an environment a press cannot be timed and fails, with a
// log line.
class LongPressGestureRecognizer : public GestureRecognizer {
public:
    static constexpr double kDefaultMinimumPressDuration = 0.5;
    static constexpr double kDefaultAllowableMovement = 10;

    LongPressGestureRecognizer() = default;
    explicit LongPressGestureRecognizer(Action action) { addTarget(std::move(action)); }

    // In seconds. Values that are negative or not a number count as 0 (Began on the loop's next
    // turn); the value at the moment the finger goes down is the one used.
    double minimumPressDuration() const { return minimumPressDuration_; }
    void setMinimumPressDuration(double seconds);
    // In points, measured as a straight distance. Values that are negative or not a number count
    // as 0.
    double allowableMovement() const { return allowableMovement_; }
    void setAllowableMovement(double points);

    // The touches of one finger, in window coordinates. touchesBegan starts a new press (doing
    // nothing while disabled); the others do nothing unless a press is held or under way.
    void touchesBegan(Point locationInWindow);
    void touchesMoved(Point locationInWindow);
    void touchesEnded(Point locationInWindow);
    void touchesCancelled();

private:
    // The minimum duration has passed with the finger still down.
    void pressHeld();
    void fail();
    bool underWay() const;

    double minimumPressDuration_ = kDefaultMinimumPressDuration;
    double allowableMovement_ = kDefaultAllowableMovement;
    Point down_;
    // The finger is down and the gesture not yet recognised.
    bool holding_ = false;
    ScopedTimer holdTimer_;
};

}  // namespace platform
