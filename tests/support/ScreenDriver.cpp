#include "tests/support/ScreenDriver.h"

#include <gtest/gtest.h>

#include <sstream>

#include "platform/foundation/AppEnvironment.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Control.h"
#include "platform/ui/GestureDriver.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/SwipeBackNavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace testsupport {

using platform::View;

namespace {

// Views fainter than this take no touches and count as not shown, as in hit testing.
constexpr double kMinimumVisibleAlpha = 0.01;

std::string describePoint(platform::Point point) {
    std::ostringstream out;
    out << "(" << point.x << ", " << point.y << ")";
    return out.str();
}

bool textMatches(const std::string& candidate, std::string_view text, ScreenDriver::Match match) {
    if (match == ScreenDriver::Match::Exact) {
        return candidate == text;
    }
    return candidate.find(text) != std::string::npos;
}

bool showsText(View& view, std::string_view text, ScreenDriver::Match match) {
    if (auto* label = dynamic_cast<platform::Label*>(&view)) {
        return textMatches(label->text(), text, match);
    }
    if (auto* button = dynamic_cast<platform::Button*>(&view)) {
        auto title = button->currentTitle();
        return title && textMatches(*title, text, match);
    }
    if (auto* input = dynamic_cast<platform::TextInput*>(&view)) {
        return textMatches(input->text(), text, match) ||
               (!input->placeholder().empty() && textMatches(input->placeholder(), text, match));
    }
    return false;
}

void collect(View& view, std::vector<View*>& out) {
    out.push_back(&view);
    for (const auto& subview : view.subviews()) {
        collect(*subview, out);
    }
}

platform::TextInput* findFirstResponder(View& view) {
    if (auto* input = dynamic_cast<platform::TextInput*>(&view); input && input->isFirstResponder()) {
        return input;
    }
    for (const auto& subview : view.subviews()) {
        if (auto* found = findFirstResponder(*subview)) {
            return found;
        }
    }
    return nullptr;
}

// The child a plain container shows: the last one whose view is in a window and shown.
std::shared_ptr<platform::ViewController> shownChild(const platform::ViewController& controller) {
    const auto& children = controller.childViewControllers();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        const auto& child = *it;
        if (child->isViewLoaded() && child->view()->window() != nullptr && !child->view()->isHidden()) {
            return child;
        }
    }
    return nullptr;
}

}  // namespace

ScreenDriver::ScreenDriver() : window_(platform::Application::shared().keyWindow()) {
    if (!window_) {
        ADD_FAILURE() << "ScreenDriver: the application has no key window";
    }
}

ScreenDriver::ScreenDriver(std::shared_ptr<platform::Window> window) : window_(std::move(window)) {
    if (!window_) {
        ADD_FAILURE() << "ScreenDriver: no window to drive";
    }
}

platform::RunLoop& ScreenDriver::loop() const {
    return platform::AppEnvironment::current().mainLoop();
}

platform::Point ScreenDriver::centreInWindow(const View& view) {
    const platform::Rect bounds = view.bounds();
    return view.convertPointToView(platform::Point{bounds.midX(), bounds.midY()}, nullptr);
}

bool ScreenDriver::fail(std::string reason) {
    lastError_ = std::move(reason);
    return false;
}

void ScreenDriver::failAt(const std::source_location& where, const std::string& what) const {
    ADD_FAILURE_AT(where.file_name(), static_cast<int>(where.line())) << what << "\n" << dump();
}

bool ScreenDriver::isOnScreen(const View& view) {
    if (!window_) {
        return fail("no window");
    }
    if (&view != window_.get() && !view.isDescendantOf(*window_)) {
        return fail(view.className() + " is not in the window");
    }
    for (const View* v = &view; v != nullptr; v = v->superview()) {
        if (v->isHidden()) {
            return fail(view.className() +
                        (v == &view ? " is hidden" : " is inside a hidden " + v->className()));
        }
        if (v->alpha() < kMinimumVisibleAlpha) {
            return fail(view.className() +
                        (v == &view ? " is transparent" : " is inside a transparent " + v->className()));
        }
    }
    const platform::Point centre = centreInWindow(view);
    for (const View* v = view.superview(); v != nullptr; v = v->superview()) {
        if (!v->pointInside(v->convertPointFromView(centre, nullptr))) {
            return fail(view.className() + " has its centre " + describePoint(centre) + " outside its " +
                        v->className() + " " + v->frameInWindow().description());
        }
    }
    if (&view != window_.get() && !window_->pointInside(centre)) {
        return fail(view.className() + " has its centre " + describePoint(centre) + " outside the window");
    }
    View* hit = window_->hitTest(centre);
    if (hit != nullptr && hit != &view && !hit->isDescendantOf(view) && !view.isDescendantOf(*hit)) {
        return fail(view.className() + " is covered at its centre " + describePoint(centre) + " by " +
                    hit->className() + " " + hit->frameInWindow().description());
    }
    return true;
}

std::vector<View*> ScreenDriver::visibleViews() {
    std::vector<View*> shown;
    if (!window_) {
        return shown;
    }
    window_->layoutIfNeeded();
    std::vector<View*> all;
    collect(*window_, all);
    for (View* view : all) {
        if (isOnScreen(*view)) {
            shown.push_back(view);
        }
    }
    lastError_.clear();
    return shown;
}

View* ScreenDriver::findFirst(const std::function<bool(View&)>& matches) {
    for (View* view : visibleViews()) {
        if (matches(*view)) {
            return view;
        }
    }
    return nullptr;
}

View* ScreenDriver::findByText(std::string_view text, Match match) {
    return findFirst([&](View& view) { return showsText(view, text, match); });
}

View* ScreenDriver::findByTag(int tag) {
    return findFirst([&](View& view) { return view.tag() == tag; });
}

View* ScreenDriver::expectByText(std::string_view text, Match match, std::source_location where) {
    View* found = findByText(text, match);
    if (found == nullptr) {
        failAt(where, std::string("no visible view shows ") +
                          (match == Match::Contains ? "a text containing " : "") + "\"" + std::string(text) +
                          "\"");
    }
    return found;
}

View* ScreenDriver::expectByTag(int tag, std::source_location where) {
    View* found = findByTag(tag);
    if (found == nullptr) {
        failAt(where, "no visible view has tag " + std::to_string(tag));
    }
    return found;
}

bool ScreenDriver::tap(View& view) {
    if (!window_) {
        return fail("no window");
    }
    window_->layoutIfNeeded();
    if (!isOnScreen(view)) {
        return false;
    }
    // Held for the whole tap: an action may take the view off screen.
    std::shared_ptr<View> keepView = view.shared_from_this();
    std::shared_ptr<View> keepWindow = window_;
    const platform::Point centre = centreInWindow(view);
    const platform::GestureDriver::TapOutcome outcome =
        platform::GestureDriver::simulateTap(*window_, centre);
    if (outcome.hitView == nullptr) {
        return fail("nothing in the window takes touches at " + describePoint(centre));
    }
    const bool recognized = !outcome.recognized.empty();
    bool handled = recognized;
    std::string why;
    if (outcome.deliveredToView) {
        std::shared_ptr<View> target;
        for (View* v = outcome.hitView; v != nullptr; v = v->superview()) {
            if (dynamic_cast<platform::Control*>(v) != nullptr ||
                dynamic_cast<platform::TableViewCell*>(v) != nullptr) {
                target = v->shared_from_this();
                break;
            }
        }
        if (auto control = std::dynamic_pointer_cast<platform::Control>(target)) {
            if (control->tap()) {
                handled = true;
                if (auto input = std::dynamic_pointer_cast<platform::TextInput>(control)) {
                    input->becomeFirstResponder();
                }
            } else {
                why =
                    control->className() + (control->isEnabled() ? " does not take touches" : " is disabled");
            }
        } else if (auto cell = std::dynamic_pointer_cast<platform::TableViewCell>(target)) {
            platform::TableView* table = nullptr;
            for (View* v = cell->superview(); v != nullptr && table == nullptr; v = v->superview()) {
                table = dynamic_cast<platform::TableView*>(v);
            }
            auto row = table ? table->indexPathForCell(*cell) : std::nullopt;
            if (!row) {
                why = "the cell hit shows no row of a table";
            } else if (!table->allowsSelection()) {
                why = "the table does not allow selection";
            } else {
                table->tapRow(*row);
                handled = true;
            }
        } else if (!recognized) {
            why = "nothing at " + describePoint(centre) + " responds to a tap (hit " +
                  outcome.hitView->className() + ")";
        }
    }
    runUntilIdle();
    if (!handled) {
        return fail("tapping " + view.className() + ": " + why);
    }
    lastError_.clear();
    return true;
}

bool ScreenDriver::tapText(std::string_view text, Match match) {
    View* view = findByText(text, match);
    if (view == nullptr) {
        return fail("no visible view shows \"" + std::string(text) + "\"");
    }
    return tap(*view);
}

bool ScreenDriver::type(platform::TextInput& input, std::string_view text) {
    if (!isOnScreen(input)) {
        return false;
    }
    if (!input.isFirstResponder() && !input.becomeFirstResponder()) {
        runUntilIdle();
        return fail(input.className() + " refused to become first responder");
    }
    const bool typed = input.typeText(text);
    runUntilIdle();
    if (!typed) {
        return fail(input.className() + " refused the text \"" + std::string(text) + "\"");
    }
    lastError_.clear();
    return true;
}

bool ScreenDriver::pressReturn() {
    platform::TextInput* input = window_ ? findFirstResponder(*window_) : nullptr;
    if (input == nullptr) {
        return fail("no text input is first responder");
    }
    const bool pressed = input->pressReturn();
    runUntilIdle();
    if (!pressed) {
        return fail(input->className() + " refused the return key");
    }
    lastError_.clear();
    return true;
}

std::vector<std::shared_ptr<platform::ViewController>> ScreenDriver::shownControllers() const {
    std::vector<std::shared_ptr<platform::ViewController>> shown;
    if (!window_) {
        return shown;
    }
    auto controller = window_->topMostViewController();
    while (controller) {
        shown.push_back(controller);
        if (auto navigation = std::dynamic_pointer_cast<platform::NavigationController>(controller)) {
            controller = navigation->topViewController();
        } else {
            controller = shownChild(*controller);
        }
    }
    return shown;
}

std::shared_ptr<platform::NavigationController> ScreenDriver::topNavigationController() const {
    const auto shown = shownControllers();
    for (auto it = shown.rbegin(); it != shown.rend(); ++it) {
        if (auto navigation = std::dynamic_pointer_cast<platform::NavigationController>(*it)) {
            return navigation;
        }
    }
    if (!shown.empty()) {
        return shown.front()->navigationController();
    }
    return nullptr;
}

bool ScreenDriver::back() {
    auto navigation = topNavigationController();
    if (!navigation) {
        return fail("no navigation controller shows");
    }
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
    lastError_.clear();
    return true;
}

bool ScreenDriver::swipeBack() {
    auto navigation =
        std::dynamic_pointer_cast<platform::SwipeBackNavigationController>(topNavigationController());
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
    lastError_.clear();
    return true;
}

bool ScreenDriver::pressAlertButton(const std::string& title) {
    bool pressed = false;
    if (auto alert = platform::AlertView::top()) {
        pressed = alert->pressButton(title);
    } else if (auto sheet = platform::ActionSheet::top()) {
        pressed = sheet->pressButton(title);
    } else {
        return fail("no alert or action sheet is pending");
    }
    runUntilIdle();
    if (!pressed) {
        return fail("the pending alert has no button \"" + title + "\"");
    }
    lastError_.clear();
    return true;
}

bool ScreenDriver::drag(platform::ScrollView& scrollView, platform::Point translation,
                        platform::Point velocity, int steps) {
    if (!isOnScreen(scrollView)) {
        return false;
    }
    View* hit = window_->hitTest(centreInWindow(scrollView));
    if (hit == nullptr || (hit != &scrollView && !hit->isDescendantOf(scrollView))) {
        return fail(scrollView.className() + " takes no touches at its centre");
    }
    scrollView.drag(translation, velocity, steps);
    runUntilIdle();
    lastError_.clear();
    return true;
}

void ScreenDriver::advance(double seconds) {
    loop().advance(seconds);
}

void ScreenDriver::runUntilIdle() {
    loop().runUntilIdle();
}

bool ScreenDriver::runUntil(const std::function<bool()>& predicate, double limitSeconds) {
    return loop().runUntil(predicate, limitSeconds);
}

std::string ScreenDriver::dump() const {
    if (!window_) {
        return "(no window)\n";
    }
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

}  // namespace testsupport
