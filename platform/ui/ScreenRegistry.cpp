/*
 * Keeps one map from class name to factory: add stores or overwrites an entry, make looks the name
 * up and calls its factory with the opener's argument, and names lists the keys in the map's
 * sorted order.
 */
#include "platform/ui/ScreenRegistry.h"

#include "platform/foundation/AppEnvironment.h"
#include "platform/ui/ViewController.h"

namespace platform {

ScreenRegistry& ScreenRegistry::shared() {
    return AppEnvironment::current().singleton<ScreenRegistry>();
}

void ScreenRegistry::add(std::string className, Factory factory) {
    factories_[std::move(className)] = std::move(factory);
}

bool ScreenRegistry::contains(const std::string& className) const {
    return factories_.count(className) != 0;
}

std::shared_ptr<ViewController> ScreenRegistry::make(const std::string& className,
                                                     const std::string& argument) const {
    const auto found = factories_.find(className);
    // An unknown name calls no factory and yields nullptr; a known one returns whatever its
    // factory returns, which may itself be null.
    return found == factories_.end() ? nullptr : found->second(argument);
}

std::vector<std::string> ScreenRegistry::names() const {
    std::vector<std::string> names;
    for (const auto& entry : factories_) {
        names.push_back(entry.first);
    }
    return names;
}

}  // namespace platform
