#pragma once

#include "platform/ui/GestureRecognizer.h"

namespace platform {

// Recognises a number of taps in a row (one by default). Discrete: Possible -> Ended, or Failed.
class TapGestureRecognizer : public GestureRecognizer {
public:
    TapGestureRecognizer() = default;
    explicit TapGestureRecognizer(Action action) { addTarget(std::move(action)); }

    int numberOfTapsRequired() const { return numberOfTapsRequired_; }
    // Values below 1 count as 1.
    void setNumberOfTapsRequired(int taps) { numberOfTapsRequired_ = taps < 1 ? 1 : taps; }

    // The touches of a finished sequence of taps at the location (window coordinates): recognises
    // it when the count matches and the delegate lets it begin, fails otherwise. Returns whether it
    // was recognised. Does nothing and returns false while disabled.
    bool handleTaps(int taps, Point locationInWindow);

private:
    int numberOfTapsRequired_ = 1;
};

}  // namespace platform
