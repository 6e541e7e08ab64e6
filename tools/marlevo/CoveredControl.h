#pragma once

#include <optional>
#include <string>

namespace platform {
class ScreenActions;
class View;
}  // namespace platform

namespace marlevo::console {

// Why a tap does not reach a control that shows on screen, in a person's words, with a way to it
// that works: something lies over it, the keyboard (put it away with a tap on a free spot beside
// the fields, or with `return` where the field's return key ends the editing) or a panel open over
// the screen (an alert, an action sheet or a share panel, answered with `alert BUTTON`).
class CoveredControl {
public:
    // Why the tap on the view, which the command calls name, failed: what covers it, or else the
    // reason the screen actions give.
    static std::string whyNotTapped(platform::ScreenActions& actions, const platform::View& view,
                                    const std::string& name);
    // For a text that nothing on screen shows: when a panel is open and a view under it shows the
    // text, what covers it; else nullopt.
    static std::optional<std::string> underPanel(platform::ScreenActions& actions, const std::string& text);

private:
    static std::string underKeyboard(platform::ScreenActions& actions, const std::string& name);
    // "NAME is under the share panel "更多": ..." while a panel is open over the screen and the
    // view is not part of it; nullopt otherwise.
    static std::optional<std::string> panelOver(platform::ScreenActions& actions, const platform::View& view,
                                                const std::string& name);
};

}  // namespace marlevo::console
