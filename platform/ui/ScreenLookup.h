#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/Geometry.h"

namespace platform {

class NavigationController;
class View;
class ViewController;
class Window;

// Looks at the screen of one window the way a user does: what is on screen, which view shows a
// text or a tag, which screens show, and the first responder. Shared by the test suite's screen
// driver and the console front end.
//
// "On screen" means what the user can see and reach: the view and its superviews are shown (not
// hidden, not transparent), its centre (see centreInWindow) lies inside the window and inside every
// superview's bounds (so rows scrolled out of a scroll view are off screen), and hit testing of
// the view tree at that centre lands on the view, inside it, or - for a view that takes no
// touches, such as a label - on one of its superviews. Anything else hit there covers it. Seen
// "under overlays", alerts, action sheets and progress HUDs count as not there, so the screen
// below them still shows. The keyboard is no view of the tree: a view under it is on screen
// (isUnderKeyboard tells), though a touch at its centre lands on the keyboard.
//
// Finding lays the window out first and searches the visible screen only, in tree order (back to
// front, superviews first). A check that fails leaves the reason in lastError().
class ScreenLookup {
public:
    enum class Match { Exact, Contains };

    explicit ScreenLookup(std::shared_ptr<Window> window);
    virtual ~ScreenLookup() = default;

    Window* window() const { return window_.get(); }

    // Whether the view is on screen, as defined above; false with the reason in lastError().
    bool isOnScreen(const View& view);
    // The same, looking through alerts, action sheets and HUDs.
    bool isOnScreenUnderOverlays(const View& view);
    // Whether the view's centre lies under the keyboard of the window, while one of its fields is
    // edited.
    bool isUnderKeyboard(const View& view) const;
    // Every view on screen, in tree order.
    std::vector<View*> visibleViews();

    View* findFirst(const std::function<bool(View&)>& matches);
    // Matches the texts the views show (View::shownTexts): a label's text, a button's current
    // title, a text field's or text view's text or placeholder.
    View* findByText(std::string_view text, Match match = Match::Exact);
    View* findByTag(int tag);

    // Whether the view shows the text, as findByText matches it.
    static bool showsText(View& view, std::string_view text, Match match);
    // The view in the subtree (a text input) that is first responder, or nullptr.
    static View* firstResponder(View& view);
    // The view's centre in window coordinates; for a view larger than the window, the centre of
    // the part of it that shows (inside the window and every superview), when any part shows.
    static Point centreInWindow(const View& view);

    // The screen that shows: the top-most controller and, inside containers, the screens they show.
    std::vector<std::shared_ptr<ViewController>> shownControllers() const;
    // The navigation controller nearest the front among the shown controllers, or nullptr.
    std::shared_ptr<NavigationController> topNavigationController() const;

    // A text picture of the screen: the shown controllers' classes and the window's view tree.
    std::string dump() const;
    // Why the last action or on-screen check failed.
    const std::string& lastError() const { return lastError_; }

protected:
    // "(x, y)", for messages.
    static std::string describePoint(Point point);
    bool fail(std::string reason);
    void clearError() { lastError_.clear(); }

    std::shared_ptr<Window> window_;

private:
    bool checkOnScreen(const View& view, bool throughOverlays);

    std::string lastError_;
};

}  // namespace platform
