#pragma once

#include <memory>
#include <vector>

namespace platform {
class ViewController;
}

namespace marlevo {

// The root screens of the shell's four tabs, in tab order: Home, News, Apps, Mine.
class TabScreens {
public:
    static std::vector<std::shared_ptr<platform::ViewController>> make();
};

}  // namespace marlevo
