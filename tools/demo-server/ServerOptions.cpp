/*
 * Turns the server's command-line arguments into a ServerOptions, or into an error message, and
 * works out the default folders and the public address. parse first looks for --help or -h, then
 * walks the arguments in pairs of flag and value, checking each value's form and range. --memory
 * is the only flag that takes no value. publicUrlOf is the check that --public-url goes through.
 * publicHostOf later takes the host back out of an address that has already been checked.
 */
#include "tools/demo-server/ServerOptions.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

namespace marlevo::demo {

namespace {
constexpr char kStoreFolder[] = "marlevo-demo-server";
constexpr char kPublishEvery[] = "--publish-every";
constexpr char kSmsCode[] = "--sms-code";

// A fixed SMS code: 4 to 8 ASCII digits.
bool isSmsCode(const std::string& value) {
    // Any other length, or any character other than an ASCII digit, fails.
    return value.size() >= 4 && value.size() <= 8 &&
           value.find_first_not_of("0123456789") == std::string::npos;
}
}  // namespace

std::optional<ServerOptions> ServerOptions::parse(const std::vector<std::string>& arguments,
                                                  std::string& error) {
    ServerOptions options;
    options.dataDir = defaultDataDir();
    // Help wins wherever it appears, even after bad arguments: "--port x --help" gives help, not
    // an error.
    if (std::find_if(arguments.begin(), arguments.end(), [](const std::string& argument) {
            return argument == "--help" || argument == "-h";
        }) != arguments.end()) {
        options.help = true;
        return options;
    }
    bool dataGiven = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--memory") {
            options.memory = true;
            continue;
        }
        // An unknown flag is reported before its value is looked at.
        if (argument != "--host" && argument != "--port" && argument != "--data" &&
            argument != "--public-url" && argument != kPublishEvery && argument != "--throttle" &&
            argument != kSmsCode) {
            error = "unknown argument: " + argument;
            return std::nullopt;
        }
        if (i + 1 >= arguments.size() || arguments[i + 1].empty()) {
            error = argument + " needs a value";
            return std::nullopt;
        }
        // Consumes the value. A flag given twice keeps its last value.
        const std::string& value = arguments[++i];
        if (argument == "--host") {
            options.host = value;
        } else if (argument == "--data") {
            options.dataDir = value;
            dataGiven = true;
        } else if (argument == "--public-url") {
            const auto url = publicUrlOf(value);
            if (!url) {
                error = "--public-url needs an http or https address, such as http://192.168.1.5:8080/";
                return std::nullopt;
            }
            options.publicUrl = *url;
        } else if (argument == kPublishEvery) {
            // Whole seconds, from one second to a day.
            if (value.size() > 5 || value.find_first_not_of("0123456789") != std::string::npos ||
                std::stoi(value) < 1 || std::stoi(value) > 86400) {
                error = std::string(kPublishEvery) + " needs a number of seconds from 1 to 86400";
                return std::nullopt;
            }
            // At most 5 digits keeps std::stoi within int before the range check.
            options.publishEvery = std::stoi(value);
        } else if (argument == kSmsCode) {
            if (!isSmsCode(value)) {
                error = std::string(kSmsCode) + " needs a code of 4 to 8 digits";
                return std::nullopt;
            }
            options.smsCode = value;
        } else if (argument == "--throttle") {
            // At most 12 digits keeps std::stoll in range; "0" is refused, since 0 means
            // unthrottled.
            if (value.size() > 12 || value.find_first_not_of("0123456789") != std::string::npos ||
                std::stoll(value) == 0) {
                error = "--throttle needs a number of bytes a second from 1";
                return std::nullopt;
            }
            options.throttle = static_cast<double>(std::stoll(value));
        } else {
            // "0" passes, for any free port.
            if (value.size() > 5 || value.find_first_not_of("0123456789") != std::string::npos ||
                std::stoi(value) > 65535) {
                error = "--port needs a number from 0 to 65535";
                return std::nullopt;
            }
            options.port = std::stoi(value);
        }
    }
    // --data moves both the sample content and the database; without it, the database goes to the
    // user's data folder.
    options.storeDir = dataGiven ? options.dataDir : defaultStoreDir();
    return options;
}

std::filesystem::path ServerOptions::defaultDataDir() {
    return MARLEVO_DEMO_DATA_DIR;
}

// XDG_DATA_HOME counts only if it is absolute. Next comes a non-empty HOME, then the passwd entry
// of the current user.
std::filesystem::path ServerOptions::defaultStoreDir() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg != nullptr && std::filesystem::path(xdg).is_absolute()) {
        return std::filesystem::path(xdg) / kStoreFolder;
    }
    std::filesystem::path home;
    if (const char* variable = std::getenv("HOME"); variable != nullptr && *variable != '\0') {
        home = variable;
    } else if (const passwd* user = getpwuid(getuid()); user != nullptr && user->pw_dir != nullptr) {
        home = user->pw_dir;
    }
    // If no home folder is found, home stays empty and the result is the relative path
    // ".local/share/marlevo-demo-server".
    return home / ".local" / "share" / kStoreFolder;
}

std::optional<std::string> ServerOptions::publicUrlOf(const std::string& text) {
    std::string scheme;
    for (const char* known : {"http://", "https://"}) {
        if (text.rfind(known, 0) == 0) {
            scheme = known;
        }
    }
    const bool printable = std::all_of(text.begin(), text.end(), [](char c) {
        return static_cast<unsigned char>(c) > 0x20 && c != 0x7f && c != '"' && c != '<' && c != '>' &&
               c != '\\';
    });
    if (scheme.empty() || !printable || text.size() > 2000) {
        return std::nullopt;
    }
    const std::size_t hostEnd = std::min(text.find('/', scheme.size()), text.size());
    if (hostEnd == scheme.size() || text.find_first_of("?#@") != std::string::npos) {
        return std::nullopt;
    }
    return text.back() == '/' ? text : text + "/";
}

std::string ServerOptions::publicHostOf(const std::string& publicUrl) {
    const std::size_t start = publicUrl.find("://");
    if (start == std::string::npos) {
        return {};
    }
    const std::size_t hostStart = start + 3;
    const std::size_t authorityEnd = std::min(publicUrl.find('/', hostStart), publicUrl.size());
    const std::string authority = publicUrl.substr(hostStart, authorityEnd - hostStart);
    if (authority.empty()) {
        return {};
    }
    if (authority.front() == '[') {
        // If there is no ']', npos + 1 wraps around to 0 and the result is empty.
        return authority.substr(0, authority.find(']') + 1);
    }
    return authority.substr(0, authority.find(':'));
}

}  // namespace marlevo::demo
