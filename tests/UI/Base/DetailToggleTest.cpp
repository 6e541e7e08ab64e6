// The favourite and follow toggle of the detail screens' share panel: its faces, the switch through
// the server, what each outcome shows and what the screen is told.

#include "src/UI/Base/DetailToggle.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/SharePanelButton.h"
#include "platform/ui/SwipeBackNavigationController.h"
#include "platform/ui/ViewController.h"
#include "tests/support/ClientFixture.h"

namespace marlevo {
namespace {

// Builds each toggle inside the view of a bare screen pushed onto the client fixture's navigation
// stack; taps_ counts how often the toggle hands a tap to that screen.
class DetailToggleTest : public testsupport::ClientFixture {
protected:
    DetailToggleTest() : screen_(platform::ViewController::make<platform::ViewController>()) {
        navigation_->pushViewController(screen_, false);
        // Lets the push finish before any test creates a toggle in the screen's view.
        environment_.loop().runUntilIdle();
    }

    // Shared is the default dismissal, and only the malformed-reply test also uses AllInView. The
    // callback just counts, so a tap can be seen reaching the screen without any server traffic.
    std::shared_ptr<DetailToggle> toggle(
        const DetailToggle::Look& look,
        DetailToggle::HudDismissal dismissal = DetailToggle::HudDismissal::Shared) {
        return DetailToggle::create(look, dismissal, screen_->view(), [this] { ++taps_; });
    }

    static std::string title(const DetailToggle& toggle) { return toggle.button()->titleLabel().text(); }
    static std::string image(const DetailToggle& toggle) {
        // The image name is read from the inner image button's current image, which is the part
        // that changes with the state.
        return toggle.button()->imageButton().currentImage()->name();
    }

    std::shared_ptr<platform::ViewController> screen_;
    int taps_ = 0;
};

TEST_F(DetailToggleTest, TheButtonShowsTheStateAndHandsItsTapsToTheScreen) {
    struct Face {
        const char* title;
        const char* image;
    };
    struct Case {
        const char* name;
        DetailToggle::Look look;
        Face off;
        Face on;
    };
    // Each case gives the off and on faces. A new toggle starts off, show(true) moves it to the on
    // face and show(false) moves it back, so show changes only the face and isOn.
    const std::vector<Case> cases = {
        {"favourite",
         DetailToggle::kFavourite,
         {"收藏", "night_menu_btn_collection"},
         {"取消收藏", "menu_btn_collectioned"}},
        {"follow", DetailToggle::kFollow, {"关注版块", "guanzhu_nomal"}, {"取消关注", "guanzhu_select"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto made = toggle(c.look);
        EXPECT_FALSE(made->isOn());
        EXPECT_EQ(title(*made), c.off.title);
        EXPECT_EQ(image(*made), c.off.image);
        made->show(true);
        EXPECT_TRUE(made->isOn());
        EXPECT_EQ(title(*made), c.on.title);
        EXPECT_EQ(image(*made), c.on.image);
        made->show(false);
        EXPECT_EQ(title(*made), c.off.title);
        EXPECT_EQ(image(*made), c.off.image);
    }
    auto made = toggle(DetailToggle::kFavourite);
    // A touch-up-inside on the image button reaches the screen's callback exactly once, and the
    // toggle itself sends nothing to the server.
    made->button()->imageButton().sendActions(platform::ControlEventTouchUpInside);
    EXPECT_EQ(taps_, 1);
    EXPECT_EQ(server_.requestCount(), 0u);
}

TEST_F(DetailToggleTest, OnlyASwitchTheServerTakesChangesTheFaceAndTellsTheScreen) {
    struct Case {
        const char* name;
        bool follow;  // through "KVR4109", else the app's favourite
        bool on;
        const char* body;
        const char* shown;  // the HUD's text once the outcome is handled
        const char* title;  // the button's afterwards
        std::optional<bool> accepted;
    };
    // A reply with STATE 0 is accepted: the face switches, the callback receives the requested
    // state, and the HUD shows the success text. A non-zero STATE shows MSG in the HUD, leaves the
    // earlier face in place and never calls the callback, which is why accepted is nullopt.
    const std::vector<Case> cases = {
        {"favourite added", false, true, R"({"STATE":0})", "收藏成功", "取消收藏", true},
        {"favourite removed", false, false, R"({"STATE":0})", "取消收藏成功", "收藏", false},
        {"favourite refused", false, true, R"({"STATE":1,"MSG":"收藏已满"})", "收藏已满", "收藏",
         std::nullopt},
        {"followed", true, true, R"({"STATE":0})", "关注成功", "取消关注", true},
        {"unfollowed", true, false, R"({"STATE":0})", "取消关注成功", "关注版块", false},
        {"follow refused", true, true, R"({"STATE":1,"MSG":"请先登录"})", "请先登录", "关注版块",
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        environment_.advance(10);
        server_.setDefaultReply(json(c.body));
        auto made = toggle(c.follow ? DetailToggle::kFollow : DetailToggle::kFavourite);
        // The state before the switch is the other one, so that a change shows.
        made->show(!c.on);
        // Stays empty unless the callback runs, which separates a refusal from an accepted removal
        // (false).
        std::optional<bool> accepted;
        // Counting first proves that each switch sends exactly one request, whose TYPE is "A" to
        // turn on and "B" to turn off; a favourite also carries the item id as OBJ_ID.
        const std::size_t before = server_.requestCount();
        if (c.follow) {
            made->switchThrough(OperationId::KVR4109, {{"TYPE", c.on ? "A" : "B"}}, c.on,
                                FailurePolicy::ShowRefusalOrFailed, [&](bool on) { accepted = on; });
        } else {
            made->switchFavourite(FavouriteService::Item::App, "p7", c.on,
                                  FailurePolicy::ShowRefusalElseFailed, [&](bool on) { accepted = on; });
        }
        // The loading HUD appears synchronously, before any reply; runUntil then waits for the
        // outcome to replace its text.
        EXPECT_EQ(hudText(), "加载中");
        ASSERT_TRUE(waitForReplies());
        ASSERT_TRUE(runUntil([&] { return hudText() != "加载中"; }));
        EXPECT_EQ(hudText(), c.shown);
        EXPECT_EQ(title(*made), c.title);
        EXPECT_EQ(accepted, c.accepted);
        ASSERT_EQ(server_.requestCount(), before + 1);
        const testsupport::RecordedRequest sent = server_.requests().back();
        EXPECT_EQ(sent.field("TYPE"), c.on ? "A" : "B");
        if (!c.follow) {
            EXPECT_EQ(sent.field("OBJ_ID"), "p7");
        }
    }
}

TEST_F(DetailToggleTest, AMalformedReplyTakesTheLoadingHudAwayAndChangesNothing) {
    for (const auto dismissal : {DetailToggle::HudDismissal::Shared, DetailToggle::HudDismissal::AllInView}) {
        SCOPED_TRACE(dismissal == DetailToggle::HudDismissal::Shared ? "shared HUD"
                                                                     : "every HUD of the view");
        environment_.advance(10);
        // "[1,2]" is valid JSON but not an object, so it has no STATE. With either dismissal mode,
        // the loading HUD is gone one tick after the reply, the callback never runs, and the
        // toggle stays off with its "收藏" title.
        server_.setDefaultReply(json("[1,2]"));
        auto made = toggle(DetailToggle::kFavourite, dismissal);
        bool told = false;
        made->switchFavourite(FavouriteService::Item::Article, "n1", true, FailurePolicy::ShowRefusalOrFailed,
                              [&](bool) { told = true; });
        EXPECT_EQ(hudText(), "加载中");
        ASSERT_TRUE(waitForReplies());
        environment_.advance(1);
        EXPECT_EQ(hudText(), "");
        EXPECT_FALSE(told);
        EXPECT_FALSE(made->isOn());
        EXPECT_EQ(title(*made), "收藏");
    }
}

}  // namespace
}  // namespace marlevo
