#pragma once

namespace platform {
class ScreenRegistry;
}

namespace marlevo {

// The client's screens by class name, as menu rows and the console's "open" make them. A screen
// that takes an input reads it from the argument: the article's id, the advertisement page's
// address, the flow of the code steps.
class ScreenClasses {
public:
    // Adds every screen of the client to the registry.
    static void registerAll(platform::ScreenRegistry& registry);
};

}  // namespace marlevo
