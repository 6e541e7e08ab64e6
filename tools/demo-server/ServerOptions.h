#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace marlevo::demo {

// How the server runs: marlevo-demo-server [--host 127.0.0.1] [--port N] [--data DIR] [--memory]
// [--publish-every SECONDS]
struct ServerOptions {
    std::string host = "127.0.0.1";
    int port = 8080;  // 0: any free port
    std::filesystem::path dataDir;
    bool memory = false;  // a fresh in-memory database; nothing is written
    // Publish a new article every so many seconds while running (none: only the sample ones).
    std::optional<double> publishEvery;

    static constexpr char kUsage[] =
        "usage: marlevo-demo-server [--host 127.0.0.1] [--port N] [--data DIR] [--memory] "
        "[--publish-every SECONDS]";

    // The options of a command line (without the program name); std::nullopt and a message for
    // anything it does not understand.
    static std::optional<ServerOptions> parse(const std::vector<std::string>& arguments, std::string& error);
    // The data folder of the source tree, used when --data is not given.
    static std::filesystem::path defaultDataDir();
};

}  // namespace marlevo::demo
