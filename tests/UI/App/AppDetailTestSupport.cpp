/*
 * Builds the app detail screen tests on the fixture server: default replies, opening the screen,
 * and reaching its bar and share panel. The constructor installs a repeating reply for six
 * adapters of kAppsPath; a derived fixture changes one by calling answer again. open pushes the
 * screen, then waits until each of the detail, statistics and comments adapters has one request
 * more than before the push, and for every reply. tapPanelButton goes through barButton tag 1 to
 * the shown panel, and leaveAndComeBack hides and re-shows the screen without popping it.
 */
#include "tests/UI/App/AppDetailTestSupport.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/SharePanel.h"
#include "platform/ui/SwipeBackNavigationController.h"

namespace marlevo {

AppDetailTest::AppDetailTest() {
    // The detail reply marks FAVORITE_STATUS "B". The other five report only STATE 0, with an
    // empty DATAS list for the comments adapter KVR3103.
    answer("KVR3102", R"({"STATE":0,"APP_NAME":"钢易通","ID":"p1","FAVORITE_STATUS":"B"})");
    answer("KVR3106", R"({"STATE":0})");
    answer("KVR3103", R"({"STATE":0,"DATAS":[]})");
    answer("KVR3113", R"({"STATE":0})");
    answer("KVR3112", R"({"STATE":0})");
    answer("KVR3101", R"({"STATE":0})");
}

// Runs the loop through runUntil until at least count requests for the adapter are recorded, and
// returns runUntil's result.
bool AppDetailTest::waitForApps(const std::string& adapter, std::size_t count) {
    return runUntil([&] { return sentApps(adapter).size() >= count; });
}

void AppDetailTest::answer(const std::string& adapter, const std::string& body) {
    server_.reply(kAppsPath, adapter, json(body));
}

void AppDetailTest::answerOnce(const std::string& adapter, const std::string& body) {
    server_.queueReply(kAppsPath, adapter, json(body));
}

std::shared_ptr<AppListDATAS> AppDetailTest::record(const platform::Value& fields) {
    return AppListDATAS::modelObjectWithDictionary(fields);
}

std::shared_ptr<AppDetailViewController> AppDetailTest::open(const std::shared_ptr<AppListDATAS>& app) {
    auto screen = platform::ViewController::make<AppDetailViewController>();
    screen->setAppListData(app);
    // The counts are taken before the push because requests accumulate over a test. Waiting for
    // count + 1 then matches this open's own requests, not those of an earlier open.
    const std::size_t details = sentApps("KVR3102").size();
    const std::size_t statistics = sentApps("KVR3106").size();
    const std::size_t comments = sentApps("KVR3103").size();
    navigation_->pushViewController(screen, false);
    environment_.loop().runUntilIdle();
    EXPECT_TRUE(waitForApps("KVR3102", details + 1));
    EXPECT_TRUE(waitForApps("KVR3106", statistics + 1));
    EXPECT_TRUE(waitForApps("KVR3103", comments + 1));
    EXPECT_TRUE(waitForReplies());
    // The 0.5 s clock step covers the 0.3 s refits named in the header.
    environment_.advance(0.5);
    return screen;
}

// The loop runs after both the present and the dismiss, so the screen really disappears and then
// reappears.
void AppDetailTest::leaveAndComeBack(AppDetailViewController& screen) {
    auto modal = platform::ViewController::make<platform::ViewController>();
    screen.presentViewController(modal, false);
    environment_.loop().runUntilIdle();
    modal->dismissViewController(false);
    environment_.loop().runUntilIdle();
}

void AppDetailTest::tapPanelButton(AppDetailViewController& screen, const std::string& title) {
    ASSERT_TRUE(driver_->tap(barButton(screen, 1))) << driver_->lastError();
    // The panel must exist and be shown before a title is tapped, so a missing panel fails here
    // rather than as a failed text tap.
    ASSERT_TRUE(screen.activityView() && screen.activityView()->isShown());
    ASSERT_TRUE(driver_->tapText(title)) << driver_->lastError() << driver_->dump();
}

// Searches the custom views of the right bar items for the tag. The static_cast takes the tagged
// view to be a Button.
platform::Button& AppDetailTest::barButton(AppDetailViewController& screen, int tag) {
    for (const auto& item : screen.navigationItem().rightBarButtonItems()) {
        if (item.customView && item.customView->tag() == tag) {
            return static_cast<platform::Button&>(*item.customView);
        }
    }
    // With no match, it records a failure but must still return a reference. It returns a
    // placeholder Button made once and shared by every later miss.
    ADD_FAILURE() << "no bar button with tag " << tag;
    static auto none = platform::View::make<platform::Button>();
    return *none;
}

platform::Rect AppDetailTest::inWindow(const platform::View& view) {
    return view.frameInWindow();
}

}  // namespace marlevo
