// The user centre: its rows and the screens they open, and the log-out behind its question.

#include "src/UI/User/UserCenterViewController.h"

#include <gtest/gtest.h>

#include "platform/foundation/AppEnvironment.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/Analytics.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/SwipeBackNavigationController.h"
#include "src/Core/State/ManagerGlobeUntil.h"
#include "src/Core/State/SaveDataInKeychain.h"
#include "src/UI/User/UserCenterListTableViewCell.h"
#include "src/UI/User/UserInfoViewController.h"
#include "tests/UI/User/MineShell.h"
#include "tests/support/ClientFixture.h"

namespace marlevo {
namespace {

using platform::Value;

// Starts every test on a user centre pushed over the navigation root and logged in with "token-1".
// The info screen and the register step are made on demand, and each LOGIN_QUIT notification is
// timed.
class UserCenterTest : public testsupport::ClientFixture {
protected:
    UserCenterTest() {
        platform::Application::shared().setDelegate(shell_);
        platform::ScreenRegistry& registry = platform::ScreenRegistry::shared();
        // Screens pushed by name come from this registry: the info screen is made fresh each time,
        // and the register step comes through registerStep_, which keeps the argument each one was
        // asked with.
        registry.add("UserInfoViewController", [](const std::string&) {
            return platform::ViewController::make<UserInfoViewController>();
        });
        registry.add("RegisterOneStepViewController", registerStep_.factory());
        platform::AppEnvironment::current().notificationCenter().addObserver(
            "LOGIN_QUIT", nullptr, [this](const platform::Notification&) {
                // Each notification adds the test clock's time, so the log-out test can tell when
                // it came and that it came once.
                quitAt_.push_back(platform::AppEnvironment::current().clock().now());
            });
        // Logged in before the screen is made, so it opens as a logged-in user's centre.
        logIn("token-1");
        centre_ = platform::ViewController::make<UserCenterViewController>();
        navigation_->pushViewController(centre_, false);
        environment_.loop().runUntilIdle();
    }
    // Deleted after every test, so the keychain item that the log-out test saves does not outlive
    // the fixture.
    ~UserCenterTest() override { SaveDataInKeychain::deleteItem("com.kvr.app.username"); }

    void tapRow(int section, int row) {
        ASSERT_TRUE(driver_->tap(*centre_->tableView()->viewForRow({section, row}))) << driver_->lastError();
        // Running the loop until idle lets the tap's push or alert happen before the caller looks.
        environment_.loop().runUntilIdle();
    }

    // Built from window_, which the base fixture has made before this member is initialised.
    std::shared_ptr<MineShell> shell_ = std::make_shared<MineShell>(window_);
    MadeScreens registerStep_;
    std::shared_ptr<UserCenterViewController> centre_;
    std::vector<double> quitAt_;
};

TEST_F(UserCenterTest, RowsOpenThePersonalInformationAndTheCodeFlows) {
    struct Row {
        const char* title;
        const char* icon;
        const char* back;
        const char* line;
        const char* arrow;
    };
    // line and arrow are "YES" or "NO": "YES" expects the news_line and jiantou.png images, and
    // "NO" expects no image at all.
    const std::vector<std::vector<Row>> expected = {
        {{"个人信息", "userCenter_xinxi", "box-border-top.jpg", "YES", "YES"},
         {"修改密码", "userCenter_mima", "box-border-mid.jpg", "YES", "YES"},
         {"变更手机号码", "userCenter_Phone", "box-border-bottom", "NO", "YES"}},
        {{"         安全退出", "", "userInfo_green_btn", "NO", "NO"}},
    };
    EXPECT_EQ(centre_->title(), "个人中心");
    environment_.advance(0.5);
    EXPECT_FALSE(shell_->barShown());
    EXPECT_EQ(platform::Analytics::shared().openPageViews(),
              std::vector<std::string>{"个人中心-[UserCenterViewController]"});
    ASSERT_EQ(centre_->listDatasArr().size(), 2u);
    for (std::size_t s = 0; s < expected.size(); ++s) {
        for (std::size_t r = 0; r < expected[s].size(); ++r) {
            const Row& want = expected[s][r];
            SCOPED_TRACE(want.title);
            auto* cell = dynamic_cast<UserCenterListTableViewCell*>(
                centre_->tableView()
                    ->cellForRowAtIndexPath({static_cast<int>(s), static_cast<int>(r)})
                    .get());
            ASSERT_NE(cell, nullptr);
            EXPECT_EQ(cell->contentTextLabel()->text(), want.title);
            EXPECT_EQ(cell->iconImgView()->imageName(), want.icon);
            EXPECT_EQ(cell->backImgView()->imageName(), want.back);
            EXPECT_EQ(cell->lineImgView()->imageName(), std::string(want.line) == "YES" ? "news_line" : "");
            EXPECT_EQ(cell->jiantouImgView()->imageName(),
                      std::string(want.arrow) == "YES" ? "jiantou.png" : "");
            EXPECT_EQ(cell->backgroundColor(), platform::Color::fromHexString("f3f3f3"));
            // Only the log-out row's label is checked for font, a white 22-point system font; the
            // other rows are checked for colour alone.
            if (s == 1) {
                EXPECT_EQ(cell->contentTextLabel()->font(), platform::Font::systemFont(22));
                EXPECT_EQ(cell->contentTextLabel()->textColor(), platform::Color::white());
            } else {
                EXPECT_EQ(cell->contentTextLabel()->textColor(), platform::Color::fromHexString("333333"));
            }
        }
    }
    // The log-out row sits near the bottom: its header is the view's height less 200.
    EXPECT_EQ(centre_->tableView()->rectForHeaderInSection(1).height(), 504 - 200);

    // Rows 1 and 2 each push one screen over the root and the centre, three in all, and are popped
    // again. Their register steps were asked with "1" and "3", in that order.
    for (int row : {1, 2}) {
        tapRow(0, row);
        EXPECT_EQ(navigation_->viewControllers().size(), 3u);
        navigation_->popViewController(false);
        environment_.loop().runUntilIdle();
    }
    EXPECT_EQ(registerStep_.arguments, (std::vector<std::string>{"1", "3"}));
    tapRow(0, 0);
    EXPECT_TRUE(std::dynamic_pointer_cast<UserInfoViewController>(navigation_->topViewController()));
}

TEST_F(UserCenterTest, CancelKeepsTheLoginAndConfirmLogsOutBackToTheRootThenQuits) {
    // Auto-login and one saved account are set first, so the test can tell what the log-out clears
    // and what it keeps.
    platform::UserDefaults::standard().setBool("APP_ISAUTOLOGIN", true);
    const Value accounts = Value::dictionary(
        {{"com.kvr.app.username", Value::array({Value::dictionary(
                                      {{"LOGIN_ACCOUNT", "13800000001"}, {"LOGIN_PASSWORD", "secret"}})})}});
    ASSERT_TRUE(SaveDataInKeychain::save("com.kvr.app.username", accounts));
    ManagerGlobeUntil& state = ManagerGlobeUntil::sharedManager();

    tapRow(1, 0);
    auto* alert = driver_->findByClass<platform::AlertView>();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title(), "提示");
    EXPECT_EQ(alert->message(), "确定要退出登录吗？");
    EXPECT_EQ(alert->buttonTitles(), (std::vector<std::string>{"取消", "确定"}));
    // Cancel leaves the token, auto-login, screen and notifications as they were, a second of test
    // clock later.
    ASSERT_TRUE(driver_->pressAlertButton("取消"));
    environment_.advance(1);
    EXPECT_EQ(state.token(), std::optional<std::string>("token-1"));
    EXPECT_TRUE(platform::UserDefaults::standard().boolForKey("APP_ISAUTOLOGIN"));
    EXPECT_EQ(navigation_->topViewController(), centre_);
    EXPECT_TRUE(quitAt_.empty());

    // Taken before the confirming tap, so the quit time below is measured from that tap.
    const double start = platform::AppEnvironment::current().clock().now();
    tapRow(1, 0);
    ASSERT_TRUE(driver_->pressAlertButton("确定"));
    environment_.loop().runUntilIdle();
    EXPECT_EQ(state.token(), std::nullopt);
    EXPECT_EQ(state.phoneNumber(), std::nullopt);
    EXPECT_FALSE(platform::UserDefaults::standard().boolForKey("APP_ISAUTOLOGIN"));
    // Confirming clears the token, phone number and auto-login, and pops everything over the root
    // at once.
    EXPECT_EQ(navigation_->viewControllers().size(), 1u);
    const std::weak_ptr<UserCenterViewController> gone = centre_;
    // Dropping the test's own reference lets gone show when nothing else holds the screen any
    // longer.
    centre_.reset();
    // At 0.29 s after the tap there is no notification yet; by 0.31 s there is exactly one, at 0.3
    // s within 1e-6.
    environment_.advance(0.29);
    EXPECT_TRUE(quitAt_.empty());
    environment_.advance(0.02);
    ASSERT_EQ(quitAt_.size(), 1u);
    EXPECT_NEAR(quitAt_[0] - start, 0.3, 1e-6);
    EXPECT_TRUE(gone.expired());  // the screen lived until then, and no longer
    // The saved accounts survive the log-out unchanged.
    EXPECT_EQ(SaveDataInKeychain::show("com.kvr.app.username"), accounts);
    EXPECT_EQ(server_.requestCount(), 0u);  // no request
}

}  // namespace
}  // namespace marlevo
