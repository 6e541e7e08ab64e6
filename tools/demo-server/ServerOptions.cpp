#include "tools/demo-server/ServerOptions.h"

namespace marlevo::demo {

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
            argument != "--throttle") {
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
        } else if (argument == "--throttle") {
            if (value.size() > 12 || value.find_first_not_of("0123456789") != std::string::npos ||
                std::stoll(value) == 0) {
                error = "--throttle needs a number of bytes a second from 1";
                return std::nullopt;
            }
            options.throttle = static_cast<double>(std::stoll(value));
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
