#include "tools/demo-server/ServerOptions.h"

namespace marlevo::demo {

namespace {

constexpr char kPublishEvery[] = "--publish-every";

}  // namespace

std::optional<ServerOptions> ServerOptions::parse(const std::vector<std::string>& arguments,
                                                  std::string& error) {
    ServerOptions options;
    options.dataDir = defaultDataDir();
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--memory") {
            options.memory = true;
            continue;
        }
        if (argument != "--host" && argument != "--port" && argument != "--data" &&
            argument != kPublishEvery) {
            error = "unknown argument: " + argument;
            return std::nullopt;
        }
        if (i + 1 >= arguments.size() || arguments[i + 1].empty()) {
            error = argument + " needs a value";
            return std::nullopt;
        }
        const std::string& value = arguments[++i];
        if (argument == "--host") {
            options.host = value;
        } else if (argument == "--data") {
            options.dataDir = value;
        } else if (argument == kPublishEvery) {
            // Whole seconds, from one second to a day.
            if (value.size() > 5 || value.find_first_not_of("0123456789") != std::string::npos ||
                std::stoi(value) < 1 || std::stoi(value) > 86400) {
                error = std::string(kPublishEvery) + " needs a number of seconds from 1 to 86400";
                return std::nullopt;
            }
            options.publishEvery = std::stoi(value);
        } else {
            if (value.size() > 5 || value.find_first_not_of("0123456789") != std::string::npos ||
                std::stoi(value) > 65535) {
                error = "--port needs a number from 0 to 65535";
                return std::nullopt;
            }
            options.port = std::stoi(value);
        }
    }
    return options;
}

std::filesystem::path ServerOptions::defaultDataDir() {
    return MARLEVO_DEMO_DATA_DIR;
}

}  // namespace marlevo::demo
