#pragma once

#include <memory>

#include "platform/ui/View.h"

namespace platform {

class KeyboardView;
class ViewController;

// The top of a view tree on screen. Views inside a window are laid out and can be hit.
//
// A window shows a root controller: setting one removes the old root's view (and the views of
// what the old root presented) and adds the new root's view as the top subview, at the
// application frame. Once the window is visible (makeKeyAndVisible), a root swap sends the
// appearance callbacks in the usual order: the leaving screen's will-disappear, the new root's
// will-appear, then the did-callbacks.
//
// While one of its fields is first responder the keyboard lies over the window, in front of
// everything it holds: a touch there lands on the keyboard and never reaches the views under it.
class Window : public View {
public:
    using View::View;
    ~Window() override;

    const std::shared_ptr<ViewController>& rootViewController() const { return rootViewController_; }
    void setRootViewController(std::shared_ptr<ViewController> controller);

    // Shows the window and makes it the application's key window; the root appears.
    void makeKeyAndVisible();
    bool isVisible() const { return visible_; }
    bool isKeyWindow() const;

    // The screen the user sees: the root's top-most presented controller, or the root itself;
    // nullptr without a root.
    std::shared_ptr<ViewController> topMostViewController() const;

    // The keyboard over the window while one of its fields is first responder, in the layout that
    // field asks for, across the bottom of the screen (its frame in the window's coordinates);
    // nullptr while none of its fields is edited.
    std::shared_ptr<KeyboardView> keyboard() const;
    // The keyboard where it lies over the point, else the view tree's answer.
    View* hitTest(Point point) override;

private:
    std::shared_ptr<ViewController> rootViewController_;
    // The one keyboard view keyboard() hands out, kept so that a hit on it stays valid.
    mutable std::shared_ptr<KeyboardView> keyboard_;
    bool visible_ = false;
};

}  // namespace platform
