#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/View.h"

namespace platform {

class Button;
class Window;

// The small bar of commands that a long press brings up over what was pressed ("Save", "Copy").
// One menu shows at a time, in the key window above the screen: showing another replaces it. A tap
// on an item hides the menu and then runs the item's action; a tap anywhere else in the window
// hides it without running anything.
class EditMenu : public View {
public:
    struct Item {
        std::string title;
        std::function<void()> action;
    };

    static constexpr double kItemHeight = 36;
    static constexpr double kItemPadding = 12;
    static constexpr double kFontSize = 14;

    explicit EditMenu(Rect frame = {});
    ~EditMenu() override;

    // Shows the items in a bar just above the target (in window coordinates), or below it when
    // there is no room above, inside the window. Returns the menu, or nullptr when there is no
    // window or no item.
    static std::shared_ptr<EditMenu> show(std::vector<Item> items, Rect targetInWindow, Window& window);
    // The menu on screen, or nullptr.
    static std::shared_ptr<EditMenu> current();
    // Hides the menu on screen, if any.
    static void hideCurrent();

    const std::vector<std::shared_ptr<Button>>& itemButtons() const { return buttons_; }
    std::vector<std::string> itemTitles() const;

    bool isOverlay() const override { return true; }
    // The backdrop takes every tap that misses the items, and hides the menu.
    std::optional<TapResult> acceptTap() override;

private:
    void choose(std::size_t index);

    std::vector<Item> items_;
    std::shared_ptr<View> bar_;
    std::vector<std::shared_ptr<Button>> buttons_;
};

}  // namespace platform
