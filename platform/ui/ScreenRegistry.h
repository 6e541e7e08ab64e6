#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class ViewController;

// Screens by class name: a menu row that names its screen, and the console's "open", make the
// screen through this. The app fills the shared registry at start-up; a name it does not know
// makes nothing.
class ScreenRegistry {
public:
    // Makes the screen; the argument is the opener's one input ("" when none).
    using Factory = std::function<std::shared_ptr<ViewController>(const std::string& argument)>;

    // The current environment's registry.
    static ScreenRegistry& shared();

    // Adds a screen, or replaces the one of that name.
    void add(std::string className, Factory factory);
    bool contains(const std::string& className) const;
    // A new screen of that class, or nullptr when the registry does not know it.
    std::shared_ptr<ViewController> make(const std::string& className,
                                         const std::string& argument = {}) const;
    std::vector<std::string> names() const;

private:
    std::map<std::string, Factory> factories_;
};

}  // namespace platform
