#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <source_location>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/Geometry.h"
#include "platform/ui/ScreenActions.h"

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

#if defined(__cpp_lib_source_location)
using SourceLocation = std::source_location;
#else
// clang 14 with GCC 12's library has no std::source_location (it lacks the builtin behind it), and
// clang-tidy reads the tests with it: there a failure names no place.
struct SourceLocation {
    static constexpr SourceLocation current() noexcept { return {}; }
    constexpr const char* file_name() const noexcept { return "unknown"; }
    constexpr std::uint_least32_t line() const noexcept { return 0; }
};
#endif

// Drives the screens of one window the way a finger would, for screen tests: finds what the user
// sees, taps it through hit testing, types, goes back, drags, and moves the manual clock. Finding
// and acting are platform::ScreenActions' (what "on screen" means is written there); the driver
// adds test failures that carry the screen's dump, and the clock.
//
// Every action (tap, type, back, drag...) runs the loop until idle afterwards, so the next turn's
// work (layout, an animated push or pop finishing) has happened when it returns; time does not
// move unless the test advances it. An action that cannot be done returns false and leaves the
// reason in lastError().
class ScreenDriver {
public:
    using Match = platform::ScreenLookup::Match;

    // Drives the application's key window (a failure is added when there is none).
    ScreenDriver();
    explicit ScreenDriver(std::shared_ptr<platform::Window> window);

    platform::Window* window() const { return actions_.window(); }

    // Finding, on the visible screen only, in tree order (back to front, superviews first).
    // findByText matches a label's text, a button's current title and a text field's or text
    // view's text or placeholder.
    platform::View* findByText(std::string_view text, Match match = Match::Exact) {
        return actions_.findByText(text, match);
    }
    platform::View* findByTag(int tag) { return actions_.findByTag(tag); }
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
                                 SourceLocation where = SourceLocation::current());
    platform::View* expectByTag(int tag, SourceLocation where = SourceLocation::current());
    template <typename T>
    T* expectByClass(SourceLocation where = SourceLocation::current()) {
        T* found = findByClass<T>();
        if (found == nullptr) {
            failAt(where, "no visible view of the class asked for");
        }
        return found;
    }

    // Whether the view is on screen; false with the reason in lastError().
    bool isOnScreen(const platform::View& view) { return actions_.isOnScreen(view); }
    // Every view on screen, in tree order.
    std::vector<platform::View*> visibleViews() { return actions_.visibleViews(); }

    // The actions of platform::ScreenActions.
    bool tap(platform::View& view) { return actions_.tap(view); }
    bool tapAt(platform::View& view, platform::Point pointInView) {
        return actions_.tapAt(view, pointInView);
    }
    bool dragAlong(platform::View& view, const std::vector<platform::Point>& pointsInView) {
        return actions_.dragAlong(view, pointsInView);
    }
    bool tapText(std::string_view text, Match match = Match::Exact) { return actions_.tapText(text, match); }
    bool type(platform::TextInput& input, std::string_view text) { return actions_.type(input, text); }
    bool pressReturn() { return actions_.pressReturn(); }
    bool back() { return actions_.back(); }
    bool swipeBack() { return actions_.swipeBack(); }
    bool pressAlertButton(const std::string& title) { return actions_.pressAlertButton(title); }
    bool drag(platform::ScrollView& scrollView, platform::Point translation, platform::Point velocity = {},
              int steps = 5) {
        return actions_.drag(scrollView, translation, velocity, steps);
    }

    // The clock and the loop.
    void advance(double seconds);
    void runUntilIdle();
    // Runs work as it arrives (network replies) until the predicate holds or limitSeconds of real
    // time have passed; the manual clock does not move. Returns whether the predicate held.
    bool runUntil(const std::function<bool()>& predicate, double limitSeconds = 5);

    // The screen that shows: the top-most controller and, inside containers, the screens they show.
    std::vector<std::shared_ptr<platform::ViewController>> shownControllers() const {
        return actions_.shownControllers();
    }
    // The navigation controller nearest the front among the shown controllers, or nullptr.
    std::shared_ptr<platform::NavigationController> topNavigationController() const {
        return actions_.topNavigationController();
    }

    // A text picture of the screen: the shown controllers' classes and the window's view tree.
    std::string dump() const { return actions_.dump(); }
    // Why the last action or on-screen check failed.
    const std::string& lastError() const { return actions_.lastError(); }

private:
    platform::RunLoop& loop() const;
    void failAt(const SourceLocation& where, const std::string& what) const;

    platform::ScreenActions actions_;
};

}  // namespace testsupport
