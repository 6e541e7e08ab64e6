#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/Geometry.h"
#include "platform/ui/ScreenLookup.h"

namespace platform {

class KeyboardView;
class ScrollView;
class TextInput;
class View;
class Window;

// Does to the screens of one window what a finger does: taps through hit testing, types, goes
// back, drags and presses alert buttons. Shared by the test suite's screen driver and the console
// front end.
//
// Every action runs the main loop until idle afterwards, so the next turn's work (layout, an
// animated push or pop finishing) has happened when it returns; time does not move. An action
// that cannot be done returns false and leaves the reason in lastError().
class ScreenActions : public ScreenLookup {
public:
    explicit ScreenActions(std::shared_ptr<Window> window);

    // Taps the view at its centre: tap gesture recognisers from the view hit upwards are offered
    // the tap first; then, unless one of them cancels touches in the view, the view hit and its
    // superviews are offered it (View::acceptTap) until one answers: a control takes it (a text
    // input also becomes first responder), a table cell has its table select its row. False when the view is
    // not on screen, when its centre lies under the keyboard (while a field of the window is
    // edited), or nothing took the tap (a disabled control, nothing that responds to taps).
    bool tap(View& view);
    // The same at a point in the view's own coordinates (it must lie inside the view), so that a
    // recogniser that reads where the touch is gets that place. A point under the keyboard
    // presses the keyboard's key there in the field being edited (KeyboardView::press), and the
    // view under it gets nothing; on the ground between the keys nothing happens (false).
    bool tapAt(View& view, Point pointInView);
    bool tapText(std::string_view text, Match match = Match::Exact);

    // Makes the input first responder and types the text one keystroke at a time. False for a
    // view that takes no typing.
    bool type(TextInput& input, std::string_view text);
    bool type(View& input, std::string_view text);
    // The return key of the window's first responder.
    bool pressReturn();
    // Taps the back item of the top navigation controller's bar.
    bool back();
    // An edge swipe on the top navigation controller, when it is one that takes swipes.
    bool swipeBack();
    // Presses the button of that title on the newest pending alert, or else action sheet, or else
    // the share panel shown over the window.
    bool pressAlertButton(const std::string& title);
    // A drag that starts at the scroll view's centre; it decelerates on the clock afterwards.
    // False for a view that does not scroll.
    bool drag(ScrollView& scrollView, Point translation, Point velocity = {}, int steps = 5);
    bool drag(View& view, Point translation, Point velocity = {}, int steps = 5);
    // A finger put down at the first point (in the view's coordinates) and moved through the
    // others, then lifted: the drag recogniser of the view touched there (or of its nearest
    // superview that has one) gets the drag; a view without one that scrolls is dragged by the
    // distance from the first point to the last. Needs two points at least.
    bool dragAlong(View& view, const std::vector<Point>& pointsInView);

    // Runs the main loop until nothing is ready.
    static void runUntilIdle();

private:
    bool tapAtWindowPoint(View& view, Point pointInWindow);
    bool pressKeyboard(KeyboardView& keyboard, Point pointInWindow);
};

}  // namespace platform
