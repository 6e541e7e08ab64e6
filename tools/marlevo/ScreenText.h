#pragma once

#include <memory>
#include <string>

namespace platform {
class Window;
}

namespace marlevo::console {

// The screen of a window as compact text, one thing a line, in the order they stand in the view
// tree (back to front):
//
//   == NavigationController > LoginViewController ==      the screens that show
//   [‹ Back]  Log in  [Help]                              the navigation bar: back item, title, items
//   Welcome                                               a label
//   [Send]  [Cancel #3]                                   buttons (side by side on one line), tag
//   <Phone: 138|>  <Password: ••••>  <(Code)>             fields: placeholder, text, cursor, secure
//   (switch on #4)  (page 2/5)  (loading)                 switches, page controls, spinners
//     0  First row  detail                                table rows by index ("1.2" with sections)
//     (3 more rows below)
//   (( 加载中... ))                                        a progress HUD
//   !! 通知: message  [取消]  [查看]                       an alert or action sheet
//
// Only what is on screen shows; alerts and HUDs do not hide the screen below them. Secure text
// never shows, only a dot a character.
class ScreenText {
public:
    static std::string render(const std::shared_ptr<platform::Window>& window);
};

}  // namespace marlevo::console
