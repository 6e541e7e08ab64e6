/*
 * Builds and places the single edit menu. show() lays a row of buttons into a dark bar, centres it
 * over the target inside the window, and records the menu weakly in the current app environment.
 * The menu covers the whole window, so a tap outside the bar reaches its acceptTap and hides it.
 */
#include "platform/ui/EditMenu.h"

#include <algorithm>

#include "platform/foundation/AppEnvironment.h"
#include "platform/foundation/BindWeak.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/TextMetrics.h"
#include "platform/ui/Window.h"

namespace platform {

namespace {

// The menu shown in the current environment.
struct EditMenuSlot {
    std::weak_ptr<EditMenu> shown;
};

// One slot per app environment, created on first use; current() reads it without creating it.
EditMenuSlot& editMenuSlot() {
    return AppEnvironment::current().singleton<EditMenuSlot>();
}

constexpr double kEditMenuGap = 4;

}  // namespace

EditMenu::EditMenu(Rect frame) : View(frame), bar_(View::make<View>()) {
    bar_->setBackgroundColor(Color(0.1, 0.1, 0.1, 0.92));
    bar_->layer().cornerRadius = 6;
    bar_->setClipsToBounds(true);
    addSubview(bar_);
}

EditMenu::~EditMenu() {
    // The buttons reach choose through a raw pointer, registered with this menu as owner; taking
    // those targets back keeps a button that outlives the menu from calling into it.
    for (const auto& button : buttons_) {
        button->removeTarget(this);
    }
}

std::shared_ptr<EditMenu> EditMenu::show(std::vector<Item> items, Rect targetInWindow, Window& window) {
    if (items.empty()) {
        return nullptr;
    }
    hideCurrent();
    auto menu = View::make<EditMenu>(window.bounds());
    menu->items_ = std::move(items);

    const Font font = Font::systemFont(kFontSize);
    double x = 0;
    for (std::size_t i = 0; i < menu->items_.size(); ++i) {
        // Each button is as wide as its title plus padding on both sides; buttons sit side by side
        // from x = 0.
        const double width = TextMetrics::lineWidth(menu->items_[i].title, font) + 2 * kItemPadding;
        auto button = View::make<Button>(Rect(x, 0, width, kItemHeight));
        button->setTitle(menu->items_[i].title);
        button->setTitleColor(Color::white());
        button->titleLabel().setFont(font);
        button->addTarget(
            menu.get(), [raw = menu.get(), i](Control&) { raw->choose(i); }, ControlEventTouchUpInside);
        menu->bar_->addSubview(button);
        menu->buttons_.push_back(button);
        x += width;
    }
    const Rect bounds = window.bounds();
    const double width = std::min(x, bounds.width());
    // Target midX 100, bar width 120 and window width 320 give left 40; midX 10 would give -50,
    // clamped to 0.
    double left = std::clamp(targetInWindow.midX() - width / 2, 0.0, std::max(0.0, bounds.width() - width));
    double top = targetInWindow.minY() - kItemHeight - kEditMenuGap;
    // A target at minY 20 gives 20 - 36 - 4 = -20, so the bar goes below the target, capped to end
    // at the window's bottom.
    if (top < 0) {
        top = std::min(targetInWindow.maxY() + kEditMenuGap, bounds.height() - kItemHeight);
    }
    menu->bar_->setFrame(Rect(left, top, width, kItemHeight));
    window.addSubview(menu);
    editMenuSlot().shown = menu;
    return menu;
}

std::shared_ptr<EditMenu> EditMenu::current() {
    auto* slot = AppEnvironment::current().existingSingleton<EditMenuSlot>();
    return slot ? slot->shown.lock() : nullptr;
}

void EditMenu::hideCurrent() {
    if (auto menu = current()) {
        menu->removeFromSuperview();
        editMenuSlot().shown.reset();
    }
}

std::vector<std::string> EditMenu::itemTitles() const {
    std::vector<std::string> titles;
    for (const Item& item : items_) {
        titles.push_back(item.title);
    }
    return titles;
}

std::optional<TapResult> EditMenu::acceptTap() {
    // A menu that is no longer the current one still swallows the tap but leaves the shown menu
    // alone.
    if (current().get() == this) {
        hideCurrent();
    }
    return TapResult{true, {}};
}

void EditMenu::choose(std::size_t index) {
    if (index >= items_.size()) {
        return;
    }
    // Hiding may release the menu: keep what the item needs first.
    std::function<void()> action = items_[index].action;
    auto self = weakSelf(this).lock();
    if (current() == self) {
        hideCurrent();
    }
    if (action) {
        action();
    }
}

}  // namespace platform
