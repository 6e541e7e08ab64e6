/*
 * Implements the controller's lazily made view, its containment links, presentation and appearance
 * transitions. view() builds the view once through loadView, falling back to the base loadView,
 * then runs viewDidLoad and containerDidLoadView. Presenting picks a host (the outermost ancestor,
 * then up its chain of presented screens), links host and presented screen, sends both
 * will-callbacks and hands the did-callbacks to runTransition. Dismissing collects every screen
 * presented above the host and unlinks them top first in the finishing step. runTransition keeps
 * at most one waiting step per controller, posted to the main loop and tagged with an id so that
 * an outdated post does nothing.
 */
#include "platform/ui/ViewController.h"

#include <typeinfo>

#include "platform/foundation/AppEnvironment.h"
#include "platform/foundation/BindWeak.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/ClassName.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace platform {

namespace {}  // namespace

ViewController::ViewController() = default;

// The children and the presented screen can outlive this controller through other owners, so their
// back links to it are cleared here.
ViewController::~ViewController() {
    for (const auto& child : children_) {
        child->parent_.reset();
    }
    if (presented_) {
        presented_->presenting_.reset();
    }
}

std::string ViewController::className() const {
    return classNameOf(typeid(*this));
}

// Without an app environment a default DeviceInfo decides. From kFirstFullScreenMajorVersion on, a
// 320×480 screen gives (0, 0, 320, 480); before it, (0, kStatusBarHeight, 320, 480 −
// kStatusBarHeight).
Rect ViewController::applicationFrame() {
    DeviceInfo device;
    if (AppEnvironment::exists()) {
        device = AppEnvironment::current().device();
    }
    if (device.systemMajorVersion() >= NavigationBar::kFirstFullScreenMajorVersion) {
        return Rect(0, 0, device.screenWidth, device.screenHeight);
    }
    return Rect(0, NavigationBar::kStatusBarHeight, device.screenWidth,
                device.screenHeight - NavigationBar::kStatusBarHeight);
}

const std::shared_ptr<View>& ViewController::view() {
    // loadingView_ stops a view() call made from inside loadView from starting a second load; that
    // call gets the still-empty view_.
    if (!view_ && !loadingView_) {
        loadingView_ = true;
        loadView();
        // An override that never calls setView still ends with the base class's plain view, so
        // view() returns a view once loading is done.
        if (!view_) {
            ViewController::loadView();
        }
        loadingView_ = false;
        // loadingView_ is already false here, so viewDidLoad and containerDidLoadView get the
        // finished view from view(), and viewDidLoad always runs before containerDidLoadView.
        viewDidLoad();
        containerDidLoadView();
    }
    return view_;
}

void ViewController::loadView() {
    auto view = View::make(applicationFrame());
    view->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    setView(std::move(view));
}

void ViewController::setView(std::shared_ptr<View> view) {
    view_ = std::move(view);
}

void ViewController::setTitle(std::string title) {
    title_ = std::move(title);
    navigationItem_.changed();
}

void ViewController::addChildViewController(const std::shared_ptr<ViewController>& child) {
    // A null child and the controller itself are ignored without a warning.
    if (!child || child.get() == this) {
        return;
    }
    // Climbing the parent chain keeps the tree free of cycles: an ancestor made a child would be
    // its own ancestor.
    for (auto ancestor = parent_.lock(); ancestor; ancestor = ancestor->parent_.lock()) {
        if (ancestor == child) {
            Log::warning("ViewController: refused to add an ancestor as a child");
            return;
        }
    }
    // The former parent may hold the only other reference.
    auto keep = child;  // NOLINT(performance-unnecessary-copy-initialization)
    // Taking the child from its old parent first keeps it listed under one parent; adding it again
    // to the same parent moves it to the end of children_.
    child->removeFromParentViewController();
    child->parent_ = weak_from_this();
    children_.push_back(child);
}

void ViewController::removeFromParentViewController() {
    auto parent = parent_.lock();
    // The back link is cleared even when the parent is already gone.
    parent_.reset();
    if (!parent) {
        return;
    }
    auto& siblings = parent->children_;
    // Only the first entry for this controller is erased.
    for (auto it = siblings.begin(); it != siblings.end(); ++it) {
        if (it->get() == this) {
            siblings.erase(it);
            break;
        }
    }
}

std::shared_ptr<NavigationController> ViewController::navigationController() const {
    // The search starts at the parent and climbs, returning the first NavigationController found.
    for (auto controller = parent_.lock(); controller; controller = controller->parent_.lock()) {
        if (auto navigation = std::dynamic_pointer_cast<NavigationController>(controller)) {
            return navigation;
        }
    }
    return nullptr;
}

std::shared_ptr<ViewController> ViewController::outermostAncestor() {
    auto controller = shared_from_this();
    while (auto parent = controller->parent_.lock()) {
        controller = parent;
    }
    return controller;
}

std::shared_ptr<ViewController> ViewController::presentingViewController() const {
    // The controller's own presenter wins; otherwise the nearest ancestor that was presented
    // answers.
    if (auto presenting = presenting_.lock()) {
        return presenting;
    }
    for (auto controller = parent_.lock(); controller; controller = controller->parent_.lock()) {
        if (auto presenting = controller->presenting_.lock()) {
            return presenting;
        }
    }
    return nullptr;
}

std::shared_ptr<ViewController> ViewController::presentedViewController() const {
    if (presented_) {
        return presented_;
    }
    for (auto controller = parent_.lock(); controller; controller = controller->parent_.lock()) {
        if (controller->presented_) {
            return controller->presented_;
        }
    }
    return nullptr;
}

void ViewController::presentViewController(const std::shared_ptr<ViewController>& controller, bool animated,
                                           std::function<void()> completion) {
    if (!controller || controller.get() == this) {
        Log::warning("ViewController: nothing to present");
        return;
    }
    // A controller that already has a parent, already has a presenter or whose view already sits
    // in a superview is refused, so it is never shown twice.
    if (controller->parent_.lock() || controller->presenting_.lock() ||
        (controller->isViewLoaded() && controller->view_->superview() != nullptr)) {
        Log::warning("ViewController: " + controller->className() + " is already shown; not presented");
        return;
    }
    // Pending transitions along the way are finished first, so a half-done presentation or
    // dismissal has updated presented_ before the chain is read.
    auto host = outermostAncestor();
    host->finishPendingTransition();
    while (host->presented_) {
        host = host->presented_;
        host->finishPendingTransition();
    }
    // Guards against linking a controller to itself.
    if (host == controller) {
        return;
    }
    host->presented_ = controller;
    controller->presenting_ = host;

    // Loading the view before the callbacks puts viewDidLoad ahead of viewWillAppear.
    const auto& arrivingView = controller->view();
    host->beginAppearanceTransition(false, animated);
    controller->beginAppearanceTransition(true, animated);
    // A host with no view or no window still gets the links and callbacks; only adding the view is
    // skipped.
    Window* window = host->isViewLoaded() ? host->view_->window() : nullptr;
    if (window != nullptr) {
        arrivingView->setFrame(applicationFrame());
        window->addSubview(arrivingView);
    }
    // The waiting transition is kept by the host, so it holds the host weakly.
    std::weak_ptr<ViewController> weakHost = host;
    // The presented controller is captured strongly; completion runs only after both
    // did-callbacks.
    host->runTransition(animated, [weakHost, controller, completion = std::move(completion)] {
        if (auto liveHost = weakHost.lock()) {
            liveHost->endAppearanceTransition();
        }
        controller->endAppearanceTransition();
        if (completion) {
            completion();
        }
    });
}

std::shared_ptr<ViewController> ViewController::presentingHostForDismissal() {
    // Starts at this controller, so a presenter or one of its ancestors dismisses what it
    // presents; otherwise the screen that presented this one (or its ancestor) is the host.
    for (auto controller = shared_from_this(); controller; controller = controller->parent_.lock()) {
        if (controller->presented_) {
            return controller;
        }
    }
    return presentingViewController();
}

void ViewController::dismissViewController(bool animated, std::function<void()> completion) {
    auto host = presentingHostForDismissal();
    if (!host) {
        Log::warning("ViewController: " + className() + " presents nothing and was not presented");
        return;
    }
    // Finishing the host's waiting step can run an earlier dismissal, which leaves presented_
    // empty.
    host->finishPendingTransition();
    if (!host->presented_) {
        return;  // the pending transition dismissed it already
    }
    std::vector<std::shared_ptr<ViewController>> chain;
    // The chain runs from the host's presented screen to the top. With A presenting B presenting
    // C, chain is [B, C]: C gets the disappear callbacks, A the appear ones, B none.
    for (auto controller = host->presented_; controller; controller = controller->presented_) {
        controller->finishPendingTransition();
        chain.push_back(controller);
    }
    auto leaving = chain.back();
    leaving->beginAppearanceTransition(false, animated);
    host->beginAppearanceTransition(true, animated);
    // The waiting transition is kept by the host, so it holds the host weakly.
    auto finish = bindWeak(host, [chain, completion = std::move(completion)](ViewController& presenter) {
        // Views are removed and links cleared top first, C before B.
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            const auto& controller = *it;
            if (controller->isViewLoaded()) {
                controller->view_->removeFromSuperview();
            }
            controller->presented_.reset();
            controller->presenting_.reset();
        }
        // presented_ is cleared only if it still points at the chain's first screen, so a screen
        // presented after this dismissal began stays.
        if (presenter.presented_ == chain.front()) {
            presenter.presented_.reset();
        }
        // The leaving screen's viewDidDisappear comes before the host's viewDidAppear, then the
        // completion.
        chain.back()->endAppearanceTransition();
        presenter.endAppearanceTransition();
        if (completion) {
            completion();
        }
    });
    host->runTransition(animated, std::move(finish));
}

void ViewController::beginAppearanceTransition(bool appearing, bool animated) {
    if (appearing) {
        // A repeated begin in the same direction sends nothing and does not reach the children.
        if (appearanceState_ == AppearanceState::Appeared || appearanceState_ == AppearanceState::Appearing) {
            return;
        }
        appearanceState_ = AppearanceState::Appearing;
        // Makes sure the view exists before viewWillAppear.
        view();
        lastAppearanceAnimated_ = animated;
        viewWillAppear(animated);
    } else {
        if (appearanceState_ == AppearanceState::Disappeared ||
            appearanceState_ == AppearanceState::Disappearing) {
            return;
        }
        appearanceState_ = AppearanceState::Disappearing;
        lastAppearanceAnimated_ = animated;
        viewWillDisappear(animated);
    }
    // Children get the callback after this controller's own.
    for (const auto& child : childrenForAppearance()) {
        child->beginAppearanceTransition(appearing, animated);
    }
}

// The animated flag is the one recorded by the last begin; an end with no begin pending returns
// without touching the children.
void ViewController::endAppearanceTransition() {
    const bool animated = lastAppearanceAnimated_;
    if (appearanceState_ == AppearanceState::Appearing) {
        appearanceState_ = AppearanceState::Appeared;
        viewDidAppear(animated);
    } else if (appearanceState_ == AppearanceState::Disappearing) {
        appearanceState_ = AppearanceState::Disappeared;
        viewDidDisappear(animated);
    } else {
        return;
    }
    for (const auto& child : childrenForAppearance()) {
        child->endAppearanceTransition();
    }
}

void ViewController::runTransition(bool animated, std::function<void()> finish) {
    // Finishing the earlier waiting step first keeps one waiting step per controller.
    finishPendingTransition();
    // Without an app environment there is no loop to post to, so even an animated transition
    // finishes at once.
    if (!animated || !AppEnvironment::exists()) {
        finish();
        return;
    }
    pendingTransition_ = std::move(finish);
    // If this step is finished early and a new one starts, the id moves on and this post's check
    // fails, so the post cannot finish the newer step.
    const std::uint64_t id = ++pendingTransitionId_;
    AppEnvironment::current().mainLoop().post(bindWeak(this, [id](ViewController& self) {
        if (self.pendingTransitionId_ == id) {
            self.finishPendingTransition();
        }
    }));
}

void ViewController::finishPendingTransition() {
    if (!pendingTransition_) {
        return;
    }
    auto finish = std::move(pendingTransition_);
    // A moved-from std::function is not guaranteed empty, so it is cleared before finish runs;
    // finish may itself start a new waiting transition.
    pendingTransition_ = nullptr;
    finish();
}

}  // namespace platform
