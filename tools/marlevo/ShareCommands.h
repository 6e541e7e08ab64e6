#pragma once

#include <optional>
#include <string>

#include "tools/marlevo/Command.h"
#include "tools/marlevo/CommandOutcome.h"

namespace marlevo::console {

// A share the share client asked for waits for its result, which the console gives: the screen
// shows a line for it, and "share success|failure|cancel" ends it.
class ShareCommands {
public:
    // "(( share to 微信朋友圈 waits: share success|failure|cancel ))" while a share waits.
    static std::optional<std::string> waitingShareLine();
    static CommandOutcome share(const Command& command);
};

}  // namespace marlevo::console
