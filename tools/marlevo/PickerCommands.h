#pragma once

#include "tools/marlevo/Command.h"
#include "tools/marlevo/CommandOutcome.h"

namespace marlevo::console {

// The picker on screen: "wheel N ROW|TEXT" turns its wheel N (0 the first) to that row, by its
// number from 0 or by its title, as a finger would.
class PickerCommands {
public:
    static CommandOutcome wheel(const Command& command);
};

}  // namespace marlevo::console
