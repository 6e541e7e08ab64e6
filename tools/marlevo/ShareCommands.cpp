/*
 * Lets the console answer share requests the shared ShareClient holds open. waitingShare picks the
 * last request in the client's list without a result; waitingShareLine turns it into the line
 * ScreenText shows, and share completes it with the state the command names, then runs the main
 * loop until idle so the app's reaction is on screen for the next command.
 */
#include "tools/marlevo/ShareCommands.h"

#include "platform/services/ShareClient.h"
#include "platform/ui/ScreenActions.h"

namespace marlevo::console {

namespace {

// The display name each target shows in the waiting line; "?" for a value no case matches.
std::string targetName(platform::ShareTarget target) {
    switch (target) {
        case platform::ShareTarget::SinaWeibo:
            return "新浪微博";
        case platform::ShareTarget::WeChatFriend:
            return "微信好友";
        case platform::ShareTarget::WeChatMoments:
            return "微信朋友圈";
        case platform::ShareTarget::QQFriend:
            return "QQ好友";
    }
    return "?";
}

const platform::ShareClient::ShareRequest* waitingShare() {
    const auto& requests = platform::ShareClient::shared().requests();
    // Scanned from the end, so the last unanswered request wins; the pointer refers into the
    // client's list and is only used before the list changes.
    for (auto it = requests.rbegin(); it != requests.rend(); ++it) {
        if (!it->result) {
            return &*it;
        }
    }
    return nullptr;
}

}  // namespace

std::optional<std::string> ShareCommands::waitingShareLine() {
    const platform::ShareClient::ShareRequest* waiting = waitingShare();
    if (waiting == nullptr) {
        return std::nullopt;
    }
    return "(( share to " + targetName(waiting->target) + " waits: share success|failure|cancel ))";
}

CommandOutcome ShareCommands::share(const Command& command) {
    const platform::ShareClient::ShareRequest* waiting = waitingShare();
    if (waiting == nullptr) {
        return CommandOutcome::failed("no share waits for its result");
    }
    // Any text other than "success" or "failure", an empty one included, answers with Cancel.
    const platform::ShareResponseState state =
        command.text == "success"   ? platform::ShareResponseState::Success
        : command.text == "failure" ? platform::ShareResponseState::Fail
                                    : platform::ShareResponseState::Cancel;
    platform::ShareClient::shared().completeShare(waiting->id, state);
    platform::ScreenActions::runUntilIdle();
    return CommandOutcome::done();
}

}  // namespace marlevo::console
