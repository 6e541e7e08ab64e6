#pragma once

#include "tools/marlevo/Command.h"
#include "tools/marlevo/CommandOutcome.h"

namespace marlevo::console {

// The photo picker stands in for the phone's photo album: "pick FILE.png" picks that picture in
// the picker on screen, "pick cancel" cancels it.
class PhotoCommands {
public:
    static CommandOutcome pick(const Command& command);
};

}  // namespace marlevo::console
