#pragma once

namespace platform {
class ScreenRegistry;
}

namespace marlevo {

class ScreenNavigator;

// The client's screens by class name, as menu rows and the console's "open" make them. A screen
// that takes an input reads it from the argument: the article's id, the advertisement page's
// address, the flow of the code steps.
class ScreenClasses {
public:
    // Adds every screen of the client to the registry.
    static void registerAll(platform::ScreenRegistry& registry);
    // Gives the navigator the screens one feature opens of another: the article, the application,
    // the applications of a trade, a pushed message and the login.
    static void registerOpeners(ScreenNavigator& navigator);
};

}  // namespace marlevo
