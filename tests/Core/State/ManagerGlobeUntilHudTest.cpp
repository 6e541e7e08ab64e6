/*
 * Drives ManagerGlobeUntil's on-screen feedback inside a test window whose clock the fixture
 * controls: text and spinner HUDs, the small loading indicator and the one-button alert. Each test
 * shows something through the shared manager, then advances environment_ time to check when views
 * appear and go away. This includes the overlap between an old HUD's delayed hide and a newly
 * shown one.
 */
#include <gtest/gtest.h>

#include "platform/ui/AlertView.h"
#include "platform/ui/LoadingIndicator.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Window.h"
#include "src/App/Base/ColorHex.h"
#include "src/Core/State/ManagerGlobeUntil.h"
#include "tests/support/TestEnvironment.h"

using marlevo::ManagerGlobeUntil;
using namespace platform;

namespace {

// SetUp builds a 320×568 key window holding a 320×504 screen view at y 64. The screen's size is
// what the indicator-centring check relies on.
class ManagerGlobeUntilHudTest : public testsupport::EnvironmentTest {
protected:
    void SetUp() override {
        window_ = View::make<Window>(Rect(0, 0, 320, 568));
        window_->makeKeyAndVisible();
        screen_ = View::make(Rect(0, 64, 320, 504));
        window_->addSubview(screen_);
    }

    ManagerGlobeUntil& state() { return ManagerGlobeUntil::sharedManager(); }
    // Counts the HUDs currently attached to the given view.
    std::size_t hudsIn(const View& view) { return ProgressHUD::allHUDsInView(view).size(); }

    std::shared_ptr<Window> window_;
    std::shared_ptr<View> screen_;
};

}  // namespace

TEST_F(ManagerGlobeUntilHudTest, TheTextHudGoesAwayByItselfAfterOneAndAHalfSeconds) {
    state().showTextHUDWithMsg("请求失败", nullptr);  // no view: the key window
    ASSERT_EQ(hudsIn(*window_), 1u);
    EXPECT_EQ(state().currentHud()->detailsLabelText(), "请求失败");
    EXPECT_EQ(state().currentHud()->mode(), ProgressHUD::Mode::Text);
    // At 1.4 s the text HUD is still there. Once 1.5 s have passed and the fade has run, it is
    // gone and currentHud is cleared.
    environment_.advance(1.4);
    EXPECT_EQ(hudsIn(*window_), 1u);
    environment_.advance(0.1 + ProgressHUD::kFadeDuration);
    EXPECT_EQ(hudsIn(*window_), 0u);
    EXPECT_EQ(state().currentHud(), nullptr);
}

TEST_F(ManagerGlobeUntilHudTest, HideHudHidesTheCurrentHudAfterADelayAndDoesNothingWithoutOne) {
    // Calling hideHUD with no current HUD must not fail.
    state().hideHUD();  // none held
    state().showHUDWithMsg("加载中", *screen_);
    EXPECT_EQ(state().currentHud()->labelText(), "加载中");
    state().hideHUD();
    // hideHUD waits 0.3 s before fading, so the HUD is still showing at 0.29 s and is gone after
    // 0.3 s plus the fade.
    environment_.advance(0.29);
    EXPECT_TRUE(state().currentHud()->isShowing());
    environment_.advance(0.01 + ProgressHUD::kFadeDuration);
    EXPECT_EQ(hudsIn(*screen_), 0u);
    EXPECT_EQ(state().currentHud(), nullptr);
}

TEST_F(ManagerGlobeUntilHudTest, ANewSpinnerNeverLeavesTheOldOneOnScreen) {
    state().showHUDWithMsg("加载中", *screen_);
    state().showHUDWithMsg("登录中...", *screen_);
    // Once any fade has finished, only the newer spinner remains on the screen view.
    environment_.advance(ProgressHUD::kFadeDuration);
    ASSERT_EQ(hudsIn(*screen_), 1u);
    EXPECT_EQ(ProgressHUD::HUDForView(*screen_)->labelText(), "登录中...");
}

TEST_F(ManagerGlobeUntilHudTest, AnOldHudFinishingItsHideKeepsTheNewOneHideable) {
    state().showHUDWithMsg("加载中", *screen_);
    state().hideHUD();  // the old HUD hides 0.3 s from now
    state().showHUDWithMsg("登录中...", *screen_);
    auto current = state().currentHud();
    // The old HUD's delayed hide runs within this second. It must not clear currentHud, which now
    // holds the new HUD; otherwise the next hideHUD would have nothing to hide.
    environment_.advance(1);  // the old HUD is gone, the new one still held
    EXPECT_EQ(state().currentHud(), current);
    state().hideHUD();
    environment_.advance(1);
    EXPECT_EQ(hudsIn(*screen_), 0u);
}

TEST_F(ManagerGlobeUntilHudTest, OneSmallIndicatorAtATime) {
    auto other = View::make(Rect(0, 0, 200, 100));
    window_->addSubview(other);
    state().showAMHudInView(*screen_);
    state().showAMHudInView(*other);
    auto indicator = state().currentIndicator();
    ASSERT_NE(indicator, nullptr);
    EXPECT_EQ(indicator->superview(), screen_.get());
    // Worked example: a 55×20 indicator centred in the 320×504 screen sits at x = (320 − 55) / 2 =
    // 132.5 and y = (504 − 20) / 2 = 242.
    EXPECT_EQ(indicator->frame(), Rect((320 - 55) / 2.0, (504 - 20) / 2.0, 55, 20));
    EXPECT_EQ(indicator->color(), marlevo::colorWithHexString("454444"));
    EXPECT_TRUE(indicator->isAnimating());
    // While an indicator is held, the second showAMHudInView adds nothing to the other view.
    EXPECT_TRUE(other->subviews().empty());
    state().hideAMHud();
    EXPECT_EQ(indicator->superview(), nullptr);
    EXPECT_EQ(state().currentIndicator(), nullptr);
    state().hideAMHud();  // nothing held: nothing happens
}

TEST_F(ManagerGlobeUntilHudTest, TheSimpleAlertHasOneOkButton) {
    state().showAlertWithMsg("该资讯不支持评论", {});
    ASSERT_EQ(AlertView::pending().size(), 1u);
    auto alert = AlertView::pending().front();
    EXPECT_EQ(alert->title(), "");
    EXPECT_EQ(alert->message(), "该资讯不支持评论");
    EXPECT_EQ(alert->numberOfButtons(), 1);
    EXPECT_EQ(alert->buttonTitleAtIndex(0), "确定");
    // Pressing the only button dismisses the alert, leaving nothing pending.
    EXPECT_TRUE(alert->pressButton(0));
    EXPECT_TRUE(AlertView::pending().empty());
}
