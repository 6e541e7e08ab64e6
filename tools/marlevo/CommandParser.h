#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/marlevo/Command.h"

namespace marlevo::console {

// Reads console commands from lines of text.
//
// A line is a command name and its arguments, separated by white space. An argument may be
// written in double quotes (with \" and \\ inside) to hold spaces or to start with "#"; the last
// argument of tap, type, alert, expect and snap is the rest of the line as it stands, unless it is
// one quoted text. Blank lines and lines starting with "#" are comments.
class CommandParser {
public:
    struct Result {
        std::optional<Command> command;
        // Why the line is not a command, when command is empty.
        std::string error;
    };

    static Result parse(std::string_view line);

    // One line per form of a command: the form and what it does; with a name, the forms of that
    // command only ("" when no command is called so).
    static std::string help(std::string_view name = {});
    // The commands' names, each once.
    static std::vector<std::string> names();
};

}  // namespace marlevo::console
