/*
 * Builds the messages a command shows when a control or text is on screen but a tap cannot reach
 * it. openPanel finds the one panel open over the screen, checking the top alert, then the top
 * action sheet, then a share panel over the window, and pairs it with advice on how to answer it.
 * whyNotTapped checks the keyboard before any panel, then falls back to the screen actions' last
 * error. underPanel looks for the text in every view of the window outside that panel.
 */
#include "tools/marlevo/CoveredControl.h"

#include <cmath>
#include <functional>
#include <memory>

#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/ScreenActions.h"
#include "platform/ui/SharePanel.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tools/marlevo/CommandSupport.h"
#include "tools/marlevo/FreeSpot.h"

namespace marlevo::console {

namespace {

using platform::View;

// A panel open over the screen that `alert BUTTON` answers, and how to answer it.
struct OpenPanel {
    std::shared_ptr<View> view;
    std::string advice;
};

// The panel `alert BUTTON` answers now (the alert, else the action sheet, else the share panel),
// or nullopt when none is open.
std::optional<OpenPanel> openPanel(const platform::Window* window) {
    if (auto alert = platform::AlertView::top()) {
        // An alert with an empty title is named by its message instead.
        const std::string title = alert->title().empty() ? alert->message() : alert->title();
        return OpenPanel{alert, "the alert " + quoted(title) + ": answer it first with `alert BUTTON`"};
    }
    if (auto sheet = platform::ActionSheet::top()) {
        return OpenPanel{
            sheet, "the action sheet " + quoted(sheet->title()) + ": answer it first with `alert BUTTON`"};
    }
    // Alerts and action sheets are found without a window, but a share panel only over one, so a
    // null window can still yield an alert.
    if (auto panel = window ? platform::SharePanel::shownOver(*window) : nullptr) {
        return OpenPanel{panel, "the share panel " + quoted(panel->title()) +
                                    ": choose one of its buttons with `alert BUTTON`, or close the panel "
                                    "with `alert " +
                                    std::string(platform::SharePanel::kCancelTitle) + "`"};
    }
    return std::nullopt;
}

// Every view of the subtree, superviews first.
void collect(View& view, std::vector<View*>& out) {
    // Recursion puts each view before its subviews, so a search over the list meets containers
    // before their contents.
    out.push_back(&view);
    for (const auto& subview : view.subviews()) {
        collect(*subview, out);
    }
}

std::string number(double value) {
    // Rounds to the nearest whole number, halves away from zero, so 12.5 gives "13" and 12.4 gives
    // "12".
    return std::to_string(std::lround(value));
}

}  // namespace

std::string CoveredControl::whyNotTapped(platform::ScreenActions& actions, const View& view,
                                         const std::string& name) {
    if (actions.isUnderKeyboard(view)) {
        return underKeyboard(actions, name);
    }
    if (auto covered = panelOver(actions, view, name)) {
        return *covered;
    }
    return actions.lastError();
}

std::optional<std::string> CoveredControl::underPanel(platform::ScreenActions& actions,
                                                      const std::string& text) {
    const auto panel = openPanel(actions.window());
    // The window is checked after the panel because an alert can be found without one, but collect
    // needs a window to walk.
    if (!panel || actions.window() == nullptr) {
        return std::nullopt;
    }
    std::vector<View*> views;
    collect(*actions.window(), views);
    // All views get an exact-text pass before any contains pass; the first hit returns, and the
    // message quotes the text, not the view.
    for (auto match : {platform::ScreenLookup::Match::Exact, platform::ScreenLookup::Match::Contains}) {
        for (View* view : views) {
            if (!view->isDescendantOf(*panel->view) &&
                platform::ScreenLookup::showsText(*view, text, match) &&
                actions.isOnScreenUnderOverlays(*view)) {
                return quoted(text) + " is under " + panel->advice;
            }
        }
    }
    return std::nullopt;
}

std::optional<std::string> CoveredControl::panelOver(platform::ScreenActions& actions, const View& view,
                                                     const std::string& name) {
    const auto panel = openPanel(actions.window());
    // The panel itself and anything inside it are not covered by it, so no advice is given for
    // them.
    if (!panel || &view == panel->view.get() || view.isDescendantOf(*panel->view)) {
        return std::nullopt;
    }
    return name + " is under " + panel->advice;
}

std::string CoveredControl::underKeyboard(platform::ScreenActions& actions, const std::string& name) {
    platform::Window* window = actions.window();
    View* editing = window != nullptr ? platform::ScreenLookup::firstResponder(*window) : nullptr;
    // Null when nothing is being edited or the editing view is no TextInput, which makes
    // returnPutsAway false.
    const auto* input = dynamic_cast<const platform::TextInput*>(editing);
    // A return key marked Done ends the editing; others may move on to the next field.
    const bool returnPutsAway = input != nullptr && input->returnKeyType() == platform::ReturnKeyType::Done;
    std::optional<std::string> spot;
    const auto screens = actions.shownControllers();
    // Only the top-most shown controller is used, and only once its view is loaded, since FreeSpot
    // needs that view to place the tap.
    if (editing != nullptr && !screens.empty() && screens.back()->isViewLoaded()) {
        const auto& screen = screens.back();
        if (const auto point = FreeSpot::near(*window, *screen->view(), *editing)) {
            spot = "`tap " + screen->className() + " at " + number(point->x) + " " + number(point->y) + "`";
        }
    }
    const std::string start = name + " is under the keyboard: put the keyboard away first with ";
    // Four cases follow: both ways to put the keyboard away, only the tap, only `return`, or
    // neither.
    if (spot && returnPutsAway) {
        return start + "`return`, or a tap beside the fields (" + *spot + ")";
    }
    if (spot) {
        return start + "a tap beside the fields (" + *spot + ")";
    }
    if (returnPutsAway) {
        return start + "`return`";
    }
    return name + " is under the keyboard, and nothing beside the fields puts the keyboard away here";
}

}  // namespace marlevo::console
