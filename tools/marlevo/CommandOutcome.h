#pragma once

#include <string>

namespace marlevo::console {

// How a console command ended.
struct CommandOutcome {
    bool ok = true;
    bool quit = false;
    // Why the command failed.
    std::string error;

    static CommandOutcome done() { return {}; }
    static CommandOutcome failed(std::string why) { return {false, false, std::move(why)}; }
};

}  // namespace marlevo::console
