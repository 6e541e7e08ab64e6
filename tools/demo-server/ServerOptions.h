#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace marlevo::demo {

// How the server runs: marlevo-demo-server [--host 127.0.0.1] [--port N] [--data DIR] [--memory]
// [--throttle BYTES_PER_SECOND]
struct ServerOptions {
    std::string host = "127.0.0.1";
    int port = 8080;  // 0: any free port
    std::filesystem::path dataDir;
    bool memory = false;  // a fresh in-memory database; nothing is written
    double throttle = 0;  // bytes a second for the generated packages; 0: as fast as it goes

    static constexpr char kUsage[] =
        "usage: marlevo-demo-server [--host 127.0.0.1] [--port N] [--data DIR] [--memory] "
        "[--throttle BYTES_PER_SECOND]";

    // The options of a command line (without the program name); std::nullopt and a message for
    // anything it does not understand.
    static std::optional<ServerOptions> parse(const std::vector<std::string>& arguments, std::string& error);
    // The data folder of the source tree, used when --data is not given.
    static std::filesystem::path defaultDataDir();
};

}  // namespace marlevo::demo
