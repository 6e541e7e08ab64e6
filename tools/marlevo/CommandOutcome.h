#pragma once

#include <optional>
#include <string>

namespace marlevo::console {

// How a console command ended.
struct CommandOutcome {
    bool ok = true;
    bool quit = false;
    // Why the command failed.
    std::string error;
    // Set when the app ended the client itself during the command: its exit status.
    std::optional<int> ended;

    static CommandOutcome done() { return {}; }
    static CommandOutcome failed(std::string why) { return {false, false, std::move(why), std::nullopt}; }
};

}  // namespace marlevo::console
