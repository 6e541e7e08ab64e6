/*
 * Records each scroll-view delegate callback as one string in events, in the order the view calls
 * them, so tests can compare whole sequences. Tests can run a hook on each scroll, force the
 * target at the end of a drag, and read the last velocity given. Offsets and targets are logged as
 * "x,y".
 */
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/NumberText.h"
#include "platform/ui/ScrollView.h"

namespace uitest {

// A scroll view delegate that writes down what it is told, one word per call ("scroll 0,40",
// "willBeginDragging", "didEndDragging 1", ...), and can run a hook from scrollViewDidScroll.
class ScrollEventRecorder : public platform::ScrollViewDelegate {
public:
    // Every callback appends here, and nothing clears it.
    std::vector<std::string> events;
    // Runs after the scroll is logged, so anything it triggers appears later in events.
    std::function<void(platform::ScrollView&)> onDidScroll;
    // When set, scrollViewWillEndDragging replaces the target with it.
    std::optional<platform::Point> replaceTarget;
    // The velocity passed to the last scrollViewWillEndDragging call.
    platform::Point lastVelocity;

    // Renders the point as "x,y" using NumberText's double formatting.
    static std::string point(platform::Point p) {
        return platform::NumberText::formatDouble(p.x) + "," + platform::NumberText::formatDouble(p.y);
    }

    // Only the events that are not "scroll ...".
    std::vector<std::string> withoutScrolls() const {
        std::vector<std::string> out;
        for (const auto& e : events) {
            // An rfind starting at position 0 can match only at the start, so this is a prefix
            // test for "scroll ".
            if (e.rfind("scroll ", 0) != 0) {
                out.push_back(e);
            }
        }
        return out;
    }
    // Counts scroll entries as all events minus the non-scroll ones.
    int scrollCount() const { return static_cast<int>(events.size() - withoutScrolls().size()); }

    void scrollViewDidScroll(platform::ScrollView& view) override {
        events.push_back("scroll " + point(view.contentOffset()));
        if (onDidScroll) {
            onDidScroll(view);
        }
    }
    void scrollViewWillBeginDragging(platform::ScrollView&) override {
        events.push_back("willBeginDragging");
    }
    void scrollViewWillEndDragging(platform::ScrollView&, platform::Point velocity,
                                   platform::Point& target) override {
        lastVelocity = velocity;
        // The target is logged as the view proposed it, before any replacement is applied.
        events.push_back("willEndDragging " + point(target));
        if (replaceTarget) {
            target = *replaceTarget;
        }
    }
    void scrollViewDidEndDragging(platform::ScrollView&, bool decelerate) override {
        events.push_back(std::string("didEndDragging ") + (decelerate ? "1" : "0"));
    }
    void scrollViewWillBeginDecelerating(platform::ScrollView&) override {
        events.push_back("willBeginDecelerating");
    }
    void scrollViewDidEndDecelerating(platform::ScrollView& view) override {
        events.push_back("didEndDecelerating " + point(view.contentOffset()));
    }
    void scrollViewDidEndScrollingAnimation(platform::ScrollView& view) override {
        events.push_back("didEndScrollingAnimation " + point(view.contentOffset()));
    }
};

}  // namespace uitest
