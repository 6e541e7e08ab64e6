#pragma once

#include <optional>
#include <vector>

#include "platform/ui/Geometry.h"

namespace platform {

class View;
class GestureRecognizer;
class TapGestureRecognizer;
class PanGestureRecognizer;
class LongPressGestureRecognizer;

// Touches for tests and the console, as a finger would make them.
class GestureDriver {
public:
    // Taps the recogniser's view in its middle as many times as the recogniser wants. Returns
    // whether it recognised (false when disabled, refused by its delegate, or not on a view).
    static bool tap(TapGestureRecognizer& recognizer);

    struct TapOutcome {
        // The view the touch landed on (hit testing from the root), or nullptr.
        View* hitView = nullptr;
        // The recognisers that recognised the tap, deepest view first.
        std::vector<GestureRecognizer*> recognized;
        // Whether the touch still reaches the hit view itself (a button, a row): true unless a
        // recogniser that cancels touches in its view recognised the tap.
        bool deliveredToView = false;
    };
    // A tap (or several in a row) at a point in the root view's coordinates. The tap recognisers of
    // the hit view and of its superviews are offered the tap, deepest first; the first that
    // recognises wins, and another recognises too only when one of the two delegates lets them
    // recognise simultaneously. Disabled recognisers are skipped.
    static TapOutcome simulateTap(View& root, Point point, int taps = 1);

    // A drag on the recogniser's view: down at start (the view's middle by default, in the view's
    // coordinates), then Began at start + translations[0], Changed at each following translation,
    // and Ended where the last one left the finger, with the given velocity throughout. No
    // translations count as one of zero. Returns whether the gesture began.
    static bool pan(PanGestureRecognizer& recognizer, const std::vector<Point>& translations, Point velocity,
                    std::optional<Point> start = std::nullopt);

    // A finger held on the recogniser's view: down at start (the view's middle by default, in the
    // view's coordinates), held while the app environment's manual clock advances by holdSeconds,
    // then lifted where it went down. Returns whether the gesture began.
    static bool longPress(LongPressGestureRecognizer& recognizer, double holdSeconds,
                          std::optional<Point> start = std::nullopt);

    // One step of a press: the clock advances by `after` seconds, then the finger moves to the
    // start plus the translation.
    struct PressMove {
        double after = 0;
        Point translation;
    };
    enum class PressEnd { Lift, Cancel };
    // A press in full: down at start (as for longPress), the moves in order, then once the clock
    // has advanced by `endAfter` more seconds the finger lifts where the last move left it, or
    // its touches are cancelled. Returns whether the gesture began. Needs an app environment on
    // the manual clock; returns false without one.
    static bool press(LongPressGestureRecognizer& recognizer, const std::vector<PressMove>& moves,
                      double endAfter, PressEnd end = PressEnd::Lift,
                      std::optional<Point> start = std::nullopt);
};

}  // namespace platform
