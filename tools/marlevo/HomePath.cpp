#include "tools/marlevo/HomePath.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace marlevo::console {

namespace {

// Set by scripts/run to the caller's home when the client runs in a private session whose HOME is a
// temporary folder of its own.
constexpr char kUserHomeVariable[] = "MARLEVO_USER_HOME";

std::string userHome() {
    if (const char* home = std::getenv(kUserHomeVariable); home != nullptr && *home != '\0') {
        return home;
    }
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        return home;
    }
    if (const passwd* account = ::getpwuid(::getuid()); account != nullptr && account->pw_dir != nullptr) {
        return account->pw_dir;
    }
    return {};
}

}  // namespace

std::string HomePath::expanded(std::string_view path) {
    if (path.empty() || path.front() != '~' || (path.size() > 1 && path[1] != '/')) {
        return std::string(path);
    }
    const std::string home = userHome();
    if (home.empty()) {
        return std::string(path);
    }
    // "~/" under a home of "/" stays one slash.
    const bool rootHome = home == "/";
    return rootHome && path.size() > 1 ? std::string(path.substr(1)) : home + std::string(path.substr(1));
}

}  // namespace marlevo::console
