#include "platform/ui/Window.h"

#include <gtest/gtest.h>

#include "platform/ui/Application.h"
#include "tests/platform/ui/RecordingController.h"
#include "tests/support/TestEnvironment.h"

using namespace platform;
using uitest::CallLog;
using uitest::RecordingController;

namespace {

class WindowTest : public testsupport::EnvironmentTest {
protected:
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
    EXPECT_EQ(*log, (CallLog{"A.viewDidLoad"}));
    EXPECT_EQ(window->subviews().back(), root->view());
    window->makeKeyAndVisible();
    window->makeKeyAndVisible();  // a second time changes nothing
    EXPECT_EQ(*log, (CallLog{"A.viewDidLoad", "A.willAppear(0)", "A.didAppear(0)"}));
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->isKeyWindow());
    EXPECT_EQ(Application::shared().keyWindow(), window);
}

TEST_F(WindowTest, ARootSwapPutsTheNewViewOnTopWithCallbacksInOrder) {
    auto old = controller("A");
    auto next = controller("B");
    auto bar = View::make(Rect(0, 519, 320, 49));
    window->setRootViewController(old);
    window->makeKeyAndVisible();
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

TEST_F(WindowTest, AHiddenWindowSwapsRootsQuietly) {
    window->setRootViewController(controller("A"));
    window->setRootViewController(controller("B"));
    EXPECT_EQ(*log, (CallLog{"A.viewDidLoad", "B.viewDidLoad"}));
    EXPECT_EQ(window->subviews().size(), 1u);
    window->setRootViewController(nullptr);
    EXPECT_TRUE(window->subviews().empty());
    EXPECT_EQ(window->topMostViewController(), nullptr);
}
