#include "tools/marlevo/FreeSpot.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "platform/ui/GestureRecognizerDelegate.h"
#include "platform/ui/KeyboardView.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace marlevo::console {

namespace {

using platform::Point;
using platform::Rect;
using platform::View;

// The free room a spot keeps on every side, in points.
constexpr double kClearance = 4;
// How far a free stretch is followed before the spot is put in its middle.
constexpr double kLongestStretch = 24;
// The pitch of the search over the whole screen.
constexpr double kGridStep = 4;

class Search {
public:
    Search(platform::Window& window, View& screenView)
        : window_(window), screenView_(screenView), screen_(screenView.frameInWindow()) {
        if (const auto keyboard = window.keyboard()) {
            keyboard_ = keyboard->frame();
        }
    }

    // Whether a finger at the window point lands on free ground, with room around it.
    bool isFree(Point point) const {
        const Point around[] = {point,
                                {point.x - kClearance, point.y},
                                {point.x + kClearance, point.y},
                                {point.x, point.y - kClearance},
                                {point.x, point.y + kClearance}};
        return std::all_of(std::begin(around), std::end(around), [this](Point p) { return isGround(p); }) &&
               takesTap(*window_.hitTest(point));
    }

    // The first free stretch from the start in the direction, its middle; nullopt at none. The
    // distance is how far its first free point lies from the start.
    std::optional<Point> along(Point start, Point direction, double& distance) const {
        Point point = start;
        while (screen_.contains(point) && !isFree(point)) {
            point = Point{point.x + direction.x, point.y + direction.y};
        }
        if (!screen_.contains(point)) {
            return std::nullopt;
        }
        distance = std::hypot(point.x - start.x, point.y - start.y);
        Point last = point;
        for (double run = 1; run <= kLongestStretch; ++run) {
            const Point next{point.x + direction.x * run, point.y + direction.y * run};
            if (!screen_.contains(next) || !isFree(next)) {
                break;
            }
            last = next;
        }
        return Point{(point.x + last.x) / 2, (point.y + last.y) / 2};
    }

    // The free point of a grid over the screen nearest the rectangle, or nullopt.
    std::optional<Point> nearestOnGrid(const Rect& field) const {
        std::optional<Point> best;
        double bestDistance = std::numeric_limits<double>::max();
        for (double y = screen_.y() + kClearance; y < screen_.maxY() - kClearance; y += kGridStep) {
            for (double x = screen_.x() + kClearance; x < screen_.maxX() - kClearance; x += kGridStep) {
                const double dx = std::max({field.x() - x, 0.0, x - field.maxX()});
                const double dy = std::max({field.y() - y, 0.0, y - field.maxY()});
                const double distance = std::hypot(dx, dy);
                if (distance < bestDistance && isFree(Point{x, y})) {
                    best = Point{x, y};
                    bestDistance = distance;
                }
            }
        }
        return best;
    }

private:
    // Inside the screen's view, off the keyboard, on no control or text input of the screen.
    bool isGround(Point point) const {
        if (!screen_.contains(point) || (keyboard_ && keyboard_->contains(point))) {
            return false;
        }
        const View* hit = window_.hitTest(point);
        if (hit == nullptr || (hit != &screenView_ && !hit->isDescendantOf(screenView_))) {
            return false;
        }
        for (const View* view = hit; view != nullptr && view != screenView_.superview();
             view = view->superview()) {
            if (view->takesTaps() || view->acceptsTyping()) {
                return false;
            }
        }
        return true;
    }

    // Whether a tap recogniser on the view or around it takes a single tap now.
    static bool takesTap(const View& hit) {
        for (const View* view = &hit; view != nullptr; view = view->superview()) {
            for (const auto& recognizer : view->gestureRecognizers()) {
                const auto tap = std::dynamic_pointer_cast<platform::TapGestureRecognizer>(recognizer);
                if (!tap || !tap->isEnabled() || tap->numberOfTapsRequired() != 1) {
                    continue;
                }
                const auto delegate = tap->delegate();
                if (!delegate || delegate->gestureRecognizerShouldBegin(*tap).value_or(true)) {
                    return true;
                }
            }
        }
        return false;
    }

    platform::Window& window_;
    View& screenView_;
    Rect screen_;
    std::optional<Rect> keyboard_;
};

}  // namespace

std::optional<Point> FreeSpot::near(platform::Window& window, View& screenView, const View& field) {
    window.layoutIfNeeded();
    const Search search(window, screenView);
    const Rect box = field.frameInWindow();
    struct Way {
        Point start;
        Point direction;
    };
    const Way ways[] = {
        {{box.midX(), box.maxY() + kClearance}, {0, 1}},
        {{box.midX(), box.y() - kClearance}, {0, -1}},
        {{box.maxX() + kClearance, box.midY()}, {1, 0}},
        {{box.x() - kClearance, box.midY()}, {-1, 0}},
    };
    std::optional<Point> spot;
    double nearest = std::numeric_limits<double>::max();
    for (const Way& way : ways) {
        double distance = 0;
        if (const auto found = search.along(way.start, way.direction, distance);
            found && distance < nearest) {
            spot = found;
            nearest = distance;
        }
    }
    if (!spot) {
        spot = search.nearestOnGrid(box);
    }
    if (!spot) {
        return std::nullopt;
    }
    const Point inScreen = screenView.convertPointFromView(*spot, nullptr);
    return Point{std::round(inScreen.x), std::round(inScreen.y)};
}

}  // namespace marlevo::console
