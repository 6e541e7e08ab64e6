/*
 * Turns the program's arguments into a CommandLine, stopping at the first bad argument with a
 * message and no CommandLine; it also holds the usage text. Flags take no value. The four options
 * take theirs either after "=" in the same argument or as the next argument, and a later one
 * replaces an earlier one.
 */
#include "tools/marlevo/CommandLine.h"

namespace marlevo::console {

ParsedCommandLine CommandLine::parse(const std::vector<std::string>& arguments) {
    CommandLine line;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // Flags are matched whole before any split on "=", so "--verbose=1" falls through to the
        // check below and is refused.
        if (argument == "--help" || argument == "-h") {
            line.help = true;
            continue;
        }
        if (argument == "--verbose") {
            line.verbose = true;
            continue;
        }
        if (argument == "--snap-texts") {
            line.snapTexts = true;
            continue;
        }
        std::string name = argument;
        std::optional<std::string> value;
        // "=" splits only an argument starting with "--": "--home=/x" gives the name "--home" and
        // the value "/x".
        if (const auto equals = argument.find('=');
            argument.rfind("--", 0) == 0 && equals != std::string::npos) {
            name = argument.substr(0, equals);
            value = argument.substr(equals + 1);
        }
        if (name == "--verbose" || name == "--snap-texts") {
            return {std::nullopt, name + " takes no value"};
        }
        // Anything else is unknown, including a bare word or "-v", and the message shows the
        // argument as it was typed, for example "--hom=x".
        if (name != "--home" && name != "--resources" && name != "--server" && name != "--script") {
            return {std::nullopt, "unknown argument \"" + argument + "\""};
        }
        if (!value) {
            if (i + 1 >= arguments.size()) {
                return {std::nullopt, name + " needs a value"};
            }
            // The pre-increment consumes the value, so the loop does not read it as an option;
            // "--home --verbose" therefore takes "--verbose" as the home folder.
            value = arguments[++i];
        }
        // An empty value, from "--home=" or an empty next argument, is refused rather than kept as
        // an empty path.
        if (value->empty()) {
            return {std::nullopt, name + " needs a value"};
        }
        if (name == "--home") {
            line.home = *value;
        } else if (name == "--resources") {
            line.resources = *value;
        } else if (name == "--server") {
            line.server = *value;
        } else {
            // --script is the only name left at this point.
            line.script = *value;
        }
    }
    return {line, {}};
}

std::string CommandLine::usage() {
    return "usage: marlevo [--home DIR] [--resources DIR] [--server URL] [--script FILE] [--verbose]\n"
           "               [--snap-texts]\n"
           "\n"
           "Runs the Marlevo client and shows its screen as text. Commands come from the prompt\n"
           "(at a terminal), from the script file, or from standard input.\n"
           "\n"
           "  --home DIR        the app's home folder (default $MARLEVO_HOME, else the user's data\n"
           "                    folder: $XDG_DATA_HOME/marlevo or ~/.local/share/marlevo)\n"
           "  --resources DIR   the resources folder (default $MARLEVO_RESOURCES, else the one\n"
           "                    shipped with the program)\n"
           "  --server URL      the server's base URL, in place of BASEURL of URL_Config.plist\n"
           "                    (also $MARLEVO_SERVER)\n"
           "  --script FILE     run the commands of FILE; the first that fails ends the program\n"
           "                    with exit code 1\n"
           "  --verbose         the log on standard error too; it always goes to\n"
           "                    Library/Logs/marlevo.log in the home (named at start)\n"
           "  --snap-texts      each snap FILE.png also writes FILE.texts.tsv: every line of text\n"
           "                    in the picture, where it is, its colour and the pixels behind it\n"
           "  --help            this text\n"
           "\n"
           "A FILE or DIR that starts with ~ is in your home folder. help at the prompt lists the\n"
           "commands; open alone lists the screens open knows.\n";
}

}  // namespace marlevo::console
