/*
 * Feeds synthetic touches to gesture recognizers, so taps, pans and presses can be driven without
 * a finger. Start points are given in a view's own coordinates and converted with a null target
 * view before reaching the recognizer. Each driver holds the recognizer alive while its callbacks
 * run, and presses need a manual-clock app environment.
 */
#include "platform/ui/GestureDriver.h"

#include <memory>

#include "platform/foundation/AppEnvironment.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/LongPressGestureRecognizer.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/View.h"

namespace platform {

namespace {

Point middleInWindow(const View& view) {
    const Rect bounds = view.bounds();
    return view.convertPointToView(Point{bounds.midX(), bounds.midY()}, nullptr);
}

}  // namespace

bool GestureDriver::tap(TapGestureRecognizer& recognizer) {
    View* view = recognizer.view();
    if (view == nullptr) {
        return false;
    }
    std::shared_ptr<GestureRecognizer> keep = recognizer.weak_from_this().lock();
    // Sends exactly the number of taps the recognizer requires, at the view's centre.
    return recognizer.handleTaps(recognizer.numberOfTapsRequired(), middleInWindow(*view));
}

GestureDriver::TapOutcome GestureDriver::simulateTap(View& root, Point point, int taps) {
    TapOutcome outcome;
    std::shared_ptr<View> keepRoot = root.weak_from_this().lock();
    // With no hit view nothing is recognized, and only hitView is set.
    View* hit = root.hitTest(point);
    outcome.hitView = hit;
    if (hit == nullptr) {
        return outcome;
    }
    const Point inWindow = root.convertPointToView(point, nullptr);
    // Collected first: a target may change the tree.
    std::vector<std::shared_ptr<TapGestureRecognizer>> candidates;
    // Recognizers are gathered from the hit view up through its superviews, so the innermost
    // view's recognizers are tried first.
    for (View* view = hit; view != nullptr; view = view->superview()) {
        for (const auto& recognizer : view->gestureRecognizers()) {
            if (auto tapRecognizer = std::dynamic_pointer_cast<TapGestureRecognizer>(recognizer);
                tapRecognizer && tapRecognizer->isEnabled()) {
                candidates.push_back(tapRecognizer);
            }
        }
    }
    std::vector<std::shared_ptr<TapGestureRecognizer>> winners;
    bool cancelsTouches = false;
    for (const auto& candidate : candidates) {
        bool allowed = true;
        // A candidate runs only if it may recognize together with every earlier winner; a losing
        // candidate does not block later ones.
        for (const auto& winner : winners) {
            allowed = allowed && candidate->canRecognizeSimultaneouslyWith(*winner);
        }
        if (!allowed) {
            continue;
        }
        if (candidate->handleTaps(taps, inWindow)) {
            winners.push_back(candidate);
            outcome.recognized.push_back(candidate.get());
            cancelsTouches = cancelsTouches || candidate->cancelsTouchesInView();
        }
    }
    // The touch reaches the view unless at least one winner cancels touches in its view.
    outcome.deliveredToView = !cancelsTouches;
    return outcome;
}

bool GestureDriver::pan(PanGestureRecognizer& recognizer, const std::vector<Point>& translations,
                        Point velocity, std::optional<Point> start) {
    View* view = recognizer.view();
    if (view == nullptr) {
        return false;
    }
    std::shared_ptr<GestureRecognizer> keep = recognizer.weak_from_this().lock();
    const Point down = start ? view->convertPointToView(*start, nullptr) : middleInWindow(*view);
    // Translations are offsets from the down point: {(0,0), (10,0), (30,5)} begins at down, moves
    // to +10,+0 and +30,+5, and ends at +30,+5; an empty list begins and ends at down.
    const std::vector<Point> steps = translations.empty() ? std::vector<Point>{Point{}} : translations;
    auto at = [&](Point t) { return Point{down.x + t.x, down.y + t.y}; };
    // A recognizer that refuses the start gets no further touches, and the pan reports failure.
    if (!recognizer.touchesBegan(down, at(steps.front()), velocity)) {
        return false;
    }
    for (std::size_t i = 1; i < steps.size(); ++i) {
        recognizer.touchesMoved(at(steps[i]), velocity);
    }
    recognizer.touchesEnded(at(steps.back()), velocity);
    return true;
}

bool GestureDriver::longPress(LongPressGestureRecognizer& recognizer, double holdSeconds,
                              std::optional<Point> start) {
    return press(recognizer, {}, holdSeconds, PressEnd::Lift, start);
}

bool GestureDriver::press(LongPressGestureRecognizer& recognizer, const std::vector<PressMove>& moves,
                          double endAfter, PressEnd end, std::optional<Point> start) {
    View* view = recognizer.view();
    if (view == nullptr) {
        return false;
    }
    if (!AppEnvironment::exists() || AppEnvironment::current().manualClock() == nullptr) {
        Log::error("GestureDriver: a press needs an app environment on the manual clock");
        return false;
    }
    RunLoop& loop = AppEnvironment::current().mainLoop();
    std::shared_ptr<GestureRecognizer> keep = recognizer.weak_from_this().lock();
    const Point down = start ? view->convertPointToView(*start, nullptr) : middleInWindow(*view);
    bool began = false;
    // Checked after each clock advance and each move, so reaching Began or Changed at any check
    // counts even if the state moves on later.
    auto watch = [&] {
        began =
            began || recognizer.state() == GestureState::Began || recognizer.state() == GestureState::Changed;
    };
    recognizer.touchesBegan(down);
    Point finger = down;
    for (const PressMove& move : moves) {
        // Time passes on the main loop before each move, and the moves are offsets from down, not
        // from the previous point.
        loop.advance(move.after);
        watch();
        finger = Point{down.x + move.translation.x, down.y + move.translation.y};
        recognizer.touchesMoved(finger);
        watch();
    }
    loop.advance(endAfter);
    watch();
    if (end == PressEnd::Lift) {
        recognizer.touchesEnded(finger);
    } else {
        recognizer.touchesCancelled();
    }
    return began;
}

}  // namespace platform
