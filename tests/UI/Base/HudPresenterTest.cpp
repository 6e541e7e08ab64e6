/*
 * Tests the shared HUD presenter, one object that shows text HUDs, spinner HUDs, a small loading
 * indicator and a one-button alert. The tests move time forward with environment_.advance so
 * auto-hide delays and fades can be checked, and hudsIn counts the HUDs attached to a view. The
 * presenter holds one current HUD and one current indicator. The tests check that replacing or
 * hiding them leaves no stale view on screen and that the references are released afterwards.
 */
#include <gtest/gtest.h>

#include "platform/ui/AlertView.h"
#include "platform/ui/LoadingIndicator.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Window.h"
#include "src/UI/Base/ColorHex.h"
#include "src/UI/Base/HudPresenter.h"
#include "tests/support/TestEnvironment.h"

using marlevo::HudPresenter;
using namespace platform;

namespace {

class HudPresenterTest : public testsupport::EnvironmentTest {
protected:
    void SetUp() override {
        // screen_ starts 64 points below the top of the window and is 504 high, so positions
        // centred in it are worked out against 320 x 504.
        window_ = View::make<Window>(Rect(0, 0, 320, 568));
        window_->makeKeyAndVisible();
        screen_ = View::make(Rect(0, 64, 320, 504));
        window_->addSubview(screen_);
    }

    // The presenter is a singleton, so the HUD and indicator it holds carry from one call to the
    // next within a test.
    HudPresenter& presenter() { return HudPresenter::shared(); }
    std::size_t hudsIn(const View& view) { return ProgressHUD::allHUDsInView(view).size(); }

    std::shared_ptr<Window> window_;
    std::shared_ptr<View> screen_;
};

}  // namespace

// At 1.4 s the text HUD is still shown. It goes only after the full 1.5 s delay plus the fade, and
// the presenter then drops its reference.
TEST_F(HudPresenterTest, TheTextHudGoesAwayByItselfAfterOneAndAHalfSeconds) {
    presenter().showTextHUDWithMsg("请求失败", nullptr);  // no view: the key window
    ASSERT_EQ(hudsIn(*window_), 1u);
    EXPECT_EQ(presenter().currentHud()->detailsLabelText(), "请求失败");
    EXPECT_EQ(presenter().currentHud()->mode(), ProgressHUD::Mode::Text);
    environment_.advance(1.4);
    EXPECT_EQ(hudsIn(*window_), 1u);
    environment_.advance(0.1 + ProgressHUD::kFadeDuration);
    EXPECT_EQ(hudsIn(*window_), 0u);
    EXPECT_EQ(presenter().currentHud(), nullptr);
}

// hideHUD waits 0.3 s before it fades. At 0.29 s the HUD is still showing, and once 0.3 s plus the
// fade has passed it is removed and released.
TEST_F(HudPresenterTest, HideHudHidesTheCurrentHudAfterADelayAndDoesNothingWithoutOne) {
    presenter().hideHUD();  // none held
    presenter().showHUDWithMsg("加载中", *screen_);
    EXPECT_EQ(presenter().currentHud()->labelText(), "加载中");
    presenter().hideHUD();
    environment_.advance(0.29);
    EXPECT_TRUE(presenter().currentHud()->isShowing());
    environment_.advance(0.01 + ProgressHUD::kFadeDuration);
    EXPECT_EQ(hudsIn(*screen_), 0u);
    EXPECT_EQ(presenter().currentHud(), nullptr);
}

// Showing a second spinner on the same view takes the first one away, so after one fade only the
// newer HUD, with the newer label, is left.
TEST_F(HudPresenterTest, ANewSpinnerNeverLeavesTheOldOneOnScreen) {
    presenter().showHUDWithMsg("加载中", *screen_);
    presenter().showHUDWithMsg("登录中...", *screen_);
    environment_.advance(ProgressHUD::kFadeDuration);
    ASSERT_EQ(hudsIn(*screen_), 1u);
    EXPECT_EQ(ProgressHUD::HUDForView(*screen_)->labelText(), "登录中...");
}

// The old HUD's delayed hide must not clear the presenter's reference to the new HUD. If it did,
// the later hideHUD would find nothing held and the new HUD would stay on screen.
TEST_F(HudPresenterTest, AnOldHudFinishingItsHideKeepsTheNewOneHideable) {
    presenter().showHUDWithMsg("加载中", *screen_);
    presenter().hideHUD();  // the old HUD hides 0.3 s from now
    presenter().showHUDWithMsg("登录中...", *screen_);
    auto current = presenter().currentHud();
    environment_.advance(1);  // the old HUD is gone, the new one still held
    EXPECT_EQ(presenter().currentHud(), current);
    presenter().hideHUD();
    environment_.advance(1);
    EXPECT_EQ(hudsIn(*screen_), 0u);
}

// While one indicator is held, a second showAMHudInView does nothing, so the indicator stays in
// screen_. It is 55 x 20 and centred in 320 x 504, which puts it at x = 132.5, y = 242.
TEST_F(HudPresenterTest, OneSmallIndicatorAtATime) {
    auto other = View::make(Rect(0, 0, 200, 100));
    window_->addSubview(other);
    presenter().showAMHudInView(*screen_);
    presenter().showAMHudInView(*other);
    auto indicator = presenter().currentIndicator();
    ASSERT_NE(indicator, nullptr);
    EXPECT_EQ(indicator->superview(), screen_.get());
    EXPECT_EQ(indicator->frame(), Rect((320 - 55) / 2.0, (504 - 20) / 2.0, 55, 20));
    EXPECT_EQ(indicator->color(), marlevo::colorWithHexString("454444"));
    EXPECT_TRUE(indicator->isAnimating());
    EXPECT_TRUE(other->subviews().empty());
    presenter().hideAMHud();
    EXPECT_EQ(indicator->superview(), nullptr);
    EXPECT_EQ(presenter().currentIndicator(), nullptr);
    presenter().hideAMHud();  // nothing held: nothing happens
}

// The alert has an empty title and one button. Pressing that button dismisses the alert, so no
// alert is left pending.
TEST_F(HudPresenterTest, TheSimpleAlertHasOneOkButton) {
    presenter().showAlertWithMsg("该资讯不支持评论", {});
    ASSERT_EQ(AlertView::pending().size(), 1u);
    auto alert = AlertView::pending().front();
    EXPECT_EQ(alert->title(), "");
    EXPECT_EQ(alert->message(), "该资讯不支持评论");
    EXPECT_EQ(alert->numberOfButtons(), 1);
    EXPECT_EQ(alert->buttonTitleAtIndex(0), "确定");
    EXPECT_TRUE(alert->pressButton(0));
    EXPECT_TRUE(AlertView::pending().empty());
}
