#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class ViewController;
}

namespace marlevo::console {

// The screens the console's "open" command can make, by class name.
class ScreenCatalogue {
public:
    // Makes the screen from the "open" command's argument ("" when none).
    using Factory = std::function<std::shared_ptr<platform::ViewController>(const std::string& argument)>;

    // The client's own screens (AppScreens.cpp holds the list).
    static ScreenCatalogue appScreens();

    // Adds a screen, or replaces the one of that name.
    void add(std::string className, Factory factory);
    // A new screen of that class, or nullptr when the catalogue does not know it.
    std::shared_ptr<platform::ViewController> make(const std::string& className,
                                                   const std::string& argument = {}) const;
    std::vector<std::string> names() const;

private:
    std::map<std::string, Factory> factories_;
};

}  // namespace marlevo::console
