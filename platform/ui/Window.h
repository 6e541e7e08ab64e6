#pragma once

#include <memory>

#include "platform/ui/View.h"

namespace platform {

class ViewController;

// The top of a view tree on screen. Views inside a window are laid out and can be hit.
//
// A window shows a root controller: setting one removes the old root's view (and the views of
// what the old root presented) and adds the new root's view as the top subview, at the
// application frame. Once the window is visible (makeKeyAndVisible), a root swap sends the
// appearance callbacks in the usual order: the leaving screen's will-disappear, the new root's
// will-appear, then the did-callbacks.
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

private:
    std::shared_ptr<ViewController> rootViewController_;
    bool visible_ = false;
};

}  // namespace platform
