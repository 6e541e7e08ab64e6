/*
 * Records the names of requested sounds for each app environment, reached through that
 * environment's singleton; play appends a name and count tallies exact matches.
 */
#include "platform/ui/SystemSound.h"

#include <algorithm>

#include "platform/foundation/AppEnvironment.h"

namespace platform {

SystemSound& SystemSound::shared() {
    return AppEnvironment::current().singleton<SystemSound>();
}

void SystemSound::play(const std::string& name) {
    played_.push_back(name);
}

std::size_t SystemSound::count(const std::string& name) const {
    return static_cast<std::size_t>(std::count(played_.begin(), played_.end(), name));
}

}  // namespace platform
