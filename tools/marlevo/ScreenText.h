#pragma once

#include <memory>
#include <string>

namespace platform {
class View;
class Window;
}  // namespace platform

namespace marlevo::console {

// The screen of a window as compact text: a first line naming the screens that show
//
//   == NavigationController > LoginViewController ==
//
// then what each view on screen says about itself (platform::ScreenDescription): the navigation
// bar, texts, [buttons], <fields>, list rows by index, (( HUDs )) and the front-most !! alert.
// Secure text never shows, only a dot a character; control characters show escaped.
class ScreenText {
public:
    static std::string render(const std::shared_ptr<platform::Window>& window);
    // The same, telling which alert or action sheet the text shows (nullptr when none).
    static std::string render(const std::shared_ptr<platform::Window>& window,
                              const platform::View*& shownPanel);

    // The screen text without what moves on its own, for telling whether a screen changed: the
    // banner in view ("banner page 2/3  TITLE" reads "banner page ?/3") and a progress bar's
    // fraction ("[#####-----] 50%" reads "[progress]").
    static std::string steady(const std::string& screen);
};

}  // namespace marlevo::console
