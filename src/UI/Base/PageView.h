#pragma once

#include <string>
#include <string_view>

namespace platform {
class ViewController;
}

namespace marlevo {

// A main screen's page view for the analytics client: begun when the screen has come on screen,
// ended when it has gone, under its fixed name, a hyphen and its class name in square brackets
// ("首页-[HomeViewController]").
class PageView {
public:
    static std::string label(std::string_view name, const platform::ViewController& screen);
    static void begin(std::string_view name, const platform::ViewController& screen);
    static void end(std::string_view name, const platform::ViewController& screen);
};

}  // namespace marlevo
