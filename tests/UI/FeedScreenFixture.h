#pragma once

// What the Home, News and category screen tests share: the client's request manager pointed at a
// fixture server, a window with a swipe-back navigation controller, and helpers to script replies
// and wait for them on the manual clock.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/AppEnvironment.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Value.h"
#include "platform/net/Reachability.h"
#include "platform/net/RequestQueue.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/SwipeBackNavigationController.h"
#include "platform/ui/Window.h"
#include "src/App/ScreenClasses.h"
#include "src/Core/Net/ManagerHttpBase.h"
#include "src/Core/State/ManagerGlobeUntil.h"
#include "src/UI/Base/ScreenNavigator.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/ScreenDriver.h"
#include "tests/support/TestEnvironment.h"

namespace marlevo::testing {

inline constexpr char kGeneralPath[] = "mobile/adapter";

class FeedScreenFixture : public testsupport::EnvironmentTest {
protected:
    FeedScreenFixture() {
        platform::AppEnvironment& environment = platform::AppEnvironment::current();
        const auto folder = environment.home() / "resources";
        std::filesystem::create_directories(folder);
        // The app's images, with a configuration of the test's own.
        for (const auto& entry : std::filesystem::directory_iterator(environment.resources())) {
            if (entry.path().extension() == ".png") {
                std::filesystem::copy_file(entry.path(), folder / entry.path().filename());
            }
        }
        platform::Value config =
            platform::Value::dictionary({{"BASEURL", server_.url()}, {"ADAPTER", kGeneralPath}});
        EXPECT_TRUE(platform::PropertyList::writeFile(folder / "URL_Config.plist", config));
        environment.setResources(folder);
        ManagerGlobeUntil::sharedManager().setSignature("sig-1");
        // Rows and banners open the screens of other features as the start-up has them made.
        ScreenClasses::registerOpeners(ScreenNavigator::shared());
        setNetwork(true);
        ManagerHttpBase::sharedManager().managerReachability();
        loop().runUntilIdle();
        window_->makeKeyAndVisible();
    }

    platform::RunLoop& loop() { return environment_.loop(); }

    void setNetwork(bool reachable) {
        platform::Reachability::shared().simulateStatus(reachable
                                                            ? platform::ReachabilityStatus::ReachableViaWiFi
                                                            : platform::ReachabilityStatus::NotReachable);
        loop().runUntilIdle();
    }

    // Shows the screen as the root of a tab's navigation controller.
    std::shared_ptr<platform::SwipeBackNavigationController> show(
        std::shared_ptr<platform::ViewController> screen) {
        auto navigation = platform::ViewController::make<platform::SwipeBackNavigationController>();
        navigation->setViewControllers({std::move(screen)}, false);
        window_->setRootViewController(navigation);
        loop().runUntilIdle();
        return navigation;
    }

    // The screen on top goes away and comes back, as when a pushed screen is popped.
    void reappear(platform::NavigationController& navigation) {
        navigation.pushViewController(platform::ViewController::make<platform::ViewController>(), false);
        loop().runUntilIdle();
        navigation.popViewController(false);
        loop().runUntilIdle();
    }

    // Taps the back button of the screen on top and lets the pop finish.
    bool tapBack(platform::NavigationController& navigation) {
        const auto screen = navigation.topViewController();
        const auto item = screen ? screen->navigationItem().leftBarButtonItem() : std::nullopt;
        if (!item || !item->customView || !driver_.tap(*item->customView)) {
            return false;
        }
        driver_.advance(1);
        return true;
    }

    // A reply to every request of the operation, as the server sends them ("text/html").
    void reply(const std::string& adapter, const std::string& body) {
        server_.reply(kGeneralPath, adapter, testsupport::FixtureReply(200, "text/html", body));
    }
    void queueReply(const std::string& adapter, const std::string& body) {
        server_.queueReply(kGeneralPath, adapter, testsupport::FixtureReply(200, "text/html", body));
    }

    // The requests of the operation so far, as form fields without the signature.
    std::vector<std::map<std::string, std::string>> sent(const std::string& adapter) const {
        std::vector<std::map<std::string, std::string>> out;
        for (const auto& request : server_.requests(kGeneralPath)) {
            if (request.field("ADAPTER") == adapter) {
                auto fields = request.form;
                fields.erase("SIGNATURE");
                out.push_back(fields);
            }
        }
        return out;
    }

    // Runs the loop until every request the client has queued has been answered and handled.
    bool settle() {
        auto& queue = ManagerHttpBase::sharedManager().client().operationQueue();
        return driver_.runUntil([&] { return queue.queuedCount() == 0 && queue.runningCount() == 0; }, 20);
    }

    // The top screen of the navigation controller.
    template <typename Screen>
    std::shared_ptr<Screen> top(platform::NavigationController& navigation) {
        return std::dynamic_pointer_cast<Screen>(navigation.topViewController());
    }

    testsupport::FixtureServer server_;
    std::shared_ptr<platform::Window> window_ =
        platform::View::make<platform::Window>(platform::Rect(0, 0, 320, 568));
    testsupport::ScreenDriver driver_{window_};
};

}  // namespace marlevo::testing
