#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tools/demo-server/AccountLimits.h"
#include "tools/demo-server/HttpLimits.h"
#include "tools/demo-server/WallClock.h"

namespace marlevo::demo {

// How the server runs: marlevo-demo-server [--host 127.0.0.1] [--port N] [--data DIR] [--memory]
// [--public-url URL] [--publish-every SECONDS] [--throttle BYTES_PER_SECOND] [--sms-code CODE]
// (--help, -h: the usage)
struct ServerOptions {
    std::string host = "127.0.0.1";
    int port = 8080;  // 0: any free port
    // The sample content (demo.json); also where demo.sqlite is kept when storeDir is empty.
    std::filesystem::path dataDir;
    // Where demo.sqlite is kept; empty: in dataDir. The command line sets it to dataDir with --data,
    // else to the user's data folder (defaultStoreDir()).
    std::filesystem::path storeDir;
    bool memory = false;  // a fresh in-memory database; nothing is written
    // The address links in replies and pages start with ("http://host:port/"); empty: where the
    // server listens. Never taken from a request. The download packages, which stream from a port
    // of their own, are sent to plain http on this address's host and that port.
    std::string publicUrl;
    // Publish a new article every so many seconds while running (none: only the sample ones).
    std::optional<double> publishEvery;

    double throttle = 0;  // bytes a second for the generated packages; 0: as fast as it goes
    // Every SMS code issued is this one (4 to 8 digits), so that a scripted session knows it; it is
    // still printed, never replied. None: random codes.
    std::optional<std::string> smsCode;

    HttpLimits http;
    AccountLimitRules accountLimits;
    // Password checks hashed at once, and waiting beyond those; past both they are refused with
    // "STATE" 5. The HTTP workers get as many more, so that waiting checks hold none of theirs.
    unsigned hashingThreads = 2;
    std::size_t hashingQueue = 6;
    std::chrono::seconds sessionLifetime = std::chrono::hours(24 * 30);
    WallClock clock = systemWallClock();

    // Asked for the usage (--help, -h) rather than to run.
    bool help = false;

    static constexpr char kUsage[] =
        "usage: marlevo-demo-server [--host 127.0.0.1] [--port N] [--data DIR] [--memory] [--public-url URL] "
        "[--publish-every SECONDS] [--throttle BYTES_PER_SECOND] [--sms-code CODE]";

    // The options of a command line (without the program name); std::nullopt and a message for
    // anything it does not understand. With --help or -h anywhere, options with help set.
    static std::optional<ServerOptions> parse(const std::vector<std::string>& arguments, std::string& error);
    // The data folder of the source tree, used when --data is not given.
    static std::filesystem::path defaultDataDir();
    // $XDG_DATA_HOME/marlevo-demo-server, by default ~/.local/share/marlevo-demo-server.
    static std::filesystem::path defaultStoreDir();
    // An http or https address with a host, ending in "/" (added when missing); std::nullopt else.
    static std::optional<std::string> publicUrlOf(const std::string& text);
    // The host of such an address, without its port ("demo.example", "[fd00::5]").
    static std::string publicHostOf(const std::string& publicUrl);
};

}  // namespace marlevo::demo
