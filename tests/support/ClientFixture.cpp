/*
 * Sets up a client test. Resources point every adapter at the fixture server, the network is
 * reported reachable over Wi-Fi, a signature is set, and screen openers are registered. It then
 * shows a window rooted in a swipe-back navigation controller and drives it with a ScreenDriver.
 * The helpers keep only the recorded requests whose ADAPTER field matches, wait for such requests
 * or for the request queue to drain, read the HUD's text, and log in.
 */
#include "tests/support/ClientFixture.h"

#include "platform/foundation/RunLoop.h"
#include "platform/net/Reachability.h"
#include "platform/net/RequestQueue.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/SwipeBackNavigationController.h"
#include "platform/ui/Window.h"
#include "src/App/ScreenClasses.h"
#include "src/Core/Net/ManagerHttpBase.h"
#include "src/Core/State/ManagerGlobeUntil.h"
#include "src/UI/Base/HudPresenter.h"
#include "src/UI/Base/ScreenNavigator.h"
#include "tests/support/ConfiguredResources.h"

namespace testsupport {

using platform::Value;

ClientFixture::ClientFixture() {
    EXPECT_TRUE(useResourcesWithConfig(Value::dictionary({{"BASEURL", server_.url()},
                                                          {"ADAPTER", kGeneralPath},
                                                          {"COMMON_ADAPTER", "svc/device"},
                                                          {"KVR_COMMON_ADAPTER", kAccountPath},
                                                          {"KVR_APP_ADAPTER", "svc/apps"}})));
    // The status is simulated before the manager is asked about reachability. The loop is then run
    // idle so that anything these calls schedule happens before the window is built.
    platform::Reachability::shared().simulateStatus(platform::ReachabilityStatus::ReachableViaWiFi);
    marlevo::ManagerHttpBase::sharedManager().managerReachability();
    environment_.loop().runUntilIdle();
    marlevo::ManagerGlobeUntil::sharedManager().setSignature("sig-1");
    // Screens open the screens of other features as the start-up has them made.
    marlevo::ScreenClasses::registerOpeners(marlevo::ScreenNavigator::shared());

    window_ = platform::View::make<platform::Window>(platform::Rect(0, 0, 320, 568));
    navigation_ = platform::NavigationController::withRoot<platform::SwipeBackNavigationController>(
        platform::ViewController::make<platform::ViewController>());
    window_->setRootViewController(navigation_);
    window_->makeKeyAndVisible();
    environment_.loop().runUntilIdle();
    // The driver is made last, once the window is visible and idle.
    driver_ = std::make_unique<ScreenDriver>(window_);
}

ClientFixture::~ClientFixture() = default;

FixtureReply ClientFixture::json(const std::string& body) {
    return FixtureReply(200, "text/html", body);
}

std::vector<RecordedRequest> ClientFixture::sentTo(const std::string& path,
                                                   const std::string& adapter) const {
    std::vector<RecordedRequest> out;
    for (auto& request : server_.requests(path)) {
        // Requests to the path are kept only when their ADAPTER field equals the one asked for;
        // the rest are dropped.
        if (request.field("ADAPTER") == adapter) {
            out.push_back(std::move(request));
        }
    }
    return out;
}

std::vector<RecordedRequest> ClientFixture::sent(const std::string& adapter) const {
    return sentTo(kGeneralPath, adapter);
}

bool ClientFixture::waitForSent(const std::string& adapter, std::size_t count) {
    // Both the general path and the account path are counted, since an adapter may be sent to
    // either.
    return runUntil([&] { return sent(adapter).size() + sentTo(kAccountPath, adapter).size() >= count; });
}

bool ClientFixture::runUntil(const std::function<bool()>& predicate) {
    return driver_->runUntil(predicate, 5);
}

bool ClientFixture::waitForReplies() {
    platform::RequestQueue& queue = marlevo::ManagerHttpBase::sharedManager().client().operationQueue();
    // Done only when the queue has nothing running and nothing waiting. Running idle afterwards
    // lets work posted by the last replies happen before the result is returned.
    const bool done = runUntil([&] { return queue.runningCount() == 0 && queue.queuedCount() == 0; });
    environment_.loop().runUntilIdle();
    return done;
}

std::string ClientFixture::hudText() {
    const auto& hud = marlevo::HudPresenter::shared().currentHud();
    if (!hud) {
        return "";
    }
    // The details text is preferred; the label is used only when details are empty, and "" when no
    // HUD is up.
    return hud->detailsLabelText().empty() ? hud->labelText() : hud->detailsLabelText();
}

void ClientFixture::logIn(const std::string& token) {
    marlevo::ManagerGlobeUntil::sharedManager().setToken(token);
    marlevo::ManagerGlobeUntil::sharedManager().setPhoneNumber("13800000001");
}

}  // namespace testsupport
