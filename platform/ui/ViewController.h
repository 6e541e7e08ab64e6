#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/Geometry.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/StatusBarStyle.h"

namespace platform {

class NavigationController;
class View;

// A screen: owns a view made on first use, and takes part in navigation and presentation.
//
// The view is made lazily by view(): loadView() (a plain view by default), then viewDidLoad(),
// once. It starts at the application frame: the whole screen from OS 7 on, the screen less the
// 20-point status bar (starting at y = 20) before.
//
// Appearance callbacks run in this order for every transition (push, pop, present, dismiss, a
// window root swap): the leaving screen's viewWillDisappear, the arriving screen's viewWillAppear,
// then, when the transition has finished, the leaving screen's viewDidDisappear and the arriving
// screen's viewDidAppear, and last the completion, if any. A transition without animation
// finishes at once; an animated one finishes on the next run-loop turn. A screen only gets
// callbacks that change its state (a screen on screen never gets a second viewWillAppear), and a
// container passes its own callbacks on to the screens it shows.
//
// Presentation: presentViewController covers the window with the presented screen's view (added
// on top, at the application frame); a presenter in no window still presents (links and
// callbacks) but the view goes nowhere. A
// screen inside a container presents from the outermost container; a screen that already presents
// something presents from the top-most presented screen instead. dismissViewController, sent to
// the presenting or to the presented screen, removes everything presented above the presenter,
// which then appears again.
//
// Ownership: a controller holds its children and the screen it presents; the parent and the
// presenter are weak back references.
class ViewController : public std::enable_shared_from_this<ViewController> {
public:
    enum class AppearanceState { Disappeared, Appearing, Appeared, Disappearing };

    ViewController();
    virtual ~ViewController();
    ViewController(const ViewController&) = delete;
    ViewController& operator=(const ViewController&) = delete;

    template <typename T = ViewController, typename... Args>
    static std::shared_ptr<T> make(Args&&... args) {
        return std::make_shared<T>(std::forward<Args>(args)...);
    }

    // The name of the controller's own class, without its namespace ("HomeViewController").
    std::string className() const;

    // The screen's view, made on first use.
    const std::shared_ptr<View>& view();
    bool isViewLoaded() const { return view_ != nullptr; }
    // Replaces the view; loadView overrides use it to install theirs.
    void setView(std::shared_ptr<View> view);
    // Where a screen's view starts, in screen (window) coordinates.
    static Rect applicationFrame();

    const std::string& title() const { return title_; }
    void setTitle(std::string title);
    NavigationItem& navigationItem() { return navigationItem_; }
    const NavigationItem& navigationItem() const { return navigationItem_; }

    // Containment.
    std::shared_ptr<ViewController> parentViewController() const { return parent_.lock(); }
    const std::vector<std::shared_ptr<ViewController>>& childViewControllers() const { return children_; }
    // Adds a child (taking it from any former parent). A controller cannot be its own ancestor.
    void addChildViewController(const std::shared_ptr<ViewController>& child);
    void removeFromParentViewController();
    // The nearest navigation controller among this controller and its ancestors, or nullptr.
    std::shared_ptr<NavigationController> navigationController() const;

    // Presentation.
    void presentViewController(const std::shared_ptr<ViewController>& controller, bool animated,
                               std::function<void()> completion = {});
    void dismissViewController(bool animated, std::function<void()> completion = {});
    // The screen that presented this one or one of its ancestors, or nullptr.
    std::shared_ptr<ViewController> presentingViewController() const;
    // The screen this one or one of its ancestors presents, or nullptr.
    std::shared_ptr<ViewController> presentedViewController() const;

    // Flags and preferences read by containers and the shell.
    bool hidesBottomBarWhenPushed() const { return hidesBottomBarWhenPushed_; }
    void setHidesBottomBarWhenPushed(bool hides) { hidesBottomBarWhenPushed_ = hides; }
    virtual StatusBarStyle preferredStatusBarStyle() const { return StatusBarStyle::Default; }
    virtual bool shouldAutorotate() const { return false; }
    virtual void didReceiveMemoryWarning() {}

    // Appearance, driven by containers, presentation and the window. begin sends viewWillAppear or
    // viewWillDisappear when the state changes, end the matching did-callback; both pass on to the
    // children a container shows.
    AppearanceState appearanceState() const { return appearanceState_; }
    void beginAppearanceTransition(bool appearing, bool animated);
    void endAppearanceTransition();

    // Finishes at once a transition this controller started that waits for the next loop turn.
    void finishPendingTransition();

protected:
    // Makes the view; the default makes a plain view at the application frame. An override calls
    // setView.
    virtual void loadView();
    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool /*animated*/) {}
    virtual void viewDidAppear(bool /*animated*/) {}
    virtual void viewWillDisappear(bool /*animated*/) {}
    virtual void viewDidDisappear(bool /*animated*/) {}

    // Runs right after viewDidLoad; a container installs the views of its children here, so that
    // its own viewDidLoad comes first.
    virtual void containerDidLoadView() {}

    // The children that get this controller's appearance callbacks: none for a plain screen; a
    // navigation controller gives its top screen.
    virtual std::vector<std::shared_ptr<ViewController>> childrenForAppearance() { return {}; }

    // Runs finish now, or on the next loop turn when animated (finishPendingTransition runs it
    // earlier). One transition per controller waits at a time: starting one finishes the last.
    void runTransition(bool animated, std::function<void()> finish);

private:
    std::shared_ptr<ViewController> outermostAncestor();
    std::shared_ptr<ViewController> presentingHostForDismissal();

    std::shared_ptr<View> view_;
    bool loadingView_ = false;
    std::string title_;
    NavigationItem navigationItem_;
    std::weak_ptr<ViewController> parent_;
    std::vector<std::shared_ptr<ViewController>> children_;
    std::weak_ptr<ViewController> presenting_;
    std::shared_ptr<ViewController> presented_;
    bool hidesBottomBarWhenPushed_ = false;
    AppearanceState appearanceState_ = AppearanceState::Disappeared;
    bool lastAppearanceAnimated_ = false;
    std::function<void()> pendingTransition_;
    std::uint64_t pendingTransitionId_ = 0;
};

}  // namespace platform
