#pragma once

#include <optional>

namespace platform {

class GestureRecognizer;

// What a gesture recogniser asks its owner. Every answer is optional: nullopt means the delegate
// does not answer, and the recogniser takes the platform's default (begin; do not recognise
// together with another recogniser).
class GestureRecognizerDelegate {
public:
    virtual ~GestureRecognizerDelegate() = default;

    // Asked when the gesture is about to begin (a tap: about to be recognised). false makes the
    // recogniser fail without calling its targets.
    virtual std::optional<bool> gestureRecognizerShouldBegin(GestureRecognizer&) { return std::nullopt; }
    // Asked when both recognisers would recognise the same touches; true lets both.
    virtual std::optional<bool> shouldRecognizeSimultaneouslyWithGestureRecognizer(GestureRecognizer&,
                                                                                   GestureRecognizer&) {
        return std::nullopt;
    }
};

}  // namespace platform
