/*
 * Tests the navigation controller's stack and the appearance callbacks it sends.
 * RecordingController screens write entries such as "R.willAppear(0)" to a shared CallLog, where
 * the number is the animated flag. shownNavigation makes the controller the window's root, shows
 * it and clears the log, so each test sees only the calls it causes. Animated transitions finish
 * on a later run-loop turn, so tests run the environment's loop until idle before they expect the
 * did-callbacks. Also covered: the bar's items, layout below the bar for two system versions,
 * swipe back in the SwipeBack subclass, and modal presentation from inside a stack.
 */
#include "platform/ui/NavigationController.h"

#include <gtest/gtest.h>

#include "platform/foundation/AppEnvironment.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/SwipeBackNavigationController.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "tests/platform/ui/RecordingController.h"
#include "tests/support/TestEnvironment.h"

using namespace platform;
using uitest::CallLog;
using uitest::RecordingController;
using uitest::RecordingNavigation;

namespace {

using Controllers = std::vector<std::shared_ptr<ViewController>>;

class NavigationControllerTest : public testsupport::EnvironmentTest {
protected:
    // Every screen made here writes to the fixture's one log, so the order across screens can be
    // compared.
    std::shared_ptr<RecordingController> controller(const std::string& name) {
        return ViewController::make<RecordingController>(name, log);
    }

    // A navigation controller with the root, shown in a visible window; the log starts empty.
    template <typename T = NavigationController>
    std::shared_ptr<T> shownNavigation(const std::shared_ptr<ViewController>& root) {
        auto navigation = NavigationController::withRoot<T>(root);
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        log->clear();
        return navigation;
    }

    std::shared_ptr<CallLog> log = std::make_shared<CallLog>();
    std::shared_ptr<Window> window = View::make<Window>(Rect(0, 0, 320, 568));
};

}  // namespace

// The window is set up here directly rather than through shownNavigation, so the start-up calls
// stay in the log. The navigation controller loads before its root. Each will-appear and
// did-appear reaches the container first, then the top screen.
TEST_F(NavigationControllerTest, PassesItsOwnAppearanceToTheTopScreen) {
    auto root = controller("R");
    auto navigation = NavigationController::withRoot<RecordingNavigation>(root, "N", log);
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
    EXPECT_EQ(*log, (CallLog{"N.viewDidLoad", "R.viewDidLoad", "N.willAppear(0)", "R.willAppear(0)",
                             "N.didAppear(0)", "R.didAppear(0)"}));
}

// Runs once without animation and once with it, and expects the same order for both. Only the flag
// in each entry differs.
TEST_F(NavigationControllerTest, PushAndPopSendCallbacksInThePlatformOrder) {
    for (const bool animated : {false, true}) {
        SCOPED_TRACE(animated);
        // The suffix matches the number the recording screens log for the animated flag.
        const std::string a = animated ? "(1)" : "(0)";
        auto root = controller("R");
        auto pushed = controller("P");
        auto navigation = shownNavigation(root);

        navigation->pushViewController(pushed, animated);
        EXPECT_EQ(navigation->viewControllers(), (Controllers{root, pushed}));
        EXPECT_EQ(navigation->topViewController(), pushed);
        // For the animated push, the did-callbacks and the removal of the covered view happen
        // here. For the plain push they have already happened, so this adds nothing.
        environment_.loop().runUntilIdle();
        EXPECT_EQ(*log, (CallLog{"P.viewDidLoad", "R.willDisappear" + a, "P.willAppear" + a,
                                 "R.didDisappear" + a, "P.didAppear" + a}));
        EXPECT_EQ(pushed->navigationController(), navigation);
        // Once the push finishes, the covered root's view leaves the container.
        EXPECT_EQ(root->view()->superview(), nullptr);

        log->clear();
        EXPECT_EQ(navigation->popViewController(animated), pushed);
        EXPECT_EQ(navigation->viewControllers(), (Controllers{root}));
        environment_.loop().runUntilIdle();
        EXPECT_EQ(*log, (CallLog{"P.willDisappear" + a, "R.willAppear" + a, "P.didDisappear" + a,
                                 "R.didAppear" + a}));
        EXPECT_EQ(pushed->navigationController(), nullptr);
        EXPECT_EQ(pushed->view()->superview(), nullptr);
        // After the pop, the root's view is back in the container and the popped screen is
        // detached.
        EXPECT_EQ(root->view()->superview(), navigation->view().get());
        log->clear();
    }
}

// The will-callbacks are sent during the push call itself. The did-callback waits for the loop.
TEST_F(NavigationControllerTest, AnAnimatedPushFinishesOnTheNextTurn) {
    auto root = controller("R");
    auto pushed = controller("P");
    auto navigation = shownNavigation(root);
    navigation->pushViewController(pushed, true);
    EXPECT_EQ(*log, (CallLog{"P.viewDidLoad", "R.willDisappear(1)", "P.willAppear(1)"}));
    // Both views are in the container while the transition runs.
    EXPECT_EQ(root->view()->superview(), navigation->view().get());
    EXPECT_EQ(pushed->view()->superview(), navigation->view().get());
    environment_.loop().runUntilIdle();
    EXPECT_EQ(log->back(), "P.didAppear(1)");
}

TEST_F(NavigationControllerTest, APoppedScreenKeepsItsNavigationControllerUntilItHasDisappeared) {
    // Records, in each disappear callback, whether the screen can still reach its navigation
    // controller.
    class Watching : public ViewController {
    public:
        std::vector<bool> hadNavigation;

    protected:
        void viewWillDisappear(bool) override { hadNavigation.push_back(navigationController() != nullptr); }
        void viewDidDisappear(bool) override { hadNavigation.push_back(navigationController() != nullptr); }
    };
    auto watching = ViewController::make<Watching>();
    auto navigation = shownNavigation(controller("R"));
    navigation->pushViewController(watching, false);
    // The pop is animated, so the disappear callbacks come from the loop turn. Even then, the link
    // must last through both of them.
    navigation->popViewController(true);
    environment_.loop().runUntilIdle();
    EXPECT_EQ(watching->hadNavigation, (std::vector<bool>{true, true}));
    EXPECT_EQ(watching->navigationController(), nullptr);
}

// A pop over several screens returns the removed ones in stack order. Only the leaving top and the
// arriving screen get callbacks; screens between them are dropped without any.
TEST_F(NavigationControllerTest, PopToRootAndPopToOnlyTellTheTopAndTheArrivingScreen) {
    auto root = controller("R");
    auto b = controller("B");
    auto c = controller("C");
    auto d = controller("D");
    auto navigation = shownNavigation(root);
    for (const auto& screen : {b, c, d}) {
        navigation->pushViewController(screen, false);
    }
    log->clear();

    EXPECT_EQ(navigation->popToViewController(b, false), (Controllers{c, d}));
    EXPECT_EQ(*log,
              (CallLog{"D.willDisappear(0)", "B.willAppear(0)", "D.didDisappear(0)", "B.didAppear(0)"}));
    EXPECT_EQ(navigation->viewControllers(), (Controllers{root, b}));
    // C was removed from the middle without callbacks, yet it is still detached from its parent.
    EXPECT_EQ(c->parentViewController(), nullptr);

    // C can be pushed again after its earlier removal.
    navigation->pushViewController(c, false);
    log->clear();
    EXPECT_EQ(navigation->popToRootViewController(true), (Controllers{b, c}));
    environment_.loop().runUntilIdle();
    EXPECT_EQ(*log,
              (CallLog{"C.willDisappear(1)", "R.willAppear(1)", "C.didDisappear(1)", "R.didAppear(1)"}));
    EXPECT_EQ(navigation->viewControllers(), (Controllers{root}));

    // Nothing to pop: no callbacks, nothing returned.
    log->clear();
    EXPECT_EQ(navigation->popViewController(false), nullptr);
    EXPECT_TRUE(navigation->popToRootViewController(false).empty());
    EXPECT_TRUE(navigation->popToViewController(d, false).empty());  // not in the stack
    EXPECT_TRUE(log->empty());
}

// This navigation controller is never put in a window, so it has no view while the stack changes.
TEST_F(NavigationControllerTest, OffScreenTheStackChangesWithoutCallbacks) {
    auto root = controller("R");
    auto pushed = controller("P");
    auto navigation = NavigationController::withRoot(root);
    navigation->pushViewController(pushed, true);
    environment_.loop().runUntilIdle();
    EXPECT_EQ(navigation->viewControllers(), (Controllers{root, pushed}));
    EXPECT_TRUE(log->empty());  // not even a view load: the navigation controller has no view yet
    // Loading the view places only the top screen's view in the container. The root's view stays
    // unloaded.
    navigation->view();
    EXPECT_EQ(pushed->view()->superview(), navigation->view().get());
    EXPECT_FALSE(root->isViewLoaded());
}

// Three pushes are refused: a screen already in this stack, the root of another stack, and the
// navigation controller itself. None of them changes the stack or sends a callback.
TEST_F(NavigationControllerTest, RefusesAScreenThatIsShownElsewhere) {
    auto root = controller("R");
    auto navigation = shownNavigation(root);
    auto other = NavigationController::withRoot(controller("X"));
    navigation->pushViewController(root, false);                        // already in the stack
    navigation->pushViewController(other->topViewController(), false);  // in another stack
    navigation->pushViewController(navigation, false);                  // itself
    EXPECT_EQ(navigation->viewControllers(), (Controllers{root}));
    EXPECT_TRUE(log->empty());
}

TEST_F(NavigationControllerTest, LaysTheTopViewOutBelowTheVisibleBar) {
    struct Case {
        const char* systemVersion;
        Rect navigationFrame;
        double barHeight;
        Rect content;
    };
    // On 8.4 the container fills the window and the 64-point bar spans the status bar, so the
    // content is 568 − 64 = 504 high. On 6.1 the container starts at y 20 and is 548 high, and the
    // bar is 44, so the content is 548 − 44 = 504 high too.
    const Case cases[] = {
        {"8.4", Rect(0, 0, 320, 568), 64, Rect(0, 64, 320, 504)},
        {"6.1", Rect(0, 20, 320, 548), 44, Rect(0, 44, 320, 504)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.systemVersion);
        // The device's system version is set before the navigation controller is made and shown,
        // so layout uses it.
        environment_.env().device().systemVersion = c.systemVersion;
        auto root = controller("R");
        auto pushed = controller("P");
        auto navigation = shownNavigation(root);
        EXPECT_EQ(navigation->view()->frame(), c.navigationFrame);
        EXPECT_EQ(navigation->navigationBar()->frame(), Rect(0, 0, 320, c.barHeight));
        EXPECT_EQ(root->view()->frame(), c.content);
        navigation->pushViewController(pushed, false);
        EXPECT_EQ(pushed->view()->frame(), c.content);

        // Hiding is animated, yet the frames change at once. With the bar hidden, the content
        // fills the container's full height.
        navigation->setNavigationBarHidden(true, true);
        EXPECT_TRUE(navigation->navigationBar()->isHidden());
        EXPECT_EQ(pushed->view()->frame(), Rect(0, 0, 320, c.navigationFrame.height()));
        navigation->popViewController(false);
        EXPECT_EQ(root->view()->frame(), Rect(0, 0, 320, c.navigationFrame.height()));
        navigation->setNavigationBarHidden(false);
        EXPECT_EQ(root->view()->frame(), c.content);
        // The bar stays above the screens.
        EXPECT_EQ(navigation->view()->subviews().back(), navigation->navigationBar());
    }
}

// The bar shows the top screen's title. On a pushed screen it also shows a back item named after
// the screen below.
TEST_F(NavigationControllerTest, TheBarShowsTheTopScreensItemAndABackItem) {
    auto root = controller("R");
    root->setTitle("Home");
    auto navigation = shownNavigation(root);
    const auto& bar = navigation->navigationBar();
    EXPECT_EQ(bar->title(), "Home");
    EXPECT_FALSE(bar->showsBackItem());

    auto pushed = controller("P");
    pushed->navigationItem().setTitle("Detail");
    navigation->pushViewController(pushed, false);
    EXPECT_EQ(bar->title(), "Detail");
    EXPECT_TRUE(bar->showsBackItem());
    EXPECT_EQ(bar->backItemTitle(), "Home");

    // Later changes of the item show at once.
    pushed->navigationItem().setTitle("Other");
    EXPECT_EQ(bar->title(), "Other");
    pushed->navigationItem().setHidesBackButton(true);
    EXPECT_FALSE(bar->showsBackItem());
    // With the back button hidden, tapping the back item does nothing and reports false.
    EXPECT_FALSE(bar->tapBackItem());
    pushed->navigationItem().setHidesBackButton(false);

    // A custom left item replaces the back item and sits in the bar at its own size.
    int taps = 0;
    auto button = View::make(Rect(0, 0, 44, 44));
    // The item's own view is placed in the bar at its given 44×44 size, at the side margin and
    // below the 20-point status band.
    pushed->navigationItem().setLeftBarButtonItem(BarButtonItem{"", "top-back", button, [&] { ++taps; }});
    EXPECT_FALSE(bar->showsBackItem());
    EXPECT_EQ(button->superview(), bar.get());
    EXPECT_EQ(button->frame(), Rect(NavigationBar::kSideMargin, 20, 44, 44));
    bar->leftBarButtonItem()->tap();
    EXPECT_EQ(taps, 1);

    // Removing the custom item takes its view out of the bar, and the back item returns.
    pushed->navigationItem().setLeftBarButtonItem(std::nullopt);
    EXPECT_EQ(button->superview(), nullptr);
    EXPECT_TRUE(bar->tapBackItem());  // pops, animated
    environment_.loop().runUntilIdle();
    EXPECT_EQ(navigation->viewControllers(), (Controllers{root}));
    EXPECT_EQ(bar->title(), "Home");
    // The popped screen's item no longer drives the bar.
    pushed->navigationItem().setTitle("Gone");
    EXPECT_EQ(bar->title(), "Home");
}

// Each bar copies the shared appearance when it is made. A bar made earlier keeps the default, and
// later changes to the appearance do not reach it.
TEST_F(NavigationControllerTest, BarsTakeTheAppearanceSetBeforeTheyAreMade) {
    auto before = NavigationController::withRoot(controller("A"));
    const auto& early = before->navigationBar();

    auto& appearance = NavigationBarAppearance::shared();
    appearance.tintColor = Color(1, 1, 1, 1);
    appearance.titleFont = Font::boldSystemFont(18);
    appearance.titleColor = Color(1, 1, 1, 1);
    appearance.backgroundImageName = "Nav_bgIMG_ios7";

    auto after = NavigationController::withRoot(controller("B"));
    EXPECT_EQ(after->navigationBar()->appearance(), appearance);
    EXPECT_EQ(after->navigationBar()->appearance().backgroundImageName, "Nav_bgIMG_ios7");
    EXPECT_EQ(early->appearance(), NavigationBarAppearance{});
}

// Swipe back refuses when only the root is on the stack. Otherwise it pops with the same animated
// callbacks as popViewController(true).
TEST_F(NavigationControllerTest, SwipeBackPopsLikeAnAnimatedPop) {
    auto root = controller("R");
    auto pushed = controller("P");
    auto navigation = shownNavigation<SwipeBackNavigationController>(root);
    EXPECT_FALSE(navigation->swipeBack());  // only the root
    navigation->pushViewController(pushed, false);
    log->clear();

    EXPECT_TRUE(navigation->swipeBack());
    environment_.loop().runUntilIdle();
    EXPECT_EQ(*log,
              (CallLog{"P.willDisappear(1)", "R.willAppear(1)", "P.didDisappear(1)", "R.didAppear(1)"}));
    EXPECT_EQ(navigation->viewControllers(), (Controllers{root}));
}

TEST_F(NavigationControllerTest, SwipeBackFollowsTheFlagAndTheTopScreensHandOver) {
    struct Case {
        const char* name;
        bool enabled;
        std::optional<bool> handOverAnswer;  // nothing: no hand-over installed
        bool pops;
    };
    // The enabled flag is checked before the hand-over. A disabled swipe never pops, whatever the
    // hand-over would answer.
    const Case cases[] = {
        {"enabled, no hand-over", true, std::nullopt, true},      {"disabled", false, std::nullopt, false},
        {"hand-over lets it through", true, true, true},          {"hand-over keeps it", true, false, false},
        {"disabled wins over the hand-over", false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto pushed = controller("P");
        auto navigation = shownNavigation<SwipeBackNavigationController>(controller("R"));
        navigation->pushViewController(pushed, false);
        navigation->setSwipeBackEnabled(c.enabled);
        EXPECT_EQ(navigation->isSwipeBackEnabled(), c.enabled);
        if (c.handOverAnswer) {
            // The answer is copied into the lambda, so the lambda does not depend on the case it
            // came from.
            navigation->setSwipeBackAllowed(pushed, [answer = *c.handOverAnswer] { return answer; });
        }
        EXPECT_EQ(navigation->swipeBack(), c.pops);
        environment_.loop().runUntilIdle();
        // The stack size after the loop confirms that the returned answer matched what actually
        // happened.
        EXPECT_EQ(navigation->viewControllers().size(), c.pops ? 1u : 2u);
    }
}

TEST_F(NavigationControllerTest, AHandOverOnlyCountsWhileItsScreenIsOnTop) {
    auto paged = controller("Paged");
    auto navigation = shownNavigation<SwipeBackNavigationController>(controller("R"));
    navigation->pushViewController(paged, false);
    double offset = 320;
    // The offset is captured by reference, so each question reads its current value. With this
    // offset, the swipe is allowed only once the value drops to 0 or below.
    navigation->setSwipeBackAllowed(paged, [&offset] { return offset <= 0; });
    EXPECT_FALSE(navigation->canSwipeBack());
    offset = 0;
    EXPECT_TRUE(navigation->canSwipeBack());
    offset = 320;

    // A screen pushed above the paged one swipes freely.
    auto detail = controller("D");
    // The hand-over belongs to the paged screen. With detail on top it is not asked, so the swipe
    // pops even at offset 320.
    navigation->pushViewController(detail, false);
    EXPECT_TRUE(navigation->swipeBack());
    environment_.loop().runUntilIdle();
    EXPECT_EQ(navigation->topViewController(), paged);
    EXPECT_FALSE(navigation->swipeBack());

    // Removing the hand-over lets the swipe through again.
    navigation->setSwipeBackAllowed(paged, {});
    EXPECT_TRUE(navigation->swipeBack());
}

// Presenting from a pushed screen makes the navigation controller the presenter. The container and
// its top screen both get disappear callbacks, and on dismissal they get the matching appear
// callbacks, container first.
TEST_F(NavigationControllerTest, PresentingFromAPushedScreenCoversTheWholeStack) {
    auto root = controller("R");
    auto pushed = controller("P");
    auto modal = controller("M");
    auto navigation = NavigationController::withRoot<RecordingNavigation>(root, "N", log);
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
    navigation->pushViewController(pushed, false);
    log->clear();

    pushed->presentViewController(modal, false);
    EXPECT_EQ(*log, (CallLog{"M.viewDidLoad", "N.willDisappear(0)", "P.willDisappear(0)", "M.willAppear(0)",
                             "N.didDisappear(0)", "P.didDisappear(0)", "M.didAppear(0)"}));
    EXPECT_EQ(modal->presentingViewController(), navigation);
    EXPECT_EQ(pushed->presentedViewController(), modal);

    log->clear();
    modal->dismissViewController(false);
    EXPECT_EQ(*log, (CallLog{"M.willDisappear(0)", "N.willAppear(0)", "P.willAppear(0)", "M.didDisappear(0)",
                             "N.didAppear(0)", "P.didAppear(0)"}));
}

// The presented stack is the visible one, so a push inside it sends the usual callbacks to its own
// screens. The pushed screen reports the outer navigation controller as its presenter.
TEST_F(NavigationControllerTest, PushingInsideAPresentedNavigationControllerSendsCallbacks) {
    auto root = controller("R");
    auto inner = controller("I");
    auto pushed = controller("P");
    auto presented = NavigationController::withRoot(inner);
    auto navigation = shownNavigation(root);
    navigation->presentViewController(presented, false);
    log->clear();
    presented->pushViewController(pushed, false);
    EXPECT_EQ(*log, (CallLog{"P.viewDidLoad", "I.willDisappear(0)", "P.willAppear(0)", "I.didDisappear(0)",
                             "P.didAppear(0)"}));
    EXPECT_EQ(pushed->presentingViewController(), navigation);
}
