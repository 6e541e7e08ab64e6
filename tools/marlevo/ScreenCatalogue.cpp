/*
 * Keeps one factory per class name in a std::map: add stores or overwrites, make runs the named
 * one, and names lists the keys in the map's sorted order.
 */
#include "tools/marlevo/ScreenCatalogue.h"

#include "platform/ui/ViewController.h"

namespace marlevo::console {

void ScreenCatalogue::add(std::string className, Factory factory) {
    factories_[std::move(className)] = std::move(factory);
}

std::shared_ptr<platform::ViewController> ScreenCatalogue::make(const std::string& className,
                                                                const std::string& argument) const {
    const auto found = factories_.find(className);
    // An unknown name gives nullptr without running any factory.
    return found == factories_.end() ? nullptr : found->second(argument);
}

std::vector<std::string> ScreenCatalogue::names() const {
    std::vector<std::string> names;
    for (const auto& entry : factories_) {
        names.push_back(entry.first);
    }
    return names;
}

}  // namespace marlevo::console
