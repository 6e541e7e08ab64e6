/*
 * Finds and checks views in one window for ScreenActions and ScreenDescription. checkOnScreen
 * tests a view in a fixed order: window, membership, hidden or transparent ancestors, centre
 * inside each ancestor and the window, then a hit test at that centre. It records the first
 * failing reason in lastError_ through fail. Lookups by text or tag walk the whole tree depth
 * first and keep only the views that pass. The shown controller chain runs from the window's
 * top-most controller down through each navigation controller's top or a container's last shown
 * child.
 */
#include "platform/ui/ScreenLookup.h"

#include <algorithm>
#include <limits>
#include <sstream>

#include "platform/ui/KeyboardView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenDescription.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace platform {

namespace {

// Views fainter than this take no touches and count as not shown, as in hit testing.

bool textMatches(const std::string& candidate, std::string_view text, ScreenLookup::Match match) {
    // Exact compares whole strings; any other Match is a substring search, under which an empty
    // text matches every candidate.
    if (match == ScreenLookup::Match::Exact) {
        return candidate == text;
    }
    return candidate.find(text) != std::string::npos;
}

void collect(View& view, std::vector<View*>& out) {
    // Preorder: a view comes before its subviews, and subviews come in array order.
    out.push_back(&view);
    for (const auto& subview : view.subviews()) {
        collect(*subview, out);
    }
}

// The child a plain container shows: the last one whose view is in a window and shown.
std::shared_ptr<ViewController> shownChild(const ViewController& controller) {
    const auto& children = controller.childViewControllers();
    // Searched from the last child backwards, so the latest child that qualifies wins;
    // isViewLoaded is checked before view() is asked for.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        const auto& child = *it;
        if (child->isViewLoaded() && child->view()->window() != nullptr && !child->view()->isHidden()) {
            return child;
        }
    }
    return nullptr;
}

// Whether `below` is drawn before `above` (neither inside the other), so that it lies under it: a
// view that takes no touches (a label on a card) shows over the view its touches fall through to.
bool drawnUnder(const View& below, const View& above) {
    // The ancestor chain of below, itself first, up to its root.
    std::vector<const View*> belowPath;
    for (const View* v = &below; v != nullptr; v = v->superview()) {
        belowPath.push_back(v);
    }
    // The first of above's ancestors that is found in below's chain is the nearest common
    // ancestor.
    for (const View* branch = &above; branch->superview() != nullptr; branch = branch->superview()) {
        const View* parent = branch->superview();
        const auto shared = std::find(belowPath.begin(), belowPath.end(), parent);
        if (shared == belowPath.end()) {
            continue;
        }
        if (shared == belowPath.begin()) {
            return false;  // `below` holds `above`
        }
        // The entry before the common ancestor in below's chain is its child that holds below;
        // whichever of the two branches comes first among its subviews is drawn first, and so lies
        // under the other.
        const View* belowBranch = *(shared - 1);
        for (const auto& child : parent->subviews()) {
            if (child.get() == belowBranch) {
                return true;
            }
            if (child.get() == branch) {
                return false;
            }
        }
        return false;
    }
    // No common ancestor was found: the two views are in different trees.
    return false;
}

}  // namespace

ScreenLookup::ScreenLookup(std::shared_ptr<Window> window) : window_(std::move(window)) {}

std::string ScreenLookup::describePoint(Point point) {
    std::ostringstream out;
    out << "(" << point.x << ", " << point.y << ")";
    return out.str();
}

bool ScreenLookup::fail(std::string reason) {
    // Every failure path records lastError_ here and returns false, so callers can write return
    // fail(...).
    lastError_ = std::move(reason);
    return false;
}

bool ScreenLookup::showsText(View& view, std::string_view text, Match match) {
    for (const auto& shown : view.shownTexts()) {
        if (textMatches(shown, text, match)) {
            return true;
        }
    }
    return false;
}

View* ScreenLookup::firstResponder(View& view) {
    // Depth-first preorder; the first first responder found is returned.
    if (view.isFirstResponder()) {
        return &view;
    }
    for (const auto& subview : view.subviews()) {
        if (auto* found = firstResponder(*subview)) {
            return found;
        }
    }
    return nullptr;
}

Point ScreenLookup::centreInWindow(const View& view) {
    const Rect bounds = view.bounds();
    const Point centre = view.convertPointToView(Point{bounds.midX(), bounds.midY()}, nullptr);
    // A view larger than the window (a page as long as its content, in a list that scrolls) is
    // found and touched at the middle of the part of it that shows.
    const View* root = &view;
    // The root is the topmost ancestor, whether or not it is the window.
    while (root->superview() != nullptr) {
        root = root->superview();
    }
    const Size screen = root->bounds().size;
    // Only sizes are compared: a view that fits within the root in both dimensions keeps its plain
    // centre, wherever it lies.
    if (root == &view || (bounds.width() <= screen.width && bounds.height() <= screen.height)) {
        return centre;
    }
    double left = -std::numeric_limits<double>::infinity();
    double top = left;
    double right = std::numeric_limits<double>::infinity();
    double bottom = right;
    // Intersects the view's frame with each ancestor's frame in window coordinates, the root
    // standing as the screen rect at the origin. For example, a page 2000 tall scrolled 600 in an
    // 800-tall window spans 0 to 800, giving a centre at y 400.
    for (const View* v = &view; v != nullptr; v = v->superview()) {
        const Rect box = v == root ? Rect(Point{}, screen) : v->frameInWindow();
        left = std::max(left, box.minX());
        top = std::max(top, box.minY());
        right = std::min(right, box.maxX());
        bottom = std::min(bottom, box.maxY());
    }
    // An empty intersection falls back to the plain centre.
    if (!(left < right && top < bottom)) {
        return centre;
    }
    return Point{(left + right) / 2, (top + bottom) / 2};
}

bool ScreenLookup::isOnScreen(const View& view) {
    return checkOnScreen(view, false);
}

bool ScreenLookup::isOnScreenUnderOverlays(const View& view) {
    return checkOnScreen(view, true);
}

bool ScreenLookup::checkOnScreen(const View& view, bool throughOverlays) {
    if (!window_) {
        return fail("no window");
    }
    if (&view != window_.get() && !view.isDescendantOf(*window_)) {
        return fail(view.className() + " is not in the window");
    }
    // A hidden or transparent view anywhere up the chain fails, and the message names the first
    // one found from the view upward.
    for (const View* v = &view; v != nullptr; v = v->superview()) {
        if (v->isHidden()) {
            return fail(view.className() +
                        (v == &view ? " is hidden" : " is inside a hidden " + v->className()));
        }
        if (v->alpha() < ScreenDescription::kMinimumVisibleAlpha) {
            return fail(view.className() +
                        (v == &view ? " is transparent" : " is inside a transparent " + v->className()));
        }
    }
    const Point centre = centreInWindow(view);
    // The centre must fall inside each ancestor by its own pointInside, after conversion into that
    // ancestor's coordinates.
    for (const View* v = view.superview(); v != nullptr; v = v->superview()) {
        if (!v->pointInside(v->convertPointFromView(centre, nullptr))) {
            return fail(view.className() + " has its centre " + describePoint(centre) + " outside its " +
                        v->className() + " " + v->frameInWindow().description());
        }
    }
    if (&view != window_.get() && !window_->pointInside(centre)) {
        return fail(view.className() + " has its centre " + describePoint(centre) + " outside the window");
    }
    // The view tree alone: the keyboard hides nothing from lookups (the console still prints what
    // lies under it), only touches land on it (see isUnderKeyboard).
    View* hit = throughOverlays
                    ? window_->hitTestSkipping(centre, [](const View& v) { return v.isOverlay(); })
                    : window_->View::hitTest(centre);
    // window_->View::hitTest calls View's version, bypassing any Window override; with
    // throughOverlays, overlay views are skipped. The view passes when nothing is hit, or the hit
    // is the view, lies inside it, contains it, or is drawn under it.
    if (hit != nullptr && hit != &view && !hit->isDescendantOf(view) && !view.isDescendantOf(*hit) &&
        !drawnUnder(*hit, view)) {
        return fail(view.className() + " is covered at its centre " + describePoint(centre) + " by " +
                    hit->className() + " " + hit->frameInWindow().description());
    }
    return true;
}

bool ScreenLookup::isUnderKeyboard(const View& view) const {
    if (!window_) {
        return false;
    }
    const auto keyboard = window_->keyboard();
    // The keyboard's frame is compared directly with a centre in window coordinates.
    return keyboard && keyboard->frame().contains(centreInWindow(view));
}

std::vector<View*> ScreenLookup::visibleViews() {
    std::vector<View*> shown;
    if (!window_) {
        return shown;
    }
    // Laid out first so every isOnScreen check below reads current frames.
    window_->layoutIfNeeded();
    std::vector<View*> all;
    collect(*window_, all);
    for (View* view : all) {
        if (isOnScreen(*view)) {
            shown.push_back(view);
        }
    }
    // isOnScreen records a reason for each view that fails, which is expected here, so the reason
    // left behind is cleared.
    lastError_.clear();
    return shown;
}

View* ScreenLookup::findFirst(const std::function<bool(View&)>& matches) {
    // visibleViews is rebuilt on every call, and the first match in preorder wins.
    for (View* view : visibleViews()) {
        if (matches(*view)) {
            return view;
        }
    }
    return nullptr;
}

View* ScreenLookup::findByText(std::string_view text, Match match) {
    return findFirst([&](View& view) { return showsText(view, text, match); });
}

View* ScreenLookup::findByTag(int tag) {
    // Asking for tag 0 returns the first shown view whose tag is 0.
    return findFirst([&](View& view) { return view.tag() == tag; });
}

std::vector<std::shared_ptr<ViewController>> ScreenLookup::shownControllers() const {
    std::vector<std::shared_ptr<ViewController>> shown;
    if (!window_) {
        return shown;
    }
    auto controller = window_->topMostViewController();
    // Each step goes to a navigation controller's top view controller or to a container's last
    // shown child, and the chain ends when there is none.
    while (controller) {
        shown.push_back(controller);
        if (auto navigation = std::dynamic_pointer_cast<NavigationController>(controller)) {
            controller = navigation->topViewController();
        } else {
            controller = shownChild(*controller);
        }
    }
    return shown;
}

std::shared_ptr<NavigationController> ScreenLookup::topNavigationController() const {
    const auto shown = shownControllers();
    // Searched from the deepest shown controller upward, so the innermost navigation controller
    // wins; failing that, the top-most controller's own navigationController() is asked.
    for (auto it = shown.rbegin(); it != shown.rend(); ++it) {
        if (auto navigation = std::dynamic_pointer_cast<NavigationController>(*it)) {
            return navigation;
        }
    }
    if (!shown.empty()) {
        return shown.front()->navigationController();
    }
    return nullptr;
}

std::string ScreenLookup::dump() const {
    if (!window_) {
        return "(no window)\n";
    }
    // Gives "Screen: A > B" on the first line, followed by the window's own description.
    std::string out = "Screen:";
    const auto shown = shownControllers();
    if (shown.empty()) {
        out += " (no controller)";
    }
    for (std::size_t i = 0; i < shown.size(); ++i) {
        out += (i == 0 ? " " : " > ") + shown[i]->className();
    }
    out += "\n" + window_->describe();
    return out;
}

}  // namespace platform
