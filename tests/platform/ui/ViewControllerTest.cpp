/*
 * Tests the view controller life cycle: lazy view loading at the application frame, present and
 * dismiss with their appearance callbacks, transitions that overlap or outlive their presenter,
 * refused presentations, and parent–child links. Each controller is a RecordingController that
 * appends events such as "B.willAppear(1)" to one shared CallLog, so a test can compare the exact
 * interleaving across controllers; the number in parentheses is the animated flag. Animated
 * transitions finish only when the environment's run loop runs, so tests call runUntilIdle to
 * complete them.
 */
#include "platform/ui/ViewController.h"

#include <gtest/gtest.h>

#include "platform/foundation/AppEnvironment.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "tests/platform/ui/RecordingController.h"
#include "tests/support/TestEnvironment.h"

using namespace platform;
using uitest::CallLog;
using uitest::RecordingController;

namespace {

// An empty subclass, used only to check that className reports the dynamic type's name.
class HomeViewController : public ViewController {};

class ViewControllerTest : public testsupport::EnvironmentTest {
protected:
    // Every controller made here writes to the fixture's single log, so entries from different
    // controllers interleave in call order.
    std::shared_ptr<RecordingController> controller(const std::string& name) {
        return ViewController::make<RecordingController>(name, log);
    }

    // A visible window showing the controller as its root; the log starts empty afterwards.
    void showInWindow(const std::shared_ptr<ViewController>& root) {
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        // Clearing after showing drops the root's own load and appear entries, so each assertion
        // sees only the transition under test.
        log->clear();
    }

    std::shared_ptr<CallLog> log = std::make_shared<CallLog>();
    std::shared_ptr<Window> window = View::make<Window>(Rect(0, 0, 320, 568));
};

}  // namespace

TEST_F(ViewControllerTest, LoadsItsViewOnceAtTheApplicationFrame) {
    struct Case {
        const char* systemVersion;
        Rect frame;
    };
    const Case cases[] = {
        {"6.1", Rect(0, 20, 320, 548)},
        {"7.0", Rect(0, 0, 320, 568)},
        {"8.4", Rect(0, 0, 320, 568)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.systemVersion);
        // Under 6.1 the frame starts 20 points down and is 20 shorter (568 − 20 = 548); from 7.0
        // on it is the whole 320 × 568 window.
        environment_.env().device().systemVersion = c.systemVersion;
        auto screen = controller("A");
        EXPECT_FALSE(screen->isViewLoaded());
        // The first call to view() loads the view; the second returns the same view and the load
        // count stays at 1.
        const auto first = screen->view();
        ASSERT_TRUE(first);
        EXPECT_EQ(screen->view(), first);
        EXPECT_TRUE(screen->isViewLoaded());
        EXPECT_EQ(screen->loads, 1);
        EXPECT_EQ(first->frame(), c.frame);
        EXPECT_EQ(ViewController::applicationFrame(), c.frame);
    }
}

TEST_F(ViewControllerTest, ViewDidLoadSeesTheViewAndAReplacedViewIsKept) {
    class CustomView : public ViewController {
    protected:
        // A loadView override supplies its own 100 × 50 view, which keeps its frame instead of
        // taking the application frame. viewDidLoad runs after it and so sees a height of 50.
        void loadView() override { setView(View::make(Rect(0, 0, 100, 50))); }
        void viewDidLoad() override { heightAtLoad = view()->bounds().height(); }

    public:
        double heightAtLoad = -1;
    };
    auto screen = ViewController::make<CustomView>();
    EXPECT_EQ(screen->view()->frame(), Rect(0, 0, 100, 50));
    EXPECT_EQ(screen->heightAtLoad, 50);
}

TEST_F(ViewControllerTest, NamesItsOwnClass) {
    EXPECT_EQ(ViewController::make<HomeViewController>()->className(), "HomeViewController");
    EXPECT_EQ(ViewController::make()->className(), "ViewController");
}

TEST_F(ViewControllerTest, PresentAndDismissSendCallbacksInThePlatformOrder) {
    for (const bool animated : {false, true}) {
        SCOPED_TRACE(animated);
        auto presenter = controller("A");
        auto presented = controller("B");
        showInWindow(presenter);
        const std::string a = animated ? "(1)" : "(0)";

        int presentCompletions = 0;
        presenter->presentViewController(presented, animated, [&] {
            ++presentCompletions;
            log->push_back("presented");
        });
        const CallLog beforeTurn{"B.viewDidLoad", "A.willDisappear" + a, "B.willAppear" + a};
        const CallLog afterTurn{"B.viewDidLoad",      "A.willDisappear" + a, "B.willAppear" + a,
                                "A.didDisappear" + a, "B.didAppear" + a,     "presented"};
        // Without animation, the whole sequence including the completion runs inside
        // presentViewController. With animation, only the will-events happen at once, and the
        // did-events and completion wait for the run loop.
        EXPECT_EQ(*log, animated ? beforeTurn : afterTurn);
        environment_.loop().runUntilIdle();
        EXPECT_EQ(*log, afterTurn);
        // The completion runs once, even though the loop also runs after a non-animated present
        // has already finished.
        EXPECT_EQ(presentCompletions, 1);

        // The presented view covers the window, on top.
        EXPECT_EQ(window->subviews().back(), presented->view());
        EXPECT_EQ(presented->view()->frame(), window->bounds());
        EXPECT_EQ(presenter->presentedViewController(), presented);
        EXPECT_EQ(presented->presentingViewController(), presenter);

        log->clear();
        presented->dismissViewController(animated, [&] { log->push_back("dismissed"); });
        environment_.loop().runUntilIdle();
        // The leaving screen's did-disappear comes after the presenter's will-appear.
        EXPECT_EQ(*log, (CallLog{"B.willDisappear" + a, "A.willAppear" + a, "B.didDisappear" + a,
                                 "A.didAppear" + a, "dismissed"}));
        // Dismissal removes the presented view from the window and clears both the presenting and
        // presented links.
        EXPECT_EQ(presented->view()->superview(), nullptr);
        EXPECT_EQ(presenter->presentedViewController(), nullptr);
        EXPECT_EQ(presented->presentingViewController(), nullptr);
        log->clear();
    }
}

TEST_F(ViewControllerTest, PresentingWhilePresentingGoesToTheTopMostScreen) {
    auto root = controller("A");
    auto first = controller("B");
    auto second = controller("C");
    showInWindow(root);
    root->presentViewController(first, false);
    log->clear();

    // The root already presents B, so C is presented from B: only B sees disappear events, and the
    // root sees none.
    root->presentViewController(second, false);
    EXPECT_EQ(*log, (CallLog{"C.viewDidLoad", "B.willDisappear(0)", "C.willAppear(0)", "B.didDisappear(0)",
                             "C.didAppear(0)"}));
    EXPECT_EQ(second->presentingViewController(), first);
    EXPECT_EQ(first->presentedViewController(), second);
    EXPECT_EQ(window->subviews().back(), second->view());
    EXPECT_EQ(window->topMostViewController(), second);

    // Dismissing from the root takes everything above it away; only the top and the root see it.
    log->clear();
    // Only the top screen and the root get callbacks; B, in between, is removed from the window
    // without any.
    root->dismissViewController(false);
    EXPECT_EQ(*log,
              (CallLog{"C.willDisappear(0)", "A.willAppear(0)", "C.didDisappear(0)", "A.didAppear(0)"}));
    EXPECT_EQ(first->view()->superview(), nullptr);
    EXPECT_EQ(second->view()->superview(), nullptr);
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_EQ(window->topMostViewController(), root);
}

TEST_F(ViewControllerTest, ATransitionStartedBeforeTheLastOneEndedFinishesItFirst) {
    auto root = controller("A");
    auto modal = controller("B");
    showInWindow(root);
    root->presentViewController(modal, true);
    // The dismiss starts while the animated present is still pending, so the present's did-events
    // run first and then the dismissal's will-events; the final A.didAppear waits for the loop.
    modal->dismissViewController(true);
    EXPECT_EQ(*log, (CallLog{"B.viewDidLoad", "A.willDisappear(1)", "B.willAppear(1)", "A.didDisappear(1)",
                             "B.didAppear(1)", "B.willDisappear(1)", "A.willAppear(1)"}));
    environment_.loop().runUntilIdle();
    EXPECT_EQ(log->back(), "A.didAppear(1)");
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

TEST_F(ViewControllerTest, RefusesToPresentAScreenThatIsAlreadyShown) {
    // Captures log messages so that the refusal text can be checked.
    LogCapture capture;
    auto root = controller("A");
    auto modal = controller("B");
    showInWindow(root);
    root->presentViewController(modal, false);
    log->clear();
    root->presentViewController(modal, false);  // already presented
    root->presentViewController(root, false);   // itself
    auto other = controller("C");
    other->presentViewController(root, false);  // a window's root
    // None of the three refused calls sends any callback.
    EXPECT_TRUE(log->empty());
    EXPECT_TRUE(capture.contains("already shown"));
    EXPECT_EQ(root->presentedViewController(), modal);
    EXPECT_EQ(other->presentedViewController(), nullptr);
}

TEST_F(ViewControllerTest, DismissingWithNothingPresentedDoesNothing) {
    auto root = controller("A");
    showInWindow(root);
    bool completed = false;
    // With nothing presented, the completion is not called either.
    root->dismissViewController(false, [&] { completed = true; });
    EXPECT_TRUE(log->empty());
    EXPECT_FALSE(completed);
}

TEST_F(ViewControllerTest, ScreensInsideAPresentedContainerSeeThePresenter) {
    auto root = controller("A");
    auto inner = controller("B");
    auto navigation = NavigationController::withRoot(inner);
    showInWindow(root);
    root->presentViewController(navigation, false);
    // A screen inside a presented navigation container reports the container's presenter as its
    // own.
    EXPECT_EQ(inner->presentingViewController(), root);
    EXPECT_EQ(inner->navigationController(), navigation);
    EXPECT_EQ(root->presentedViewController(), navigation);
    // A screen inside the container dismisses the whole container.
    inner->dismissViewController(false);
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_EQ(navigation->view()->superview(), nullptr);
}

TEST_F(ViewControllerTest, AWaitingTransitionDoesNotOutliveItsPresenter) {
    auto modal = controller("B");
    {
        auto root = controller("A");
        showInWindow(root);
        root->presentViewController(modal, true,
                                    [] { ADD_FAILURE() << "completion of a dropped presenter"; });
        // Window and root are released before the animated present finishes, while modal stays
        // alive outside the scope. Running the loop afterwards must send no callbacks and no
        // completion.
        window->setRootViewController(nullptr);
        window.reset();
    }
    log->clear();
    environment_.loop().runUntilIdle();
    EXPECT_TRUE(log->empty());
}

TEST_F(ViewControllerTest, KeepsChildrenWithWeakParents) {
    auto parent = controller("P");
    auto child = controller("C");
    parent->addChildViewController(child);
    EXPECT_EQ(child->parentViewController(), parent);
    EXPECT_EQ(parent->childViewControllers(), (std::vector<std::shared_ptr<ViewController>>{child}));
    // Adding the parent as a child of its own child would form a cycle, so the call is refused and
    // the child list stays empty.
    child->addChildViewController(parent);  // a cycle is refused
    EXPECT_TRUE(child->childViewControllers().empty());
    // Children hold their parent weakly, so releasing the last outside reference to the parent
    // leaves the child with no parent.
    parent.reset();
    EXPECT_EQ(child->parentViewController(), nullptr);
}
