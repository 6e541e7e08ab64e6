/*
 * Keeps a stack of screens as child controllers and shows the top one's view under a bar made in
 * loadView. Every push, pop or replacement builds a new stack and hands it to transition().
 * transition() finishes any pending transition, adds the new screens as children and installs the
 * arriving view below the bar. It then refreshes the bar and runs the transition, whose completion
 * removes the leaving view, ends the appearance callbacks and detaches the screens that left.
 * Before the view is loaded, only the stack and children change. containerDidLoadView later
 * installs the top and fills the bar.
 */
#include "platform/ui/NavigationController.h"

#include <algorithm>
#include <utility>

#include "platform/foundation/BindWeak.h"
#include "platform/foundation/Log.h"

namespace platform {

namespace {

// Linear search by pointer identity. It drops duplicates while a new stack is built, and finds the
// screens that leave it.
bool contains(const std::vector<std::shared_ptr<ViewController>>& list,
              const std::shared_ptr<ViewController>& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

}  // namespace

NavigationController::NavigationController() = default;

NavigationController::~NavigationController() = default;

std::shared_ptr<ViewController> NavigationController::topViewController() const {
    return stack_.empty() ? nullptr : stack_.back();
}

// The bar's hidden state is applied here because setNavigationBarHidden may have run before the
// view existed, when it only stored the flag.
void NavigationController::loadView() {
    auto container = View::make(applicationFrame());
    container->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    bar_ = View::make<NavigationBar>(Rect(0, 0, container->bounds().width(), NavigationBar::defaultHeight()));
    bar_->setAutoresizingMask(AutoresizingFlexibleWidth);
    bar_->setHidden(navigationBarHidden_);
    bar_->setBackAction(bindWeak(this, [](NavigationController& self) { self.popViewController(true); }));
    container->addSubview(bar_);
    setView(container);
}

// transition() skips install while the view is not loaded, so a screen set before loading is
// installed here. Then the bar gets its items.
void NavigationController::containerDidLoadView() {
    if (auto top = topViewController()) {
        install(top);
    }
    updateBar();
}

// Calling view() runs loadView on first use, so the returned bar is never null.
const std::shared_ptr<NavigationBar>& NavigationController::navigationBar() {
    view();
    return bar_;
}

// Taken from the bar's superview, the container. For example, bounds of 320x480 with a 64-point
// bar give (0, 64, 320, 416). The max keeps the height at 0 when the bar is taller than the view.
Rect NavigationController::contentFrame() const {
    if (!isViewLoaded()) {
        return Rect();
    }
    const Rect bounds = bar_->superview()->bounds();
    if (navigationBarHidden_) {
        return bounds;
    }
    const double barHeight = bar_->bounds().height();
    return Rect(0, barHeight, bounds.width(), std::max(0.0, bounds.height() - barHeight));
}

// The flag is stored even before loading; loadView copies it to the bar. Once loaded, the top view
// is resized to the new content frame.
void NavigationController::setNavigationBarHidden(bool hidden, bool /*animated*/) {
    navigationBarHidden_ = hidden;
    if (!isViewLoaded()) {
        return;
    }
    bar_->setHidden(hidden);
    if (auto top = topViewController(); top && top->isViewLoaded()) {
        top->view()->setFrame(contentFrame());
    }
}

// The view goes below the bar so the bar stays in front. It is flexible in both directions so it
// follows the container's size.
void NavigationController::install(const std::shared_ptr<ViewController>& controller) {
    const auto& view = controller->view();
    view->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    view->setFrame(contentFrame());
    this->view()->insertSubviewBelow(view, *bar_);
}

// The previous screen is the one second from the top. For example, the stack [A, B, C] shows C
// with B behind it, and a single screen gets nullptr. The bar does not exist before loading.
void NavigationController::updateBar() {
    if (!bar_) {
        return;
    }
    const std::size_t count = stack_.size();
    bar_->showItems(topViewController(), count > 1 ? stack_[count - 2] : nullptr);
}

std::vector<std::shared_ptr<ViewController>> NavigationController::childrenForAppearance() {
    // Finishing first makes the reported top the settled one, not a screen still mid-transition.
    finishPendingTransition();
    if (auto top = topViewController()) {
        return {top};
    }
    return {};
}

// Nulls and repeats are skipped, and the first occurrence keeps its place. Screens with another
// parent, or presented ones, are logged and left out; screens already children of this controller
// are kept.
void NavigationController::setViewControllers(const std::vector<std::shared_ptr<ViewController>>& controllers,
                                              bool animated) {
    std::vector<std::shared_ptr<ViewController>> stack;
    for (const auto& controller : controllers) {
        if (!controller || contains(stack, controller)) {
            continue;
        }
        auto parent = controller->parentViewController();
        if ((parent && parent.get() != this) || controller->presentingViewController()) {
            Log::warning("NavigationController: " + controller->className() +
                         " is shown elsewhere; left out");
            continue;
        }
        stack.push_back(controller);
    }
    transition(std::move(stack), animated);
}

// Null and this controller itself are ignored. Any screen that already has a parent is refused,
// including one already in this stack.
void NavigationController::pushViewController(const std::shared_ptr<ViewController>& controller,
                                              bool animated) {
    if (!controller || controller.get() == this) {
        return;
    }
    if (controller->parentViewController() || controller->presentingViewController()) {
        Log::warning("NavigationController: " + controller->className() + " is shown elsewhere; not pushed");
        return;
    }
    auto stack = stack_;
    stack.push_back(controller);
    transition(std::move(stack), animated);
}

// Fewer than two screens means only the root (or nothing) is left. Popping to the screen second
// from top removes exactly one, the front of the result.
std::shared_ptr<ViewController> NavigationController::popViewController(bool animated) {
    if (stack_.size() < 2) {
        return nullptr;
    }
    auto popped = popToViewController(stack_[stack_.size() - 2], animated);
    return popped.empty() ? nullptr : popped.front();
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToRootViewController(bool animated) {
    if (stack_.empty()) {
        return {};
    }
    return popToViewController(stack_.front(), animated);
}

// Everything above the found screen is popped, bottom first. For example, [A, B, C, D] popped to B
// returns [C, D] and leaves [A, B]. No transition runs when the screen is already on top.
std::vector<std::shared_ptr<ViewController>> NavigationController::popToViewController(
    const std::shared_ptr<ViewController>& controller, bool animated) {
    auto it = std::find(stack_.begin(), stack_.end(), controller);
    if (it == stack_.end()) {
        return {};
    }
    std::vector<std::shared_ptr<ViewController>> popped(it + 1, stack_.end());
    if (!popped.empty()) {
        transition(std::vector<std::shared_ptr<ViewController>>(stack_.begin(), it + 1), animated);
    }
    return popped;
}

void NavigationController::transition(std::vector<std::shared_ptr<ViewController>> stack, bool animated) {
    // Settling the previous transition first means leaving and the removed list reflect the stack
    // as it now shows.
    finishPendingTransition();
    auto leaving = topViewController();
    std::vector<std::shared_ptr<ViewController>> removed;
    // Screens leaving the stack are collected before stack_ is replaced, so they can be detached
    // after their callbacks.
    for (const auto& controller : stack_) {
        if (!contains(stack, controller)) {
            removed.push_back(controller);
        }
    }
    stack_ = std::move(stack);
    // New screens become children at once, so viewControllers() and each screen's parent change
    // before any animation.
    for (const auto& controller : stack_) {
        if (controller->parentViewController().get() != this) {
            addChildViewController(controller);
        }
    }
    auto arriving = topViewController();

    auto detachRemoved = [this, removed] {
        for (const auto& controller : removed) {
            if (controller->parentViewController().get() == this) {
                controller->removeFromParentViewController();
            }
        }
    };
    // With no view, or with the same top, nothing animates and no appearance callbacks are sent. A
    // top that left the stack only has its view removed.
    if (!isViewLoaded() || leaving == arriving) {
        updateBar();
        if (isViewLoaded() && leaving && !contains(stack_, leaving) && leaving->isViewLoaded()) {
            leaving->view()->removeFromSuperview();
        }
        detachRemoved();
        return;
    }

    // Appearance callbacks are sent only while this controller is appearing or appeared; off
    // screen the views still swap.
    const auto state = appearanceState();
    const bool onScreen = state == AppearanceState::Appeared || state == AppearanceState::Appearing;
    if (arriving) {
        // Loading the arriving view before its will-appear lets the screen's callback see its
        // view.
        arriving->view();
    }
    if (onScreen && leaving) {
        leaving->beginAppearanceTransition(false, animated);
    }
    if (onScreen && arriving) {
        arriving->beginAppearanceTransition(true, animated);
    }
    if (arriving) {
        install(arriving);
    }
    updateBar();

    // Not bound weakly as a whole: the screens coming and going finish their transitions even if
    // this controller is gone by then.
    std::weak_ptr<ViewController> weak = weak_from_this();
    runTransition(animated, [weak, leaving, arriving, removed, onScreen] {
        auto self = std::static_pointer_cast<NavigationController>(weak.lock());
        // The leaving view is removed only if it is still not on top and still inside this view. A
        // later transition may have brought it back.
        if (self && leaving && leaving != self->topViewController() && leaving->isViewLoaded() &&
            leaving->view()->superview() == self->view().get()) {
            leaving->view()->removeFromSuperview();
        }
        if (onScreen && leaving) {
            leaving->endAppearanceTransition();
        }
        if (onScreen && arriving) {
            arriving->endAppearanceTransition();
        }
        // Detaching after did-disappear keeps a popped screen's parent during its callback.
        // Screens re-added meanwhile have a different parent check and stay.
        for (const auto& controller : removed) {
            if (self && controller->parentViewController() == self) {
                controller->removeFromParentViewController();
            }
        }
    });
}

}  // namespace platform
