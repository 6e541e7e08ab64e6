/*
 * Carries out finger-like actions on the views of one window. Each action returns true on success,
 * or false with the reason recorded through fail() from ScreenLookup. Most actions lay out the
 * window, check the target with isOnScreen (which records its own reason), and act through hit
 * testing, the gesture driver or the view's own handler. They then drain the main loop with
 * runUntilIdle before judging the outcome, and call clearError on success. Taps go through
 * tapAtWindowPoint, or through pressKeyboard when the point lands on the window's keyboard.
 */
#include "platform/ui/ScreenActions.h"

#include "platform/foundation/AppEnvironment.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/GestureDriver.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/KeyboardView.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/SharePanel.h"
#include "platform/ui/SwipeBackNavigationController.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace platform {

ScreenActions::ScreenActions(std::shared_ptr<Window> window) : ScreenLookup(std::move(window)) {}

// Static, so it drains the main loop of the current AppEnvironment, not anything tied to this
// window.
void ScreenActions::runUntilIdle() {
    AppEnvironment::current().mainLoop().runUntilIdle();
}

bool ScreenActions::tap(View& view) {
    if (!window_) {
        return fail("no window");
    }
    // Layout runs first so the frames that isOnScreen and centreInWindow read include pending
    // changes.
    window_->layoutIfNeeded();
    if (!isOnScreen(view)) {
        // isOnScreen has already recorded the reason through fail, so no message is added here.
        return false;
    }
    const Point centre = centreInWindow(view);
    // Checked after isOnScreen, which looks at the view tree alone: a view under the keyboard
    // passes there, but a touch at its centre would land on a key.
    if (isUnderKeyboard(view)) {
        return fail(view.className() + " is under the keyboard at its centre " + describePoint(centre));
    }
    return tapAtWindowPoint(view, centre);
}

bool ScreenActions::tapAt(View& view, Point pointInView) {
    if (!window_) {
        return fail("no window");
    }
    window_->layoutIfNeeded();
    if (!isOnScreen(view)) {
        return false;
    }
    // The point is in the view's bounds coordinates: with bounds at (0, 0) sized 100 by 40, (120,
    // 10) is refused.
    if (!view.bounds().contains(pointInView)) {
        return fail(describePoint(pointInView) + " lies outside " + view.className());
    }
    // Converting to nullptr gives window coordinates, which both hitTest and the keyboard frame
    // use.
    const Point point = view.convertPointToView(pointInView, nullptr);
    View* hit = window_->hitTest(point);
    const auto keyboard = window_->keyboard();
    // The unqualified hitTest can return the keyboard view; a touch there presses a key instead of
    // reaching the view.
    if (keyboard && hit == keyboard.get()) {
        return pressKeyboard(*keyboard, point);
    }
    // The tap goes ahead when the hit view is the view, lies inside it, or contains it (a view
    // that takes no touches lets them fall through to an ancestor); any other hit covers the
    // point.
    if (hit == nullptr || (hit != &view && !hit->isDescendantOf(view) && !view.isDescendantOf(*hit))) {
        return fail(view.className() + " is covered at " + describePoint(pointInView));
    }
    return tapAtWindowPoint(view, point);
}

bool ScreenActions::tapAtWindowPoint(View& view, Point centre) {
    // Held for the whole tap: an action may take the view off screen.
    std::shared_ptr<View> keepView = view.shared_from_this();
    std::shared_ptr<View> keepWindow = window_;
    // The view the finger lands on is held as well: a recogniser's action may take it off screen
    // before the touch reaches it.
    View* landing = window_->hitTest(centre);
    // weak_from_this().lock() yields nullptr instead of throwing when the landing view is not
    // owned by a shared_ptr.
    const std::shared_ptr<View> keepLanding = landing != nullptr ? landing->weak_from_this().lock() : nullptr;
    const GestureDriver::TapOutcome outcome = GestureDriver::simulateTap(*window_, centre);
    if (outcome.hitView == nullptr) {
        return fail("nothing in the window takes touches at " + describePoint(centre));
    }
    // A tap counts as handled when any recogniser recognised it, even if no view then accepts it.
    const bool recognized = !outcome.recognized.empty();
    bool handled = recognized;
    std::string why;
    if (outcome.deliveredToView) {
        // The view hit, then its superviews, until one answers to the tap.
        std::optional<TapResult> answer;
        // An empty optional from acceptTap means the view does not answer, so the walk moves to
        // its superview; any non-empty answer stops it, whether or not the tap was taken.
        for (View* v = outcome.hitView; v != nullptr && !answer; v = v->superview()) {
            // Held while it acts: its action may take it off screen.
            const std::shared_ptr<View> keep = v->weak_from_this().lock();
            answer = v->acceptTap();
        }
        if (answer) {
            handled = handled || answer->taken;
            // A refusal's whyNot becomes the reason, but it is reported only when no recogniser
            // handled the tap.
            if (!answer->taken) {
                why = answer->whyNot;
            }
        } else if (!recognized) {
            why = "nothing at " + describePoint(centre) + " responds to a tap (hit " +
                  outcome.hitView->className() + ")";
        }
    }
    // Drained before judging, so the tap's effects have run even when it is reported as failed.
    runUntilIdle();
    if (!handled) {
        return fail("tapping " + view.className() + ": " + why);
    }
    // Success clears any reason left behind by the checks above.
    clearError();
    return true;
}

bool ScreenActions::pressKeyboard(KeyboardView& keyboard, Point pointInWindow) {
    const std::shared_ptr<View> keepKeyboard = keyboard.shared_from_this();
    // Keys go to the first-responder text input of the window; the lock keeps it alive across the
    // press and the loop run.
    TextInput* editing = Keyboard::current().firstResponderInWindowOf(*window_);
    const std::shared_ptr<View> input = editing != nullptr ? editing->weak_from_this().lock() : nullptr;
    if (!input) {
        return fail("no text input is first responder");
    }
    // From window to keyboard coordinates by subtracting the keyboard frame's origin: a keyboard
    // at (0, 500) touched at (100, 540) is asked for the key at (100, 40).
    const Point inKeyboard{pointInWindow.x - keyboard.frame().x(), pointInWindow.y - keyboard.frame().y()};
    const std::optional<KeyboardView::Key> key = keyboard.keyAt(inKeyboard);
    if (!key) {
        return fail("the touch at " + describePoint(pointInWindow) +
                    " lands on the keyboard between its keys");
    }
    const bool pressed = KeyboardView::press(*key, *editing);
    runUntilIdle();
    if (!pressed) {
        // The key stays out of the message: the input may take a password.
        return fail(input->className() + " refused the key pressed");
    }
    clearError();
    return true;
}

bool ScreenActions::tapText(std::string_view text, Match match) {
    // findByText returns the first match in depth-first tree order among views that pass
    // isOnScreen, so with several matches the one earliest in that order is tapped.
    View* view = findByText(text, match);
    if (view == nullptr) {
        return fail("no visible view shows \"" + std::string(text) + "\"");
    }
    return tap(*view);
}

bool ScreenActions::type(TextInput& input, std::string_view text) {
    // The cast picks the View overload; passing the TextInput& on unchanged would select this
    // overload again.
    return type(static_cast<View&>(input), text);
}

bool ScreenActions::type(View& input, std::string_view text) {
    // Checked before isOnScreen, so a view that takes no typing is reported as such even when it
    // is also off screen.
    if (!input.acceptsTyping()) {
        return fail(input.className() + " takes no typing");
    }
    if (!isOnScreen(input)) {
        return false;
    }
    // becomeFirstResponder is tried only when the input is not already first responder; the loop
    // is drained even on refusal so any work it queued has run.
    if (!input.isFirstResponder() && !input.becomeFirstResponder()) {
        runUntilIdle();
        return fail(input.className() + " refused to become first responder");
    }
    const bool typed = input.typeText(text);
    runUntilIdle();
    if (!typed) {
        // The text itself stays out of the message: it may be a password.
        return fail(input.className() + " refused the text typed");
    }
    clearError();
    return true;
}

bool ScreenActions::pressReturn() {
    // firstResponder searches the window depth first and returns the first first responder in that
    // order; it is not limited to text inputs.
    View* input = window_ ? firstResponder(*window_) : nullptr;
    if (input == nullptr) {
        return fail("no text input is first responder");
    }
    const bool pressed = input->pressReturn();
    runUntilIdle();
    if (!pressed) {
        return fail(input->className() + " refused the return key");
    }
    clearError();
    return true;
}

bool ScreenActions::back() {
    auto navigation = topNavigationController();
    if (!navigation) {
        return fail("no navigation controller shows");
    }
    // A hidden bar is reported before isOnScreen runs, which would otherwise give a less direct
    // reason.
    if (navigation->isNavigationBarHidden()) {
        return fail(navigation->className() + " hides its bar");
    }
    const auto& bar = navigation->navigationBar();
    if (!isOnScreen(*bar)) {
        return false;
    }
    if (!bar->tapBackItem()) {
        return fail("the bar of " + navigation->className() + " shows no back item");
    }
    runUntilIdle();
    clearError();
    return true;
}

bool ScreenActions::swipeBack() {
    // A navigation controller of another kind casts to nullptr and is reported as if none showed.
    auto navigation = std::dynamic_pointer_cast<SwipeBackNavigationController>(topNavigationController());
    if (!navigation) {
        return fail("no navigation controller that takes swipes shows");
    }
    if (!isOnScreen(*navigation->view())) {
        return false;
    }
    const bool popped = navigation->swipeBack();
    runUntilIdle();
    if (!popped) {
        return fail("the swipe did not pop " + navigation->className());
    }
    clearError();
    return true;
}

bool ScreenActions::pressAlertButton(const std::string& title) {
    bool pressed = false;
    std::string pending = "the pending alert";
    // Sources are tried in a fixed order (top alert, top action sheet, then a share panel over the
    // window); only the first one found is pressed, even when it lacks the title.
    if (auto alert = AlertView::top()) {
        pressed = alert->pressButton(title);
    } else if (auto sheet = ActionSheet::top()) {
        pressed = sheet->pressButton(title);
    } else if (auto panel = window_ ? SharePanel::shownOver(*window_) : nullptr) {
        pending = "the share panel \"" + panel->title() + "\"";
        pressed = panel->pressButton(title);
    } else {
        return fail("no alert, action sheet or share panel is pending");
    }
    runUntilIdle();
    if (!pressed) {
        return fail(pending + " has no button \"" + title + "\"");
    }
    clearError();
    return true;
}

bool ScreenActions::drag(ScrollView& scrollView, Point translation, Point velocity, int steps) {
    // The cast picks the View overload, as in type.
    return drag(static_cast<View&>(scrollView), translation, velocity, steps);
}

bool ScreenActions::drag(View& view, Point translation, Point velocity, int steps) {
    if (!isOnScreen(view)) {
        return false;
    }
    // Unlike tapAt, the hit must be the view or lie inside it; a hit on an ancestor is refused.
    View* hit = window_->hitTest(centreInWindow(view));
    if (hit == nullptr || (hit != &view && !hit->isDescendantOf(view))) {
        return fail(view.className() + " takes no touches at its centre");
    }
    const bool dragged = view.acceptDrag(translation, velocity, steps);
    runUntilIdle();
    if (!dragged) {
        return fail(view.className() + " does not scroll");
    }
    clearError();
    return true;
}

bool ScreenActions::dragAlong(View& view, const std::vector<Point>& pointsInView) {
    // Empty and single-point vectors give no movement and are refused before anything else.
    if (pointsInView.size() < 2) {
        return fail("a drag needs two points at least");
    }
    if (!window_) {
        return fail("no window");
    }
    window_->layoutIfNeeded();
    if (!isOnScreen(view)) {
        return false;
    }
    const Point first = pointsInView.front();
    // The first point, converted to window coordinates, decides which view is touched; the same
    // covering rule as tapAt applies.
    View* hit = window_->hitTest(view.convertPointToView(first, nullptr));
    if (hit == nullptr || (hit != &view && !hit->isDescendantOf(view) && !view.isDescendantOf(*hit))) {
        return fail(view.className() + " takes no touches at " + describePoint(first));
    }
    // Held across the pan and the loop run, which may take the view off screen.
    std::shared_ptr<View> keepView = view.shared_from_this();
    // Searched from the view hit up through its superviews; the first enabled PanGestureRecognizer
    // found gets the whole drag and the function returns, so no later one is tried.
    for (View* v = hit; v != nullptr; v = v->superview()) {
        for (const auto& recognizer : v->gestureRecognizers()) {
            auto pan = std::dynamic_pointer_cast<PanGestureRecognizer>(recognizer);
            if (!pan || !pan->isEnabled()) {
                continue;
            }
            std::vector<Point> translations;
            // Translations are offsets from the first point: points (10, 10), (10, 60), (10, 110)
            // give (0, 50) and (0, 100).
            for (std::size_t i = 1; i < pointsInView.size(); ++i) {
                translations.push_back(Point{pointsInView[i].x - first.x, pointsInView[i].y - first.y});
            }
            // The start is expressed in v's own coordinates, and Point{} passes a zero velocity.
            const Point start = view.convertPointToView(first, v);
            const bool began = GestureDriver::pan(*pan, translations, Point{}, start);
            runUntilIdle();
            if (!began) {
                return fail("the drag on " + v->className() + " did not begin");
            }
            clearError();
            return true;
        }
    }
    const Point last = pointsInView.back();
    // Without an enabled pan recogniser, acceptDrag gets the net offset with drag's default
    // velocity and steps; the points in between are ignored.
    return drag(view, Point{last.x - first.x, last.y - first.y});
}

}  // namespace platform
