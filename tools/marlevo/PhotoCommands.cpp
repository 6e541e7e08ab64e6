/*
 * Cancels the photo picker in the key window on "cancel", or else picks the file the text names.
 * An error from pickFile fails the command.
 */
#include "tools/marlevo/PhotoCommands.h"

#include "platform/ui/ImagePickerController.h"
#include "platform/ui/ScreenActions.h"

namespace marlevo::console {

CommandOutcome PhotoCommands::pick(const Command& command) {
    auto picker = platform::ImagePickerController::presentedInKeyWindow();
    if (!picker) {
        return CommandOutcome::failed("no photo picker is on screen");
    }
    if (command.text == "cancel") {
        picker->cancel();
    } else if (auto error = picker->pickFile(command.text)) {
        return CommandOutcome::failed(*error);
    }
    // Runs until idle, so the pick's effects have landed before the command reports done.
    platform::ScreenActions::runUntilIdle();
    return CommandOutcome::done();
}

}  // namespace marlevo::console
