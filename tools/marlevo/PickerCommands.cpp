/*
 * Turns a wheel of the first picker view found in the key window to a row. The row is chosen by
 * its title, or else by its number.
 */
#include "tools/marlevo/PickerCommands.h"

#include <charconv>

#include "platform/ui/PickerView.h"
#include "platform/ui/ScreenActions.h"
#include "tools/marlevo/CommandSupport.h"

namespace marlevo::console {

CommandOutcome PickerCommands::wheel(const Command& command) {
    auto window = keyWindow();
    if (!window) {
        return failed(kNoWindow);
    }
    platform::ScreenActions actions(window);
    auto* picker = dynamic_cast<platform::PickerView*>(actions.findFirst(
        [](platform::View& view) { return dynamic_cast<platform::PickerView*>(&view) != nullptr; }));
    if (picker == nullptr) {
        return failed("no picker shows");
    }
    // The wheel comes from the command's index, 0 when none was given. An index past the last
    // wheel is refused, and the message gives the wheel count.
    const int component = command.index.value_or(0);
    if (component >= picker->numberOfComponents()) {
        return failed("the picker has " + std::to_string(picker->numberOfComponents()) +
                      " wheels, numbered from 0");
    }
    const std::vector<std::string> titles = picker->titlesOfComponent(component);
    int row = -1;
    // The first row whose title matches exactly wins, and titles are tried before numbers. So if
    // row 0 is titled "3", the text "3" picks row 0.
    for (std::size_t i = 0; i < titles.size(); ++i) {
        if (titles[i] == command.text) {
            row = static_cast<int>(i);
            break;
        }
    }
    if (row < 0) {
        const char* end = command.text.data() + command.text.size();
        auto [stop, error] = std::from_chars(command.text.data(), end, row);
        // The whole text must be a number: "2x" stops early and leaves row at -1.
        if (error != std::errc() || stop != end) {
            row = -1;
        }
    }
    // Row is still -1 when the text is neither a title nor a whole number. Whenever turnWheel
    // returns false, the command fails and names the text.
    if (!picker->turnWheel(component, row)) {
        return failed("wheel " + std::to_string(component) + " has no row " + quoted(command.text));
    }
    return ok();
}

}  // namespace marlevo::console
