#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/IndexPath.h"
#include "tools/marlevo/Command.h"
#include "tools/marlevo/CommandOutcome.h"
#include "tools/marlevo/ConsoleSettings.h"

namespace platform {
class View;
}  // namespace platform

namespace marlevo::console {

// The console commands that act on the screen of the application's key window as a finger
// would: tap, row, type, erase, back, swipe, scroll, tab and open. Each asks the views on screen what
// they take (a tap, typed text, a row, a drag) and runs the main loop until idle afterwards.
class ScreenCommands {
public:
    explicit ScreenCommands(const ConsoleSettings& settings) : settings_(settings) {}

    CommandOutcome tap(const Command& command);
    // "drag VIEW X1 Y1 X2 Y2 ...": a finger over the view through the points.
    CommandOutcome drag(const Command& command);
    CommandOutcome tapRow(const Command& command);
    // "delete S N": a swipe-delete of the row of the front-most list that has it.
    CommandOutcome deleteRow(const Command& command);
    // "hold row S N": a finger held on the row (on what in it takes a long press) until the press
    // is recognised, then lifted.
    CommandOutcome hold(const Command& command);
    CommandOutcome type(const Command& command);
    // Empties the field in one change, as the user deleting its text would (editing it first).
    CommandOutcome clear(const Command& command);
    CommandOutcome back();
    CommandOutcome swipe(const Command& command);
    // "scroll up|down" drags the front-most list; "scroll end" shows its last row.
    CommandOutcome scroll(const Command& command);
    // "erase [N]": the last N characters of the field being edited, one backspace each.
    CommandOutcome erase(const Command& command);
    CommandOutcome tab(const Command& command);
    CommandOutcome open(const Command& command);
    // The class names open knows (the settings' screens and the app's), in order.
    std::vector<std::string> knownScreens() const;

    // The text field a command names (by tag, else by its placeholder or text, exactly or in
    // part, or "*" for the one being edited) on the key window's screen, or nullptr.
    static std::shared_ptr<platform::View> findField(const Target& target);
    // The view a command names: by tag, else the front-most that shows the text (exactly, then in
    // part), or the picture of that name, or is of that class; nullptr with the reason in why.
    static std::shared_ptr<platform::View> findView(const Target& target, std::string& why);

private:
    // "tap TEXT in row S N": what shows the text inside that row's cell.
    CommandOutcome tapInRow(const Command& command);
    // "tap VIEW at X Y".
    CommandOutcome tapAt(const Command& command);
    // The front-most list with the row, and the row's cell scrolled into view.
    std::shared_ptr<platform::View> rowCell(const platform::IndexPath& path, std::string& why);

    const ConsoleSettings& settings_;
};

}  // namespace marlevo::console
