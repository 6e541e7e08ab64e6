#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace marlevo::console {

struct ParsedCommandLine;

// The marlevo program's options.
struct CommandLine {
    std::filesystem::path home;         // --home; empty: the environment's default
    std::filesystem::path resources;    // --resources; empty: found next to the program, or built in
    std::optional<std::string> server;  // --server, else $MARLEVO_SERVER
    std::filesystem::path script;       // --script; empty: the terminal or standard input
    bool verbose = false;               // --verbose: the log on standard error too
    bool snapTexts = false;             // --snap-texts: each snap also lists its texts
    bool help = false;

    // Reads the arguments (without the program name). The server's environment variable is
    // read by the caller, so that parsing depends on the arguments alone.
    static ParsedCommandLine parse(const std::vector<std::string>& arguments);
    static std::string usage();
};

struct ParsedCommandLine {
    std::optional<CommandLine> commandLine;
    // Why the arguments are refused, when commandLine is empty.
    std::string error;
};

}  // namespace marlevo::console
