#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Value.h"
#include "platform/net/Reachability.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/SwipeBackNavigationController.h"
#include "src/Core/State/ManagerGlobeUntil.h"
#include "src/Core/State/SaveDataInKeychain.h"
#include "tests/support/ClientFixture.h"

namespace marlevo::accounttest {

using Accounts = std::vector<std::pair<std::string, std::string>>;

// The account screens against the fixture server, with the saved-account item of the test's
// keychain written and read as the launch and the screens see it.
class AccountScreenTest : public testsupport::ClientFixture {
protected:
    static constexpr char kItem[] = "com.kvr.app.username";

    ~AccountScreenTest() override { SaveDataInKeychain::deleteItem(kItem); }

    static void storeAccounts(const Accounts& accounts) {
        platform::Value::Array entries;
        for (const auto& [account, password] : accounts) {
            entries.push_back(
                platform::Value::dictionary({{"LOGIN_ACCOUNT", account}, {"LOGIN_PASSWORD", password}}));
        }
        ASSERT_TRUE(SaveDataInKeychain::save(
            kItem, platform::Value::dictionary({{kItem, platform::Value(std::move(entries))}})));
    }
    static Accounts savedAccounts() {
        Accounts out;
        if (auto stored = SaveDataInKeychain::show(kItem)) {
            if (const auto* list = (*stored)[kItem].asArray()) {
                for (const platform::Value& entry : *list) {
                    out.emplace_back(entry["LOGIN_ACCOUNT"].stringValue(),
                                     entry["LOGIN_PASSWORD"].stringValue());
                }
            }
        }
        return out;
    }
    // Pushes the screen on the tab's navigation, without animation, and lets it come on screen.
    template <typename Screen>
    std::shared_ptr<Screen> pushed(std::shared_ptr<Screen> screen) {
        navigation_->pushViewController(screen, false);
        environment_.loop().runUntilIdle();
        return screen;
    }
    // The form of the last request of that operation to the account service.
    std::map<std::string, std::string> lastForm(const std::string& adapter) const {
        const auto requests = sentTo(kAccountPath, adapter);
        return requests.empty() ? std::map<std::string, std::string>{} : requests.back().form;
    }
    // Whether a loading HUD is up in the view.
    static bool spinnerShown(const platform::View& view) {
        const auto hud = platform::ProgressHUD::HUDForView(view);
        return hud && hud->isShowing() && hud->mode() == platform::ProgressHUD::Mode::Indeterminate;
    }
    static void setReachable(bool reachable) {
        platform::Reachability::shared().simulateStatus(reachable
                                                            ? platform::ReachabilityStatus::ReachableViaWiFi
                                                            : platform::ReachabilityStatus::NotReachable);
    }
};

}  // namespace marlevo::accounttest
