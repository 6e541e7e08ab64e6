/*
 * Judges a finished tap sequence in one call. A disabled recognizer is left untouched. Otherwise
 * it resets and records the location, then fails on a count mismatch, or ends if the delegate lets
 * it begin.
 */
#include "platform/ui/TapGestureRecognizer.h"

namespace platform {

bool TapGestureRecognizer::handleTaps(int taps, Point locationInWindow) {
    if (!isEnabled()) {
        return false;
    }
    reset();
    setLocationInWindow(locationInWindow);
    if (taps != numberOfTapsRequired_) {
        setState(GestureState::Failed);
        return false;
    }
    // A refusal sets no state, so the state stays as reset left it.
    if (!shouldBegin()) {
        return false;
    }
    setState(GestureState::Ended);
    return true;
}

}  // namespace platform
