// The article's state, counters and reactions: like and dislike once, favourite and follow behind
// the login, and the score a follow earns.

#include <gtest/gtest.h>

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/SharePanel.h"
#include "platform/ui/SharePanelButton.h"
#include "src/Core/State/ManagerGlobeUntil.h"
#include "src/UI/Base/HudPresenter.h"
#include "src/UI/News/NewsDetailToolsView.h"
#include "src/UI/User/LoginViewController.h"
#include "tests/UI/News/NewDetailTestSupport.h"

namespace marlevo {
namespace {

using platform::Value;
using testsupport::FixtureReply;

// Returns the name of the button's normal-state image, or "" when it has none, so faces can be
// compared by name.
std::string imageOf(platform::SharePanelButton& button) {
    auto image = button.imageButton().imageForState(platform::ControlStateNormal);
    return image ? image->name() : "";
}

// Each case sets the login, the local like and dislike lists and the record's SUPPORT_STATUS, then
// gives the KVR4117 reply; A selects like and B dislike, the lists count only when logged out, a
// refused reply (STATE 1) keeps the record's status, an accepted empty status clears the record's
// A, and a reply of A on a record of B leaves both selected.
TEST_F(NewDetailTest, LikeStateFromTheRecordTheReplyTheLoginAndTheLocalLists) {
    struct Case {
        const char* what;
        std::optional<std::string> recordStatus;
        const char* reply;
        bool loggedIn;
        std::vector<std::string> zanList;
        std::vector<std::string> caiList;
        bool zan;
        bool cai;
    };
    const std::vector<Case> cases = {
        {"the reply likes", std::nullopt, R"({"STATE":0,"SUPPORT_STATUS":"A"})", false, {}, {}, true, false},
        {"the reply dislikes",
         std::nullopt,
         R"({"STATE":0,"SUPPORT_STATUS":"B"})",
         true,
         {},
         {},
         false,
         true},
        {"the record likes, the reply is silent, logged in",
         "A",
         R"({"STATE":0,"SUPPORT_STATUS":""})",
         true,
         {"n1"},
         {},
         false,
         false},
        {"logged out, liked here before",
         std::nullopt,
         R"({"STATE":0,"SUPPORT_STATUS":""})",
         false,
         {"n1"},
         {},
         true,
         false},
        {"logged out, disliked here before", std::nullopt, R"({"STATE":0})", false, {}, {"n1"}, false, true},
        {"logged in, the lists do not count", std::nullopt, R"({"STATE":0})", true, {"n1"}, {}, false, false},
        {"a refused state reply leaves the record's",
         "A",
         R"({"STATE":1,"MSG":"x"})",
         true,
         {},
         {},
         true,
         false},
        {"the record dislikes and the reply likes: both show",
         "B",
         R"({"STATE":0,"SUPPORT_STATUS":"A"})",
         true,
         {},
         {},
         true,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ManagerGlobeUntil& state = ManagerGlobeUntil::sharedManager();
        // With nullopt there is no token, which is what makes the local lists count.
        state.setToken(c.loggedIn ? std::optional<std::string>("t") : std::nullopt);
        state.newsZanList() = c.zanList;
        state.newsCaiList() = c.caiList;
        server_.reply(kGeneralPath, "KVR4117", json(c.reply));
        Value fields = Value::dictionary({{"ID", "n1"}});
        // The record gets SUPPORT_STATUS only when the case names one, so a record without the key
        // is tested too.
        if (c.recordStatus) {
            fields = Value::dictionary({{"ID", "n1"}, {"SUPPORT_STATUS", *c.recordStatus}});
        }
        auto screen = open(record(fields));
        EXPECT_EQ(screen->detailZanBtn()->isSelected(), c.zan);
        EXPECT_EQ(screen->detailCaiBtn()->isSelected(), c.cai);
        // Popping and draining the loop ends this screen before the next case changes the shared
        // state.
        navigation_->popViewController(false);
        environment_.loop().runUntilIdle();
    }
}

// The KVR4117 reply wins over the record's FAVORITE_STATUS and FOCUS, sets the panel faces and is
// written back into the record together with HAS_COMMENTS; a HAS_COMMENTS of 1 closes comments.
TEST_F(NewDetailTest, CommentsOpenOrCloseAndThePanelFacesFollowTheState) {
    server_.reply(kGeneralPath, "KVR4117",
                  json(R"({"STATE":0,"HAS_COMMENTS":1,"FAVORITE_STATUS":"A","FOCUS":"Y"})"));
    auto article = record(Value::dictionary({{"ID", "n1"}, {"FAVORITE_STATUS", "B"}, {"FOCUS", "N"}}));
    auto screen = open(article);
    EXPECT_FALSE(screen->canComment());
    EXPECT_EQ(screen->shouCangBtn()->titleLabel().text(), "取消收藏");
    EXPECT_EQ(imageOf(*screen->shouCangBtn()), "menu_btn_collectioned");
    EXPECT_EQ(screen->guanZhuBtn()->titleLabel().text(), "取消关注");
    EXPECT_EQ(imageOf(*screen->guanZhuBtn()), "guanzhu_select");
    // The reply's values are stored in the record itself, not just shown.
    EXPECT_EQ(article->fAVORITESTATUS(), "A");
    EXPECT_EQ(article->fOCUS(), "Y");
    EXPECT_EQ(article->hASCOMMENTS(), 1);

    // Without the key, comments are open again; the faces go back.
    server_.reply(kGeneralPath, "KVR4117", json(R"({"STATE":0,"FAVORITE_STATUS":"B","FOCUS":"N"})"));
    leaveAndComeBack(*screen);
    ASSERT_TRUE(waitForSent("KVR4117", 2));
    // canComment is awaited because it turns true only once the second state reply has been
    // handled.
    ASSERT_TRUE(runUntil([&] { return screen->canComment(); }));
    EXPECT_EQ(screen->shouCangBtn()->titleLabel().text(), "收藏");
    EXPECT_EQ(imageOf(*screen->shouCangBtn()), "night_menu_btn_collection");
    EXPECT_EQ(screen->guanZhuBtn()->titleLabel().text(), "关注版块");
    EXPECT_EQ(imageOf(*screen->guanZhuBtn()), "guanzhu_nomal");
}

// A non-zero KVR4113 count, as a string or a number, replaces its label; zero or a missing key
// leaves the default word (评论, 赞, 踩), and a refused reply (STATE 1) changes none.
TEST_F(NewDetailTest, CountersSetTheToggleAndTheLabelsAndAMissingOneLeavesItsLabel) {
    struct Case {
        const char* reply;
        const char* toggle;
        const char* zan;
        const char* cai;
    };
    const std::vector<Case> cases = {
        {R"({"STATE":0,"COMMENT_COUNT":"23","SUPPORT_COUNT":12,"TRAMPLE_COUNT":"3"})", "23", "12", "3"},
        {R"({"STATE":0,"COMMENT_COUNT":0,"SUPPORT_COUNT":"7"})", "评论", "7", "踩"},
        {R"({"STATE":0})", "评论", "赞", "踩"},
        {R"({"STATE":1,"COMMENT_COUNT":"9","SUPPORT_COUNT":"9"})", "评论", "赞", "踩"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        server_.reply(kGeneralPath, "KVR4113", json(c.reply));
        auto screen = open(record(Value::dictionary({{"ID", "n1"}})));
        EXPECT_EQ(screen->detailToolsView()->toolsButton()->currentTitle(), c.toggle);
        EXPECT_EQ(screen->detailZanLabel()->text(), c.zan);
        EXPECT_EQ(screen->detailCaiLabel()->text(), c.cai);
        // The counter request sends an empty TYPE and the article ID as OBJ_ID.
        EXPECT_EQ(sent("KVR4113").back().field("TYPE"), "");
        EXPECT_EQ(sent("KVR4113").back().field("OBJ_ID"), "n1");
        navigation_->popViewController(false);
        environment_.loop().runUntilIdle();
    }
}

// In this table a button is selected and its label set to 1 only on a STATE 0 reply with TYPE A or
// B; a logged-out reaction also enters the matching local list, a logged-in one does not; a
// refusal shows the reply's MSG, a 500 shows 请求失败, and an empty hud means the text is not checked.
TEST_F(NewDetailTest, LikeAndDislikeOutcomes) {
    struct Case {
        const char* what;
        bool like;
        bool loggedIn;
        FixtureReply reply;
        bool zan;
        bool cai;
        const char* zanLabel;
        const char* caiLabel;
        const char* hud;
        std::vector<std::string> zanList;
        std::vector<std::string> caiList;
    };
    const std::vector<Case> cases = {
        {"a like, logged out",
         true,
         false,
         json(R"({"STATE":0,"TYPE":"A"})"),
         true,
         false,
         "1",
         "踩",
         "",
         {"n1"},
         {}},
        {"a dislike, logged in",
         false,
         true,
         json(R"({"STATE":0,"TYPE":"B"})"),
         false,
         true,
         "赞",
         "1",
         "",
         {},
         {}},
        {"a dislike, logged out",
         false,
         false,
         json(R"({"STATE":0,"TYPE":"B"})"),
         false,
         true,
         "赞",
         "1",
         "",
         {},
         {"n1"}},
        {"refused",
         true,
         false,
         json(R"({"STATE":3,"MSG":"操作太频繁"})"),
         false,
         false,
         "赞",
         "踩",
         "操作太频繁",
         {},
         {}},
        {"another type",
         true,
         false,
         json(R"({"STATE":0,"TYPE":"C"})"),
         false,
         false,
         "赞",
         "踩",
         "",
         {},
         {}},
        {"failed",
         true,
         false,
         FixtureReply(500, "text/html", ""),
         false,
         false,
         "赞",
         "踩",
         "请求失败",
         {},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ManagerGlobeUntil& state = ManagerGlobeUntil::sharedManager();
        state.setToken(c.loggedIn ? std::optional<std::string>("tk") : std::nullopt);
        // Each case starts from empty like and dislike lists, so the lists and the stored size
        // checked at the end reflect only this reaction.
        state.newsZanList().clear();
        state.newsCaiList().clear();
        state.updataNewZanListData();
        state.updataNewCaiListData();
        server_.reply(kGeneralPath, "KVR4101", c.reply);
        auto screen = open(record(Value::dictionary({{"ID", "n1"}})));
        // Counting before the tap isolates this case's KVR4101 from earlier ones.
        const std::size_t before = sent("KVR4101").size();
        (c.like ? screen->zanBtnAction() : screen->caiBtnAction());
        // The loading HUD shows at the tap, before any reply.
        EXPECT_EQ(hudText(), "加载中");
        ASSERT_TRUE(waitForSent("KVR4101", before + 1));
        const auto request = sent("KVR4101").back();
        // TOKEN is sent even when logged out, as an empty string; TYPE is A for a like and B for a
        // dislike.
        EXPECT_EQ(request.form, (std::map<std::string, std::string>{{"ADAPTER", "KVR4101"},
                                                                    {"OBJ_ID", "n1"},
                                                                    {"SIGNATURE", "sig-1"},
                                                                    {"TOKEN", c.loggedIn ? "tk" : ""},
                                                                    {"TYPE", c.like ? "A" : "B"}}));
        // Waits until the loading HUD is replaced by a message or hidden; advance(0.5) then lets
        // the outcome settle.
        ASSERT_TRUE(runUntil(
            [&] { return hudText() != "加载中" || !HudPresenter::shared().currentHud()->isShowing(); }));
        environment_.advance(0.5);
        EXPECT_EQ(screen->detailZanBtn()->isSelected(), c.zan);
        EXPECT_EQ(screen->detailCaiBtn()->isSelected(), c.cai);
        EXPECT_EQ(screen->detailZanLabel()->text(), c.zanLabel);
        EXPECT_EQ(screen->detailCaiLabel()->text(), c.caiLabel);
        if (*c.hud != '\0') {
            EXPECT_EQ(hudText(), c.hud);
        }
        EXPECT_EQ(state.newsZanList(), c.zanList);
        EXPECT_EQ(state.newsCaiList(), c.caiList);
        // Saved at once.
        EXPECT_EQ(platform::UserDefaults::standard().objectForKey("NEWS_ZAN_LISTKEY").size(),
                  c.zanList.size());
        // advance(2) lets the message HUD run its course before the screen is popped.
        environment_.advance(2);
        navigation_->popViewController(false);
        environment_.loop().runUntilIdle();
    }
}

// A like already in the local list selects the like button, and a dislike of that article is
// turned away with a message; while a like is pending, further taps of either button add no
// request.
TEST_F(NewDetailTest, OnlyOneReactionAnArticleAndNoneWhileOneIsPending) {
    ManagerGlobeUntil::sharedManager().newsZanList() = {"n1"};
    auto screen = open(record(Value::dictionary({{"ID", "n1"}})));
    ASSERT_TRUE(screen->detailZanBtn()->isSelected());
    screen->caiBtnAction();
    EXPECT_EQ(hudText(), "只能赞/踩资讯一次！");
    navigation_->popViewController(false);
    environment_.loop().runUntilIdle();

    // The 0.3 s delay keeps the first like pending while the next two taps arrive.
    server_.reply(kGeneralPath, "KVR4101", json(R"({"STATE":0,"TYPE":"A"})").withDelay(0.3));
    auto other = open(record(Value::dictionary({{"ID", "n2"}})));
    other->zanBtnAction();
    other->zanBtnAction();
    other->caiBtnAction();
    ASSERT_TRUE(runUntil([&] { return other->detailZanBtn()->isSelected(); }));
    EXPECT_EQ(sent("KVR4101").size(), 1u);
    // Three taps give one request and a label of 1.
    EXPECT_EQ(other->detailZanLabel()->text(), "1");
}

// Without a prior logIn, both 收藏 and 关注版块 hide the panel and present a navigation controller
// topped by the login screen, and neither KVR4108 nor KVR4109 is sent.
TEST_F(NewDetailTest, FavouriteAndFollowAskForTheLoginFirst) {
    for (const char* button : {"收藏", "关注版块"}) {
        SCOPED_TRACE(button);
        // The record has a section, so the login, not a missing section, is what stops the follow.
        auto screen = open(record(Value::dictionary({{"ID", "n1"}, {"TYPE", "行业动态"}})));
        tapPanelButton(*screen, button);
        environment_.advance(1);
        auto presented =
            std::dynamic_pointer_cast<platform::NavigationController>(screen->presentedViewController());
        ASSERT_TRUE(presented);
        EXPECT_TRUE(std::dynamic_pointer_cast<LoginViewController>(presented->topViewController()));
        EXPECT_FALSE(screen->activityView()->isShown());
        // The login is dismissed before popping so the next round opens on a clean stack.
        presented->dismissViewController(false);
        navigation_->popViewController(false);
        environment_.advance(1);
    }
    EXPECT_TRUE(sent("KVR4108").empty());
    EXPECT_TRUE(sent("KVR4109").empty());
}

// Each case taps the face the panel shows in that state (取消关注 when FOCUS is Y, 取消收藏 when
// FAVORITE_STATUS is A); follow requests carry the record's TYPE as CATALOGUE, favourite requests
// the ID as OBJ_ID, and only the successful follow earns a KVR4118 score of TYPE FOCUS.
TEST_F(NewDetailTest, FollowAndFavouriteOutcomesAndTheScoreOfAFollow) {
    struct Case {
        const char* what;
        const char* button;
        const char* code;
        Value record;
        std::map<std::string, std::string> fields;  // besides ADAPTER, SIGNATURE and TOKEN
        const char* hud;
        const char* face;
        bool score;
    };
    const std::vector<Case> cases = {
        {"follow",
         "关注版块",
         "KVR4109",
         Value::dictionary({{"ID", "n1"}, {"TYPE", "行业动态"}, {"FOCUS", "N"}}),
         {{"CATALOGUE", "行业动态"}, {"TYPE", "A"}},
         "关注成功",
         "取消关注",
         true},
        {"unfollow",
         "取消关注",
         "KVR4109",
         Value::dictionary({{"ID", "n1"}, {"TYPE", "行业动态"}, {"FOCUS", "Y"}}),
         {{"CATALOGUE", "行业动态"}, {"TYPE", "B"}},
         "取消关注成功",
         "关注版块",
         false},
        {"favourite",
         "收藏",
         "KVR4108",
         Value::dictionary({{"ID", "n1"}, {"FAVORITE_STATUS", "B"}}),
         {{"OBJ_ID", "n1"}, {"TYPE", "A"}},
         "收藏成功",
         "取消收藏",
         false},
        {"unfavourite",
         "取消收藏",
         "KVR4108",
         Value::dictionary({{"ID", "n1"}, {"FAVORITE_STATUS", "A"}}),
         {{"OBJ_ID", "n1"}, {"TYPE", "B"}},
         "取消收藏成功",
         "收藏",
         false},
    };
    // One login and one accepting reply per code serve all four cases.
    logIn("tk");
    server_.reply(kGeneralPath, "KVR4108", json(R"({"STATE":0})"));
    server_.reply(kGeneralPath, "KVR4109", json(R"({"STATE":0})"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto screen = open(record(c.record));
        const std::size_t before = sent(c.code).size();
        const std::size_t scoresBefore = sent("KVR4118").size();
        tapPanelButton(*screen, c.button);
        ASSERT_TRUE(waitForSent(c.code, before + 1));
        // The common fields are added to each case's own, so the table lists only the differences.
        std::map<std::string, std::string> expected = c.fields;
        expected["ADAPTER"] = c.code;
        expected["SIGNATURE"] = "sig-1";
        expected["TOKEN"] = "tk";
        EXPECT_EQ(sent(c.code).back().form, expected);
        ASSERT_TRUE(runUntil([&] { return hudText() == c.hud; }));
        if (c.score) {
            ASSERT_TRUE(waitForSent("KVR4118", scoresBefore + 1));
            // The score carries the article ID and TYPE FOCUS, with no TOKEN.
            EXPECT_EQ(sent("KVR4118").back().form,
                      (std::map<std::string, std::string>{
                          {"ADAPTER", "KVR4118"}, {"ID", "n1"}, {"SIGNATURE", "sig-1"}, {"TYPE", "FOCUS"}}));
        }
        environment_.loop().runUntilIdle();
        // Counted once the loop is idle, so an extra score for unfollow or either favourite case
        // would show here.
        EXPECT_EQ(sent("KVR4118").size(), scoresBefore + (c.score ? 1 : 0));
        const bool isFollow = std::string(c.code) == "KVR4109";
        EXPECT_EQ((isFollow ? screen->guanZhuBtn() : screen->shouCangBtn())->titleLabel().text(), c.face);
        environment_.advance(2);
        navigation_->popViewController(false);
        environment_.loop().runUntilIdle();
    }
}

// An article opened by its id (from a banner) has no section in its record; the follow goes to the
// section its state reply names, and with none known at all nothing is sent.
TEST_F(NewDetailTest, FollowGoesToTheRecordsSectionElseTheStateRepliesElseNowhere) {
    // The record's TYPE wins unless it is missing or empty; an empty TYPE in the reply or a
    // refused state reply leaves no section, so no KVR4109 goes out. A successful follow sets the
    // record's FOCUS to Y and an unfollow to N, even on a record that had no FOCUS, while the
    // record's section stays as it was, missing or empty.
    struct Case {
        const char* what;
        Value record;
        const char* stateReply;
        const char* button;
        std::optional<std::map<std::string, std::string>> fields;  // besides ADAPTER, SIGNATURE, TOKEN
        const char* hud;
        const char* face;
        const char* focus;                   // the record's "FOCUS" afterwards
        std::optional<std::string> section;  // the record's "TYPE" afterwards
        bool score;
    };
    const std::vector<Case> cases = {
        {"the record's section, though the state reply names another",
         Value::dictionary({{"ID", "n1"}, {"TYPE", "行业动态"}, {"FOCUS", "N"}}),
         R"({"STATE":0,"TYPE":"物流资讯"})", "关注版块",
         std::map<std::string, std::string>{{"CATALOGUE", "行业动态"}, {"TYPE", "A"}}, "关注成功", "取消关注",
         "Y", "行业动态", true},
        {"only the state reply names it", Value::dictionary({{"ID", "n1003"}}),
         R"({"STATE":0,"TYPE":"物流资讯","FOCUS":"N"})", "关注版块",
         std::map<std::string, std::string>{{"CATALOGUE", "物流资讯"}, {"TYPE", "A"}}, "关注成功", "取消关注",
         "Y", std::nullopt, true},
        {"an empty section in the record, the state reply names it",
         Value::dictionary({{"ID", "n1003"}, {"TYPE", ""}, {"FOCUS", "N"}}),
         R"({"STATE":0,"TYPE":"物流资讯"})", "关注版块",
         std::map<std::string, std::string>{{"CATALOGUE", "物流资讯"}, {"TYPE", "A"}}, "关注成功", "取消关注",
         "Y", "", true},
        {"unfollow, only the state reply names it", Value::dictionary({{"ID", "n1003"}}),
         R"({"STATE":0,"TYPE":"物流资讯","FOCUS":"Y"})", "取消关注",
         std::map<std::string, std::string>{{"CATALOGUE", "物流资讯"}, {"TYPE", "B"}}, "取消关注成功",
         "关注版块", "N", std::nullopt, false},
        {"neither names it", Value::dictionary({{"ID", "n1003"}, {"FOCUS", "N"}}), R"({"STATE":0,"TYPE":""})",
         "关注版块", std::nullopt, "无法关注：版块未知", "关注版块", "N", std::nullopt, false},
        {"neither names it, the state reply refused", Value::dictionary({{"ID", "n1003"}, {"FOCUS", "N"}}),
         R"({"STATE":1,"MSG":"x","TYPE":"物流资讯"})", "关注版块", std::nullopt, "无法关注：版块未知",
         "关注版块", "N", std::nullopt, false},
    };
    logIn("tk");
    server_.reply(kGeneralPath, "KVR4109", json(R"({"STATE":0})"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gives its own state reply before opening, since the section may come from it.
        server_.reply(kGeneralPath, "KVR4117", json(c.stateReply));
        auto article = record(c.record);
        auto screen = open(article);
        const std::size_t follows = sent("KVR4109").size();
        const std::size_t scores = sent("KVR4118").size();
        tapPanelButton(*screen, c.button);
        // Cases without fields expect no follow request at all.
        if (c.fields) {
            ASSERT_TRUE(waitForSent("KVR4109", follows + 1));
            std::map<std::string, std::string> expected = *c.fields;
            expected["ADAPTER"] = "KVR4109";
            expected["SIGNATURE"] = "sig-1";
            expected["TOKEN"] = "tk";
            EXPECT_EQ(sent("KVR4109").back().form, expected);
        }
        ASSERT_TRUE(runUntil([&] { return hudText() == c.hud; }));
        if (c.score) {
            ASSERT_TRUE(waitForSent("KVR4118", scores + 1));
        }
        environment_.loop().runUntilIdle();
        // Checked once the loop is idle, so a follow sent late would still be counted.
        EXPECT_EQ(sent("KVR4109").size(), follows + (c.fields ? 1 : 0));
        EXPECT_EQ(sent("KVR4118").size(), scores + (c.score ? 1 : 0));
        EXPECT_EQ(screen->guanZhuBtn()->titleLabel().text(), c.face);
        EXPECT_EQ(article->fOCUS(), c.focus);
        EXPECT_EQ(article->tYPE(), c.section) << "the state reply's section never enters the record";
        environment_.advance(2);
        navigation_->popViewController(false);
        environment_.loop().runUntilIdle();
    }
}

// A refused follow (STATE 2) shows the reply's MSG and a 502 shows 请求失败; either way the record's
// FOCUS stays N, the face stays 关注版块 and, over both cases, no KVR4118 score is sent.
TEST_F(NewDetailTest, RefusedAndFailedFollowShowTheMessageAndChangeNothing) {
    logIn("tk");
    struct Case {
        FixtureReply reply;
        const char* hud;
    };
    const std::vector<Case> cases = {{json(R"({"STATE":2,"MSG":"版块不存在"})"), "版块不存在"},
                                     {FixtureReply(502, "text/html", ""), "请求失败"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hud);
        server_.reply(kGeneralPath, "KVR4109", c.reply);
        auto article = record(Value::dictionary({{"ID", "n1"}, {"TYPE", "行业动态"}, {"FOCUS", "N"}}));
        auto screen = open(article);
        tapPanelButton(*screen, "关注版块");
        ASSERT_TRUE(runUntil([&] { return hudText() == c.hud; }));
        EXPECT_EQ(article->fOCUS(), "N");
        EXPECT_EQ(screen->guanZhuBtn()->titleLabel().text(), "关注版块");
        environment_.advance(2);
        navigation_->popViewController(false);
        environment_.loop().runUntilIdle();
    }
    EXPECT_TRUE(sent("KVR4118").empty());
}

}  // namespace
}  // namespace marlevo
