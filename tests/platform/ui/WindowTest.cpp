/*
 * Tests the window's handling of its root controller: loading it, showing it when the window
 * becomes visible, and swapping it for another. It also checks that alerts, sheets and HUDs stay
 * above whatever a shell adds later. Each test has a fresh 320x568 window and one CallLog that
 * every RecordingController writes to as "Name.callback(arg)". Clearing the log after set-up
 * leaves only the calls of the step under test.
 */
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/ProgressHUD.h"
#include "tests/platform/ui/RecordingController.h"
#include "tests/support/TestEnvironment.h"

using namespace platform;
using uitest::CallLog;
using uitest::RecordingController;

namespace {

class WindowTest : public testsupport::EnvironmentTest {
protected:
    // Each controller made here writes its callbacks, under its name, into the fixture's shared
    // log.
    std::shared_ptr<RecordingController> controller(const std::string& name) {
        return ViewController::make<RecordingController>(name, log);
    }

    std::shared_ptr<CallLog> log = std::make_shared<CallLog>();
    std::shared_ptr<Window> window = View::make<Window>(Rect(0, 0, 320, 568));
};

}  // namespace

TEST_F(WindowTest, TheRootAppearsWhenTheWindowIsMadeVisible) {
    auto root = controller("A");
    window->setRootViewController(root);
    // Setting the root loads its view even while the window is hidden. Appearance waits until the
    // window is shown.
    EXPECT_EQ(*log, (CallLog{"A.viewDidLoad"}));
    EXPECT_EQ(window->subviews().back(), root->view());
    window->makeKeyAndVisible();
    window->makeKeyAndVisible();  // a second time changes nothing
    EXPECT_EQ(*log, (CallLog{"A.viewDidLoad", "A.willAppear(0)", "A.didAppear(0)"}));
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->isKeyWindow());
    EXPECT_EQ(Application::shared().keyWindow(), window);
}

// In a swap the new controller loads and starts appearing between the old one's willDisappear and
// didDisappear. Its view is put at the top of the window's subviews, not in the old root's place.
// It takes the application frame.
TEST_F(WindowTest, ARootSwapPutsTheNewViewOnTopWithCallbacksInOrder) {
    auto old = controller("A");
    auto next = controller("B");
    auto bar = View::make(Rect(0, 519, 320, 49));
    window->setRootViewController(old);
    window->makeKeyAndVisible();
    // The bar is added after the root, so subviews ending in {bar, next} show that the new root
    // goes above it.
    window->addSubview(bar);  // something the shell keeps on the window
    log->clear();

    window->setRootViewController(next);
    EXPECT_EQ(*log, (CallLog{"A.willDisappear(0)", "B.viewDidLoad", "B.willAppear(0)", "A.didDisappear(0)",
                             "B.didAppear(0)"}));
    EXPECT_EQ(window->rootViewController(), next);
    EXPECT_EQ(window->subviews(), (std::vector<std::shared_ptr<View>>{bar, next->view()}));
    EXPECT_EQ(old->view()->superview(), nullptr);
    EXPECT_EQ(next->view()->frame(), ViewController::applicationFrame());
}

// When the old root has presented a modal, the disappear callbacks go to the modal, the controller
// actually on screen. The modal's view leaves the window, and the new root becomes the top-most
// controller.
TEST_F(WindowTest, ARootSwapTakesAwayWhatTheOldRootPresented) {
    auto old = controller("A");
    auto modal = controller("M");
    auto next = controller("B");
    window->setRootViewController(old);
    window->makeKeyAndVisible();
    old->presentViewController(modal, false);
    EXPECT_EQ(window->topMostViewController(), modal);
    log->clear();

    window->setRootViewController(next);
    EXPECT_EQ(*log, (CallLog{"M.willDisappear(0)", "B.viewDidLoad", "B.willAppear(0)", "M.didDisappear(0)",
                             "B.didAppear(0)"}));
    EXPECT_EQ(modal->view()->superview(), nullptr);
    EXPECT_EQ(window->subviews(), (std::vector<std::shared_ptr<View>>{next->view()}));
    EXPECT_EQ(window->topMostViewController(), next);
}

// A hidden window gives only viewDidLoad calls when its root changes, keeps just one root view,
// and is emptied by a null root.
TEST_F(WindowTest, AHiddenWindowSwapsRootsQuietly) {
    window->setRootViewController(controller("A"));
    window->setRootViewController(controller("B"));
    EXPECT_EQ(*log, (CallLog{"A.viewDidLoad", "B.viewDidLoad"}));
    EXPECT_EQ(window->subviews().size(), 1u);
    window->setRootViewController(nullptr);
    EXPECT_TRUE(window->subviews().empty());
    EXPECT_EQ(window->topMostViewController(), nullptr);
}

// The alert and the HUD are shown before a shell's usual steps. Those steps include inserting at
// index 100, past the end, and bringing the bar to the front. Even so, the two overlays end above
// the bar, with the HUD top-most.
TEST_F(WindowTest, AlertsSheetsAndHudsStayAboveViewsAddedLater) {
    window->setRootViewController(controller("Splash"));
    window->makeKeyAndVisible();
    auto alert = View::make<AlertView>("通知", "text", std::weak_ptr<AlertViewDelegate>(), "取消");
    alert->show();
    auto hud = ProgressHUD::showHUDAddedTo(*window, false);

    // What a shell does: a new root, a bar added on top, a tab inserted below the bar, the bar
    // brought to the front.
    auto tab = controller("Tab");
    window->setRootViewController(tab);
    auto bar = View::make(Rect(0, 519, 320, 49));
    window->addSubview(bar);
    window->insertSubviewAbove(View::make(), *bar);
    window->insertSubview(View::make(), 100);
    window->bringSubviewToFront(*bar);

    const auto& subviews = window->subviews();
    ASSERT_GE(subviews.size(), 2u);
    EXPECT_EQ(subviews[subviews.size() - 2], alert);
    EXPECT_EQ(subviews.back(), hud);
    EXPECT_EQ(subviews[subviews.size() - 3], bar);
    // The top-most overlay takes the taps, over the bar too.
    EXPECT_TRUE(window->hitTest(Point(160, 540))->isDescendantOf(*hud));
    // The point (160, 540) lies in the bar's frame (y 519 to 568). So it is the overlays, not the
    // bar, that take taps there: first the HUD, then the alert once the HUD is gone.
    hud->removeFromSuperview();
    EXPECT_TRUE(window->hitTest(Point(160, 540))->isDescendantOf(*alert));
    EXPECT_TRUE(window->hitTest(Point(160, 284))->isDescendantOf(*alert));

    // An overlay shown later goes on top of the earlier ones.
    auto sheet = View::make<ActionSheet>("", std::weak_ptr<ActionSheetDelegate>(), "取消");
    // A sheet shown after the alert goes above it, at the very top.
    sheet->showInView(*window);
    EXPECT_EQ(window->subviews().back(), sheet);
}
