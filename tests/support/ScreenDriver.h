#pragma once

#include <functional>
#include <memory>
#include <source_location>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/Geometry.h"

namespace platform {
class NavigationController;
class RunLoop;
class ScrollView;
class TextInput;
class View;
class ViewController;
class Window;
}  // namespace platform

namespace testsupport {

// Drives the screens of one window the way a finger would, for screen tests: finds what the user
// sees, taps it through hit testing, types, goes back, drags, and moves the manual clock.
//
// "On screen" means what the user can see and reach: the view and its superviews are shown (not
// hidden, not transparent), its centre lies inside the window and inside every superview's bounds
// (so rows scrolled out of a scroll view are off screen), and hit testing at that centre lands on
// the view, inside it, or - for a view that takes no touches, such as a label - on one of its
// superviews. Anything else hit there covers it.
//
// Every action (tap, type, back, drag...) runs the loop until idle afterwards, so the next turn's
// work (layout, an animated push or pop finishing) has happened when it returns; time does not
// move unless the test advances it. Finding lays the window out first. An action that cannot be
// done returns false and leaves the reason in lastError().
class ScreenDriver {
public:
    enum class Match { Exact, Contains };

    // Drives the application's key window (a failure is added when there is none).
    ScreenDriver();
    explicit ScreenDriver(std::shared_ptr<platform::Window> window);

    platform::Window* window() const { return window_.get(); }

    // Finding, on the visible screen only, in tree order (back to front, superviews first).
    // findByText matches a label's text, a button's current title and a text field's or text
    // view's text or placeholder.
    platform::View* findByText(std::string_view text, Match match = Match::Exact);
    platform::View* findByTag(int tag);
    template <typename T>
    T* findByClass() {
        for (platform::View* view : visibleViews()) {
            if (auto* found = dynamic_cast<T*>(view)) {
                return found;
            }
        }
        return nullptr;
    }
    template <typename T>
    std::vector<T*> findAllByClass() {
        std::vector<T*> found;
        for (platform::View* view : visibleViews()) {
            if (auto* typed = dynamic_cast<T*>(view)) {
                found.push_back(typed);
            }
        }
        return found;
    }

    // The same, adding a test failure with the screen's dump when nothing is found.
    platform::View* expectByText(std::string_view text, Match match = Match::Exact,
                                 std::source_location where = std::source_location::current());
    platform::View* expectByTag(int tag, std::source_location where = std::source_location::current());
    template <typename T>
    T* expectByClass(std::source_location where = std::source_location::current()) {
        T* found = findByClass<T>();
        if (found == nullptr) {
            failAt(where, "no visible view of the class asked for");
        }
        return found;
    }

    // Whether the view is on screen, as defined above; false with the reason in lastError().
    bool isOnScreen(const platform::View& view);
    // Every view on screen, in tree order.
    std::vector<platform::View*> visibleViews();

    // Taps the view at its centre: tap gesture recognisers from the view hit upwards are offered
    // the tap first; then, unless one of them cancels touches in the view, the nearest control at
    // or above the view hit gets it (a text input also becomes first responder), or, when a table
    // cell comes first, the table selects the cell's row. False when the view is not on screen,
    // or nothing took the tap (a disabled control, nothing that responds to taps).
    bool tap(platform::View& view);
    bool tapText(std::string_view text, Match match = Match::Exact);

    // Makes the input first responder and types the text one keystroke at a time.
    bool type(platform::TextInput& input, std::string_view text);
    // The return key of the window's first responder.
    bool pressReturn();
    // Taps the back item of the top navigation controller's bar.
    bool back();
    // An edge swipe on the top navigation controller, when it is one that takes swipes.
    bool swipeBack();
    // Presses the button of that title on the newest pending alert, or else action sheet.
    bool pressAlertButton(const std::string& title);
    // A drag that starts at the scroll view's centre; it decelerates on the clock afterwards.
    bool drag(platform::ScrollView& scrollView, platform::Point translation, platform::Point velocity = {},
              int steps = 5);

    // The clock and the loop.
    void advance(double seconds);
    void runUntilIdle();
    // Runs work as it arrives (network replies) until the predicate holds or limitSeconds of real
    // time have passed; the manual clock does not move. Returns whether the predicate held.
    bool runUntil(const std::function<bool()>& predicate, double limitSeconds = 5);

    // The screen that shows: the top-most controller and, inside containers, the screens they show.
    std::vector<std::shared_ptr<platform::ViewController>> shownControllers() const;
    // The navigation controller nearest the front among the shown controllers, or nullptr.
    std::shared_ptr<platform::NavigationController> topNavigationController() const;

    // A text picture of the screen: the shown controllers' classes and the window's view tree.
    std::string dump() const;
    // Why the last action or on-screen check failed.
    const std::string& lastError() const { return lastError_; }

private:
    platform::RunLoop& loop() const;
    platform::View* findFirst(const std::function<bool(platform::View&)>& matches);
    bool fail(std::string reason);
    void failAt(const std::source_location& where, const std::string& what) const;
    // The view's centre in window coordinates.
    static platform::Point centreInWindow(const platform::View& view);

    std::shared_ptr<platform::Window> window_;
    std::string lastError_;
};

}  // namespace testsupport
