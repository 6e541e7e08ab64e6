#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "platform/ui/NavigationBar.h"
#include "platform/ui/ViewController.h"

namespace platform {

// A stack of screens with a bar on top. The top screen's view fills the controller's view below
// the bar (the view's height less the bar's), or all of it while the bar is hidden.
//
// Pushing and popping send the appearance callbacks in the usual order (leaving screen's
// will-disappear, arriving screen's will-appear, then their did-callbacks) while the navigation
// controller is itself on screen; off screen the stack just changes. viewControllers() changes at
// once; a popped screen keeps its navigationController() until its did-disappear has run.
class NavigationController : public ViewController {
public:
    NavigationController();
    ~NavigationController() override;

    // A navigation controller (or subclass) with the given root screen.
    template <typename T = NavigationController, typename... Args>
    static std::shared_ptr<T> withRoot(const std::shared_ptr<ViewController>& root, Args&&... args) {
        auto navigation = std::make_shared<T>(std::forward<Args>(args)...);
        navigation->setViewControllers({root}, false);
        return navigation;
    }

    const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return stack_; }
    // Replaces the stack; the new top appears as when pushed.
    void setViewControllers(const std::vector<std::shared_ptr<ViewController>>& controllers, bool animated);
    std::shared_ptr<ViewController> topViewController() const;

    // A screen already in a container or presented is refused with a log line.
    void pushViewController(const std::shared_ptr<ViewController>& controller, bool animated);
    // The popped screen, or nullptr when only the root is left.
    std::shared_ptr<ViewController> popViewController(bool animated);
    // The popped screens, bottom first; empty when the root is on top.
    std::vector<std::shared_ptr<ViewController>> popToRootViewController(bool animated);
    // Pops down to a screen in the stack; empty when it is on top or not in the stack.
    std::vector<std::shared_ptr<ViewController>> popToViewController(
        const std::shared_ptr<ViewController>& controller, bool animated);

    // The bar (made with the view).
    const std::shared_ptr<NavigationBar>& navigationBar();
    bool isNavigationBarHidden() const { return navigationBarHidden_; }
    void setNavigationBarHidden(bool hidden, bool animated = false);
    // Where the top screen's view goes, in the controller's view.
    Rect contentFrame() const;

protected:
    void loadView() override;
    void containerDidLoadView() override;
    std::vector<std::shared_ptr<ViewController>> childrenForAppearance() override;

private:
    void transition(std::vector<std::shared_ptr<ViewController>> stack, bool animated);
    void install(const std::shared_ptr<ViewController>& controller);
    void updateBar();

    std::vector<std::shared_ptr<ViewController>> stack_;
    std::shared_ptr<NavigationBar> bar_;
    bool navigationBarHidden_ = false;
};

}  // namespace platform
