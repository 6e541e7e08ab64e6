/*
 * Carries out the console's screen commands on the key window: each method finds its target
 * through ScreenActions, acts on it as a finger or keyboard would, and turns the result into a
 * CommandOutcome. Views are found by tag, by the text they show (exact matches before contained
 * ones), by picture or class name, or as a list's row through rowCell, which scrolls the row into
 * view when needed. Found views are held by shared_ptr while they are acted on. When a tap is
 * refused, CoveredControl words the reason. open takes its screens from the console's own registry
 * before the app's shared one.
 */
#include "tools/marlevo/ScreenCommands.h"

#include <algorithm>
#include <functional>
#include <set>
#include <vector>

#include "platform/foundation/AppEnvironment.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/GestureDriver.h"
#include "platform/ui/LongPressGestureRecognizer.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenActions.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tools/marlevo/CommandSupport.h"
#include "tools/marlevo/CoveredControl.h"

namespace marlevo::console {

namespace {

using platform::ScreenActions;
using platform::View;
using Match = platform::ScreenLookup::Match;

// A drag moves the finger this part of the scroll view's size.
constexpr double kDragFraction = 0.6;
// A sideways swipe is released at this speed (points a second), so a paged view turns the page.
constexpr double kSwipeSpeed = 600;
// How much longer than its minimum duration "hold" keeps the finger down.
constexpr double kHoldMargin = 0.1;

// The view, shared; nullptr for none (or when nothing shares it).
std::shared_ptr<View> shared(View* view) {
    // lock() rather than shared_from_this(), so a view that no shared_ptr owns gives nullptr
    // instead of throwing.
    return view == nullptr ? nullptr : view->weak_from_this().lock();
}

// The front-most view on screen that passes the check.
std::shared_ptr<View> frontMost(ScreenActions& actions, const std::function<bool(View&)>& accepts) {
    const auto views = actions.visibleViews();
    // Walked from the end, the front-most view first, so the first view that passes is the one in
    // front.
    for (auto it = views.rbegin(); it != views.rend(); ++it) {
        if (accepts(**it)) {
            // A view that passes but has no shared owner ends the search with nullptr; views
            // further back are not tried.
            return shared(*it);
        }
    }
    return nullptr;
}

// The class of the screen in front, as the screen's heading names it.
std::string frontScreenName(const ScreenActions& actions) {
    const auto shown = actions.shownControllers();
    // With nothing shown, messages read as "this screen shows no back button".
    return shown.empty() ? "this screen" : shown.back()->className();
}

// The views in the subtree that take taps themselves (the tab bar's buttons), not looking inside
// them.
void collectTappable(View& view, std::vector<std::shared_ptr<View>>& out) {
    // A hidden view hides its whole subtree, so its buttons never count as tabs.
    if (view.isHidden()) {
        return;
    }
    // A view that takes taps ends the descent: its own labels are not collected as extra buttons.
    if (view.takesTaps()) {
        if (auto shown = shared(&view)) {
            out.push_back(std::move(shown));
        }
        return;
    }
    for (const auto& subview : view.subviews()) {
        collectTappable(*subview, out);
    }
}

}  // namespace

// Finds a view that accepts typing: the one being edited, the one with the tag, or the first that
// shows the text.
std::shared_ptr<View> ScreenCommands::findField(const Target& target) {
    ScreenActions actions(keyWindow());
    if (target.editing) {
        auto window = keyWindow();
        View* editing = window ? ScreenActions::firstResponder(*window) : nullptr;
        // A first responder that does not accept typing gives nullptr.
        return editing != nullptr && editing->acceptsTyping() ? shared(editing) : nullptr;
    }
    if (target.tag) {
        auto view = shared(actions.findByTag(*target.tag));
        // A view with the tag that does not accept typing gives nullptr, never some other field.
        return view && view->acceptsTyping() ? view : nullptr;
    }
    // The whole screen is searched for an exact match before any contained one, so a field showing
    // "Name" wins over one showing "Name (optional)" even where findFirst would reach the second
    // first.
    for (Match match : {Match::Exact, Match::Contains}) {
        View* found = actions.findFirst([&](View& view) {
            return view.acceptsTyping() && ScreenActions::showsText(view, target.text, match);
        });
        if (found != nullptr) {
            return shared(found);
        }
    }
    return nullptr;
}

// On failure, why holds the message for the command.
std::shared_ptr<View> ScreenCommands::findView(const Target& target, std::string& why) {
    auto window = keyWindow();
    if (!window) {
        why = kNoWindow;
        return nullptr;
    }
    ScreenActions actions(window);
    if (target.tag) {
        auto view = shared(actions.findByTag(*target.tag));
        if (!view) {
            why = "no view on screen has tag " + std::to_string(*target.tag);
        }
        return view;
    }
    const std::string& text = target.text;
    // Tried in order, each test over every visible view before the next: exact text, a picture by
    // that name (the "image " form), the class name, contained text. So an exact "OK" at the back
    // beats a "OK, later" in front.
    const std::vector<std::function<bool(View&)>> tests = {
        [&](View& view) { return ScreenActions::showsText(view, text, Match::Exact); },
        [&](View& view) { return ScreenActions::showsText(view, "image " + text, Match::Exact); },
        [&](View& view) { return view.className() == text; },
        [&](View& view) { return ScreenActions::showsText(view, text, Match::Contains); },
    };
    for (const auto& test : tests) {
        if (auto view = frontMost(actions, test)) {
            return view;
        }
    }
    // A screen's class names its view, so a tap can land beside its controls.
    const auto screens = actions.shownControllers();
    for (auto it = screens.rbegin(); it != screens.rend(); ++it) {
        // isViewLoaded is checked before view() is asked for, and the view must be on screen.
        if ((*it)->className() == text && (*it)->isViewLoaded() && actions.isOnScreen(*(*it)->view())) {
            return (*it)->view();
        }
    }
    // Reached only when no test matched and no shown screen has that class name.
    why = "nothing on screen shows, pictures or is called " + quoted(text);
    return nullptr;
}

// Expects at least two numbers in command.points; tap calls it only when there are exactly two.
CommandOutcome ScreenCommands::tapAt(const Command& command) {
    std::string why;
    auto view = findView(command.target, why);
    if (!view) {
        return failed(why);
    }
    ScreenActions actions(keyWindow());
    return outcomeOf(actions.tapAt(*view, platform::Point(command.points[0], command.points[1])), actions);
}

CommandOutcome ScreenCommands::drag(const Command& command) {
    std::string why;
    auto view = findView(command.target, why);
    if (!view) {
        return failed(why);
    }
    std::vector<platform::Point> points;
    // Numbers are paired in order, and an odd one at the end is dropped: {10, 20, 30, 40, 50}
    // gives (10, 20) and (30, 40). Writing i + 1 < size keeps an empty list from underflowing.
    for (std::size_t i = 0; i + 1 < command.points.size(); i += 2) {
        points.emplace_back(command.points[i], command.points[i + 1]);
    }
    ScreenActions actions(keyWindow());
    return outcomeOf(actions.dragAlong(*view, points), actions);
}

// The row form and the two-number form go elsewhere; otherwise a tag is tried on its view alone,
// and text on every view that shows it.
CommandOutcome ScreenCommands::tap(const Command& command) {
    if (command.inRow) {
        return tapInRow(command);
    }
    if (command.points.size() == 2) {
        return tapAt(command);
    }
    auto window = keyWindow();
    if (!window) {
        return failed(kNoWindow);
    }
    ScreenActions actions(window);
    if (command.target.tag) {
        auto view = shared(actions.findByTag(*command.target.tag));
        if (!view) {
            return failed("no view on screen has tag " + std::to_string(*command.target.tag));
        }
        // With a tag there is no fallback: only that view is tried.
        if (actions.tap(*view)) {
            return ok();
        }
        return failed(
            CoveredControl::whyNotTapped(actions, *view, "#" + std::to_string(*command.target.tag)));
    }
    const std::string& text = command.target.text;
    // Everything that shows the text, exact matches first; the first that takes the tap wins.
    std::vector<std::shared_ptr<View>> candidates;
    // The candidates before this index came from the exact pass.
    std::size_t exactMatches = 0;
    for (Match match : {Match::Exact, Match::Contains}) {
        for (View* view : actions.visibleViews()) {
            // A view that shows the text exactly also contains it; this check keeps it from being
            // added again in the second pass.
            const bool seen = std::any_of(candidates.begin(), candidates.end(),
                                          [view](const auto& candidate) { return candidate.get() == view; });
            if (!seen && ScreenActions::showsText(*view, text, match)) {
                // Views that no shared_ptr owns are skipped.
                if (auto candidate = shared(view)) {
                    candidates.push_back(std::move(candidate));
                }
            }
        }
        if (match == Match::Exact) {
            exactMatches = candidates.size();
        }
    }
    std::string firstFailure;
    bool coveredByKeyboard = false;
    // Candidates are tried in order, and the first tap taken ends the command.
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        // What shows the text exactly but lies under the keyboard is what the person means: a
        // view that only contains the text (a field "确认密码" for "确认") is not tapped instead.
        if (coveredByKeyboard && i >= exactMatches) {
            break;
        }
        if (actions.tap(*candidates[i])) {
            return ok();
        }
        // Once set it stays set. For candidates [A exact, under the keyboard; B contained],
        // exactMatches is 1: A refuses, the flag is set, and at i = 1 the loop stops, so B is
        // never tapped and A's reason is reported.
        coveredByKeyboard = coveredByKeyboard || actions.isUnderKeyboard(*candidates[i]);
        // Only the first refusal is worded, so the message is about the best match.
        if (firstFailure.empty()) {
            firstFailure = CoveredControl::whyNotTapped(actions, *candidates[i], quoted(text));
        }
    }
    // The back item has no view of its own; a title item whose button did not take the tap
    // (covered, say) still answers to its title.
    if (auto navigation = actions.topNavigationController();
        navigation && !navigation->isNavigationBarHidden()) {
        const auto& bar = navigation->navigationBar();
        // The back item must match the text exactly, and goes back the way the back command does.
        if (bar->showsBackItem() && bar->backItemTitle() == text) {
            return outcomeOf(actions.back(), actions);
        }
        for (const auto& item : {bar->leftBarButtonItem(), bar->rightBarButtonItem()}) {
            // Items with a custom view are left out here: that view was already a candidate if it
            // shows the text.
            if (item && !item->customView && item->title == text) {
                item->tap();
                // Lets what the item started run before the command answers; the tap is not
                // checked.
                ScreenActions::runUntilIdle();
                return ok();
            }
        }
    }
    // Nothing showed the text: CoveredControl may find it under a panel, otherwise the plain
    // message.
    if (candidates.empty()) {
        return failed(
            CoveredControl::underPanel(actions, text).value_or("nothing on screen shows " + quoted(text)));
    }
    // Views showed the text but none took the tap, or the search stopped at the keyboard.
    return failed(firstFailure);
}

// Finds the cell for the row in the front-most list that has it, scrolling the list when the cell
// is missing or off screen.
std::shared_ptr<View> ScreenCommands::rowCell(const platform::IndexPath& path, std::string& why) {
    auto window = keyWindow();
    if (!window) {
        why = kNoWindow;
        return nullptr;
    }
    ScreenActions actions(window);
    auto table = frontMost(actions, [&](View& candidate) { return candidate.hasRow(path); });
    if (!table) {
        // The section is named only above 0: row 3 of section 0 gives "no list on screen has row
        // 3", of section 2 "... row 3 in section 2".
        why = "no list on screen has row " + std::to_string(path.row) +
              (path.section > 0 ? " in section " + std::to_string(path.section) : "");
        return nullptr;
    }
    auto cell = table->viewForRow(path);
    if (!cell || !actions.isOnScreen(*cell)) {
        table->scrollToRow(path);
        // Lays out after scrolling so the newly shown rows have cells before asking again.
        window->layoutIfNeeded();
        cell = table->viewForRow(path);
    }
    // After scrolling, only a missing cell is a failure.
    if (!cell) {
        why = "the list shows no cell for row " + std::to_string(path.row);
    }
    return cell;
}

CommandOutcome ScreenCommands::tapRow(const Command& command) {
    std::string why;
    auto cell = rowCell(platform::IndexPath{command.section, command.row}, why);
    if (!cell) {
        return failed(why);
    }
    ScreenActions actions(keyWindow());
    if (actions.tap(*cell)) {
        return ok();
    }
    // The reason names the row alone, not its section.
    return failed(CoveredControl::whyNotTapped(actions, *cell, "row " + std::to_string(command.row)));
}

// Taps a view inside the row that shows the text. Unlike tap, it has no keyboard rule and no
// navigation bar fallback, and its reason comes from actions.lastError().
CommandOutcome ScreenCommands::tapInRow(const Command& command) {
    std::string why;
    auto cell = rowCell(platform::IndexPath{command.section, command.row}, why);
    if (!cell) {
        return failed(why);
    }
    ScreenActions actions(keyWindow());
    const std::string& text = command.target.text;
    // Inside the cell only: exact matches first, the first that takes the tap wins.
    std::vector<std::shared_ptr<View>> candidates;
    for (Match match : {Match::Exact, Match::Contains}) {
        for (View* view : actions.visibleViews()) {
            bool inside = false;
            // Walks up from the view, so the cell itself counts as inside.
            for (View* v = view; v != nullptr && !inside; v = v->superview()) {
                inside = v == cell.get();
            }
            const bool seen = std::any_of(candidates.begin(), candidates.end(),
                                          [view](const auto& candidate) { return candidate.get() == view; });
            if (inside && !seen && ScreenActions::showsText(*view, text, match)) {
                if (auto candidate = shared(view)) {
                    candidates.push_back(std::move(candidate));
                }
            }
        }
    }
    std::string firstFailure;
    for (const auto& candidate : candidates) {
        if (actions.tap(*candidate)) {
            return ok();
        }
        if (firstFailure.empty()) {
            firstFailure = actions.lastError();
        }
    }
    // For section 0, row 4, the message begins "row 0 4 shows no ", then the quoted text.
    return failed(candidates.empty() ? "row " + std::to_string(command.section) + " " +
                                           std::to_string(command.row) + " shows no " + quoted(text)
                                     : firstFailure);
}

// Holds a finger on the row's first enabled long-press recognizer long enough for it to fire.
CommandOutcome ScreenCommands::hold(const Command& command) {
    std::string why;
    auto cell = rowCell(platform::IndexPath{command.section, command.row}, why);
    if (!cell) {
        return failed(why);
    }
    platform::LongPressGestureRecognizer* press = nullptr;
    // A std::function, so the lambda can call itself. The cell's own recognizers come before its
    // subviews', depth first, and hidden subviews and their subtrees are skipped; once press is
    // set, no further subview is searched.
    std::function<void(View&)> find = [&](View& view) {
        for (const auto& recognizer : view.gestureRecognizers()) {
            auto* candidate = dynamic_cast<platform::LongPressGestureRecognizer*>(recognizer.get());
            if (press == nullptr && candidate != nullptr && candidate->isEnabled()) {
                press = candidate;
            }
        }
        for (const auto& subview : view.subviews()) {
            if (press == nullptr && !subview->isHidden()) {
                find(*subview);
            }
        }
    };
    find(*cell);
    // The recognizer's view is needed below for the point the finger goes down on.
    if (press == nullptr || press->view() == nullptr) {
        return failed("nothing in row " + std::to_string(command.row) + " takes a long press");
    }
    // A minimum of 0.5 seconds gives a 0.6-second hold.
    const double hold = press->minimumPressDuration() + kHoldMargin;
    platform::RunLoop& loop = platform::AppEnvironment::current().mainLoop();
    bool began = false;
    // A manual clock cannot pass time by running the loop, so GestureDriver plays the press; on a
    // real clock, real touches go to the recognizer.
    if (loop.clock().isManual()) {
        began = platform::GestureDriver::longPress(*press, hold);
    } else {
        const platform::Rect bounds = press->view()->bounds();
        // The middle of the recognizer's view, converted out of its own bounds with nullptr as the
        // target view.
        const platform::Point middle =
            press->view()->convertPointToView(platform::Point(bounds.midX(), bounds.midY()), nullptr);
        press->touchesBegan(middle);
        // Runs the loop until the press begins or the hold time has passed; the finger is lifted
        // in either case, so it is never left down.
        loop.runUntil([&] { return press->state() == platform::GestureState::Began; }, hold);
        began = press->state() == platform::GestureState::Began;
        press->touchesEnded(middle);
    }
    // Lets what the press started run before the answer.
    ScreenActions::runUntilIdle();
    return began ? ok() : failed("the long press was not recognised");
}

// rowCell brings the row on screen and fails with its reason when there is none; the list is then
// looked up again, since rowCell gives only the cell.
CommandOutcome ScreenCommands::deleteRow(const Command& command) {
    const platform::IndexPath path{command.section, command.row};
    std::string why;
    auto cell = rowCell(path, why);
    if (!cell) {
        return failed(why);
    }
    ScreenActions actions(keyWindow());
    auto table = frontMost(actions, [&](View& candidate) { return candidate.hasRow(path); });
    if (!table || !table->deleteRow(path)) {
        return failed("row " + std::to_string(path.section) + " " + std::to_string(path.row) +
                      " cannot be deleted");
    }
    ScreenActions::runUntilIdle();
    return ok();
}

CommandOutcome ScreenCommands::type(const Command& command) {
    ScreenActions actions(keyWindow());
    auto field = findField(command.target);
    // A target of the field being edited gets its own message.
    if (!field && command.target.editing) {
        return failed("no text input is being edited");
    }
    if (!field) {
        return failed(command.target.tag
                          ? "no text field on screen has tag " + std::to_string(*command.target.tag)
                          : "no text field on screen shows " + quoted(command.target.text));
    }
    return outcomeOf(actions.type(*field, command.text), actions);
}

// Empties the field through TextInput after making it the first responder.
CommandOutcome ScreenCommands::clear(const Command& command) {
    auto input = std::dynamic_pointer_cast<platform::TextInput>(findField(command.target));
    if (!input) {
        return failed(command.target.tag
                          ? "no text field on screen has tag " + std::to_string(*command.target.tag)
                          : "no text field on screen shows " + quoted(command.target.text));
    }
    if (!input->isFirstResponder() && !input->becomeFirstResponder()) {
        return failed(input->className() + " refused to become first responder");
    }
    // An empty field counts as cleared without a call; otherwise the whole text, from 0 to its
    // length, is replaced with nothing.
    const bool cleared = input->textLength() == 0 || input->replaceText({0, input->textLength()}, "");
    ScreenActions::runUntilIdle();
    return cleared ? ok() : failed(input->className() + " refused the change");
}

// Tries in order: the back action, the bar's left item, the back arrow picture from the settings.
// The first that applies answers.
CommandOutcome ScreenCommands::back() {
    ScreenActions actions(keyWindow());
    constexpr const char* kBackButton = "the back button";
    // A back button that does not take the tap: covered, say.
    auto tapped = [&](View& button) {
        return actions.tap(button) ? ok()
                                   : failed(CoveredControl::whyNotTapped(actions, button, kBackButton));
    };
    // When the back action fails, the reason comes from the bar only if it shows a back item;
    // otherwise the other ways are tried.
    if (actions.back()) {
        return ok();
    }
    auto navigation = actions.topNavigationController();
    if (navigation && !navigation->isNavigationBarHidden() && navigation->navigationBar()->showsBackItem()) {
        // The bar shows a back item that could not be used: its reason ends the command, and no
        // other way is tried.
        return failed(CoveredControl::whyNotTapped(actions, *navigation->navigationBar(), kBackButton));
    }
    // A screen with a back button of its own has it as the bar's left item.
    if (navigation && !navigation->isNavigationBarHidden()) {
        if (auto left = navigation->navigationBar()->leftBarButtonItem()) {
            if (left->customView) {
                return tapped(*left->customView);
            }
            // A plain item is tapped as an item, with nothing to cover it.
            left->tap();
            ScreenActions::runUntilIdle();
            return ok();
        }
    }
    // A screen with a bar of its own (the navigation bar hidden) shows the back arrow there.
    if (!settings_.backArrowPicture.empty()) {
        // The same "image " form findView uses for pictures.
        const std::string arrow = "image " + settings_.backArrowPicture;
        if (auto shown = frontMost(
                actions, [&](View& view) { return ScreenActions::showsText(view, arrow, Match::Exact); })) {
            return tapped(*shown);
        }
    }
    return failed("nothing to go back to: " + frontScreenName(actions) + " shows no back button");
}

// Back always swipes from the edge; left and right drag the front-most sideways view.
CommandOutcome ScreenCommands::swipe(const Command& command) {
    ScreenActions actions(keyWindow());
    if (command.direction == Command::Direction::Back) {
        return outcomeOf(actions.swipeBack(), actions);
    }
    auto pages = frontMost(actions, [](View& view) { return view.scrollsSideways(); });
    // Left moves the finger left (-1), toward the next page.
    const double sign = command.direction == Command::Direction::Left ? -1 : 1;
    if (!pages) {
        // Swiping right on a screen with nothing to page goes back, as from the edge.
        if (sign > 0) {
            return outcomeOf(actions.swipeBack(), actions);
        }
        return failed("nothing on screen moves sideways");
    }
    // A 375-point-wide view swiped left drags by (-225, 0) and is let go at (-600, 0).
    const platform::Point translation{sign * pages->bounds().width() * kDragFraction, 0};
    return outcomeOf(actions.drag(*pages, translation, {sign * kSwipeSpeed, 0}), actions);
}

// End jumps the front-most vertical scroller to its end; up and down drag it by part of its
// height.
CommandOutcome ScreenCommands::scroll(const Command& command) {
    ScreenActions actions(keyWindow());
    auto list = frontMost(actions, [](View& view) { return view.scrollsUpAndDown(); });
    if (!list) {
        return failed("nothing on screen scrolls");
    }
    if (command.direction == Command::Direction::End) {
        auto* scrollView = dynamic_cast<platform::ScrollView*>(list.get());
        if (scrollView == nullptr) {
            return failed("the list on screen does not scroll to its end");
        }
        // Content 2000 tall in a view 800 tall gives 1200; content shorter than the view gives 0,
        // so it never scrolls past the top.
        const double end = std::max(0.0, scrollView->contentSize().height - scrollView->bounds().height());
        scrollView->setContentOffset(platform::Point(scrollView->contentOffset().x, end));
        ScreenActions::runUntilIdle();
        return ok();
    }
    // Scrolling down shows what is below: the finger moves up.
    const double sign = command.direction == Command::Direction::Down ? -1 : 1;
    // An 800-point-tall list scrolled down is dragged by (0, -480).
    return outcomeOf(actions.drag(*list, {0, sign * list->bounds().height() * kDragFraction}), actions);
}

CommandOutcome ScreenCommands::erase(const Command& command) {
    ScreenActions actions(keyWindow());
    auto* field = dynamic_cast<platform::TextInput*>(
        actions.findFirst([](View& view) { return view.acceptsTyping() && view.isFirstResponder(); }));
    if (field == nullptr) {
        return failed("no field on screen is being edited");
    }
    // Erases one character unless a count is given. It stops at the first refusal (an empty field,
    // say) and still answers ok; a count of 0 erases nothing.
    for (int i = 0; i < command.index.value_or(1); ++i) {
        if (!field->deleteBackward()) {
            break;
        }
    }
    ScreenActions::runUntilIdle();
    return ok();
}

CommandOutcome ScreenCommands::tab(const Command& command) {
    // The tab bar comes from the settings' function; an unset function means no bar.
    auto bar = settings_.tabBar ? settings_.tabBar() : nullptr;
    ScreenActions actions(keyWindow());
    if (!bar) {
        return failed("there is no tab bar");
    }
    // The tab bar moves out of the window while a screen pushed over a tab's shows (an article).
    if (auto window = keyWindow();
        bar->isHidden() || !window || !bar->frameInWindow().intersects(window->bounds())) {
        return failed("the tab bar is hidden while " + frontScreenName(actions) +
                      " shows: go back to reach the tabs");
    }
    std::vector<std::shared_ptr<View>> buttons;
    collectTappable(*bar, buttons);
    // Ordered left to right, so index 0 is the left-most tab; stable, so buttons at the same x
    // keep their tree order.
    std::stable_sort(buttons.begin(), buttons.end(), [](const auto& a, const auto& b) {
        return a->frameInWindow().x() < b->frameInWindow().x();
    });
    std::shared_ptr<View> chosen;
    if (command.index) {
        if (*command.index >= static_cast<int>(buttons.size())) {
            // With 4 buttons, "tab 4" answers "the tab bar has 4 tabs, numbered from 0".
            return failed("the tab bar has " + std::to_string(buttons.size()) + " tabs, numbered from 0");
        }
        chosen = buttons[static_cast<std::size_t>(*command.index)];
    } else {
        for (const auto& button : buttons) {
            // Only an exact match picks a tab by its text.
            if (ScreenActions::showsText(*button, command.text, Match::Exact)) {
                chosen = button;
                break;
            }
        }
        if (!chosen) {
            return failed("the tab bar has no tab " + quoted(command.text));
        }
    }
    if (actions.tap(*chosen)) {
        return ok();
    }
    return failed(CoveredControl::whyNotTapped(actions, *chosen, "the tab"));
}

std::vector<std::string> ScreenCommands::knownScreens() const {
    // A set, so a name in both registries appears once and the list comes out sorted.
    std::set<std::string> names;
    const platform::ScreenRegistry& app = platform::ScreenRegistry::shared();
    for (const platform::ScreenRegistry* registry : {&settings_.screens, &app}) {
        for (auto& name : registry->names()) {
            names.insert(std::move(name));
        }
    }
    return {names.begin(), names.end()};
}

CommandOutcome ScreenCommands::open(const Command& command) {
    const platform::ScreenRegistry& app = platform::ScreenRegistry::shared();
    // The console's registry is asked first, so its screen wins over the app's of the same name.
    auto screen = settings_.screens.contains(command.text)
                      ? settings_.screens.make(command.text, command.argument)
                      : app.make(command.text, command.argument);
    if (!screen) {
        std::string known;
        for (const auto& name : knownScreens()) {
            // Known {A, B} gives "no screen is called X (open knows A, B)"; with none known the
            // parenthesis is left out.
            known += (known.empty() ? "" : ", ") + name;
        }
        return failed("no screen is called " + command.text +
                      (known.empty() ? "" : " (open knows " + known + ")"));
    }
    // The screen is made before the window is checked, so with no window it is made and dropped.
    auto window = keyWindow();
    if (!window) {
        return failed(kNoWindow);
    }
    ScreenActions actions(window);
    // Pushed onto the top navigation stack without animation, else presented over the top-most
    // screen, else made the window's root.
    if (auto navigation = actions.topNavigationController()) {
        navigation->pushViewController(screen, false);
    } else if (auto top = window->topMostViewController()) {
        top->presentViewController(screen, false);
    } else {
        window->setRootViewController(screen);
    }
    // Lets the new screen load and lay out before the command answers.
    ScreenActions::runUntilIdle();
    return ok();
}

}  // namespace marlevo::console
