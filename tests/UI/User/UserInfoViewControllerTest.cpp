// The personal information: the load and its outcomes, the form it builds, the sex sheet, the area
// picker, the nick-name screen and the save with its fields and outcomes; and the app's area.plist.

#include "src/UI/User/UserInfoViewController.h"

#include <gtest/gtest.h>

#include "platform/foundation/AppEnvironment.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/Reachability.h"
#include "platform/services/Analytics.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/SwipeBackNavigationController.h"
#include "platform/ui/TextField.h"
#include "src/Core/State/ManagerGlobeUntil.h"
#include "src/UI/User/ChangeNickNameViewController.h"
#include "src/UI/User/UserCenterListTableViewCell.h"
#include "tests/UI/User/MineShell.h"
#include "tests/support/ClientFixture.h"
#include "tests/support/PngPixels.h"

namespace marlevo {
namespace {

using platform::Value;
using testsupport::FixtureReply;
using Fields = std::map<std::string, std::string>;

// The default profile reply used by open(). With STATE 0 it fills the form: sex code "F" shows as
// 女, and the three residence parts are joined with single spaces into "浙江 杭州 西湖区".
constexpr char kProfile[] =
    R"({"STATE":0,"NICK_NAME":"小马","SEX":"F","PROVINCE_NAME":"浙江","CITY_NAME":"杭州","COUNTY_NAME":"西湖区"})";

// Every test here starts logged in with token "token-1" and with a MineShell as the application
// delegate. The helpers push a UserInfoViewController onto the fixture's navigation_ and drive its
// event loop, fake clock and fake server.
class UserInfoTest : public testsupport::ClientFixture {
protected:
    // The delegate is set and the user logged in before any test body runs, so each request
    // carries TOKEN "token-1", as the load and save form checks expect.
    UserInfoTest() {
        platform::Application::shared().setDelegate(shell_);
        logIn("token-1");
    }

    // The KVR2108 reply is queued before the push, because the push leads to the load being sent.
    // The helper then runs the loop until idle, waits for every reply and moves the fake clock on
    // half a second before handing back the controller.
    std::shared_ptr<UserInfoViewController> open(const std::string& reply = kProfile) {
        server_.queueReply(kAccountPath, "KVR2108", json(reply));
        info_ = platform::ViewController::make<UserInfoViewController>();
        navigation_->pushViewController(info_, false);
        environment_.loop().runUntilIdle();
        EXPECT_TRUE(waitForReplies());
        environment_.advance(0.5);
        return info_;
    }
    // Reads the value label of row `row` in section 0. It returns "(no row)" when the cell is
    // missing or is not a UserCenterListTableViewCell, so a missing row fails the comparison
    // instead of dereferencing null.
    std::string value(int row) {
        auto* cell = dynamic_cast<UserCenterListTableViewCell*>(
            info_->tableView()->cellForRowAtIndexPath({0, row}).get());
        return cell ? cell->contentTextLabel()->text() : "(no row)";
    }
    // As with any gtest fatal assertion in a helper, a failed tap returns only from tapRow, with
    // the driver's last error attached. Running the loop until idle lets the tap's handlers finish
    // before the caller checks anything.
    void tapRow(int section, int row) {
        ASSERT_TRUE(driver_->tap(*info_->tableView()->viewForRow({section, row}))) << driver_->lastError();
        environment_.loop().runUntilIdle();
    }
    // Counts the earlier KVR2107 requests so that waitForSent waits for exactly one more. This
    // lets saves repeated in a loop each be checked. A fresh reply is queued per save, and the
    // tapped row is section 1 row 0, the 完成 row.
    Fields save(const FixtureReply& reply = json(R"({"STATE":0})")) {
        const std::size_t before = sentTo(kAccountPath, "KVR2107").size();
        server_.queueReply(kAccountPath, "KVR2107", reply);
        tapRow(1, 0);
        EXPECT_TRUE(waitForSent("KVR2107", before + 1));
        EXPECT_TRUE(waitForReplies());
        auto requests = sentTo(kAccountPath, "KVR2107");
        // With no request sent, this returns empty Fields, so a caller's .at("SEX") throws
        // std::out_of_range, which gtest reports as a failure rather than a crash.
        return requests.empty() ? Fields{} : requests.back().form;
    }
    // Null while no picker is shown, which lets tests assert that the picker exists and later that
    // it is gone.
    platform::PickerView* wheels() {
        return info_->locatePicker() ? info_->locatePicker()->picker().get() : nullptr;
    }

    // Members are initialised before the constructor body runs, so the shell exists, built on the
    // base fixture's window_, by the time it is set as delegate.
    std::shared_ptr<MineShell> shell_ = std::make_shared<MineShell>(window_);
    std::shared_ptr<UserInfoViewController> info_;
};

TEST_F(UserInfoTest, TheLoadBuildsTheFormFromTheProfile) {
    open();
    EXPECT_EQ(info_->title(), "个人信息");
    EXPECT_TRUE(shell_->barShown());  // left as it was
    EXPECT_EQ(platform::Analytics::shared().openPageViews(),
              std::vector<std::string>{"个人信息-[UserInfoViewController]"});
    // Exactly one load is expected per push. The map comparison on the next line fails on any
    // extra or missing form field.
    ASSERT_EQ(sentTo(kAccountPath, "KVR2108").size(), 1u);
    EXPECT_EQ(sentTo(kAccountPath, "KVR2108")[0].form,
              (Fields{{"ADAPTER", "KVR2108"}, {"SIGNATURE", "sig-1"}, {"TOKEN", "token-1"}}));
    EXPECT_EQ(info_->listDatasKeysArr(), (std::vector<std::string>{"昵称", "性别", "常住地"}));
    // The expected look per row of section 0. The background image follows the row's position
    // (top, middle, bottom). Only the last row lacks the separator image and only the first lacks
    // the arrow; an empty name means no image.
    struct Row {
        const char* title;
        const char* value;
        const char* back;
        const char* line;
        const char* arrow;
    };
    const Row rows[] = {{"昵称", "小马", "box-border-top.jpg", "news_line", ""},
                        {"性别", "女", "box-border-mid.jpg", "news_line", "jiantou.png"},
                        {"常住地", "浙江 杭州 西湖区", "box-border-bottom.png", "", "jiantou.png"}};
    for (int r = 0; r < 3; ++r) {
        SCOPED_TRACE(rows[r].title);
        auto* cell = dynamic_cast<UserCenterListTableViewCell*>(
            info_->tableView()->cellForRowAtIndexPath({0, r}).get());
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->style(), platform::TableViewCellStyle::Value1);
        EXPECT_EQ(cell->contentLabel()->text(), rows[r].title);
        EXPECT_EQ(cell->contentTextLabel()->text(), rows[r].value);
        EXPECT_EQ(cell->contentTextLabel()->frame().x(), 100);
        EXPECT_EQ(cell->backImgView()->imageName(), rows[r].back);
        EXPECT_EQ(cell->lineImgView()->imageName(), rows[r].line);
        EXPECT_EQ(cell->jiantouImgView()->imageName(), rows[r].arrow);
        EXPECT_EQ(cell->contentLabel()->textColor(), platform::Color::fromHexString("333333"));
        EXPECT_EQ(cell->contentTextLabel()->textColor(), platform::Color::fromHexString("333333"));
        EXPECT_EQ(cell->backgroundColor(), platform::Color::fromHexString("f3f3f3"));
    }
    // Section 1 holds a single button-like row. Its text keeps the six leading spaces, with a
    // 22-point white font on the blue button image.
    auto* done =
        dynamic_cast<UserCenterListTableViewCell*>(info_->tableView()->cellForRowAtIndexPath({1, 0}).get());
    ASSERT_NE(done, nullptr);
    EXPECT_EQ(done->contentTextLabel()->text(), "      完成");
    EXPECT_EQ(done->backImgView()->imageName(), "userCenter_blue_btn.png");
    EXPECT_EQ(done->contentTextLabel()->font(), platform::Font::systemFont(22));
    EXPECT_EQ(done->contentTextLabel()->textColor(), platform::Color::white());
    EXPECT_EQ(info_->tableView()->rectForHeaderInSection(1).height(), 50);
    // The data dictionary holds the residence already joined, the same text the row shows.
    EXPECT_EQ((*info_->listDatasDic())["常住地"].stringValue(), "浙江 杭州 西湖区");
}

TEST_F(UserInfoTest, LoadOutcomes) {
    struct Case {
        const char* what;
        FixtureReply reply;
        const char* hud;  // "" when the HUD has gone without a message
        int sections;
    };
    // A non-zero STATE shows the reply's MSG and an HTTP 500 shows 请求失败. In both, and for a
    // non-object body, no sections are built. A STATE 0 reply with wrong-typed or missing fields
    // still builds both sections.
    const std::vector<Case> cases = {
        {"refused", json(R"({"STATE":4,"MSG":"登录已失效"})"), "登录已失效", 0},
        {"failed", FixtureReply(500, "text/html", ""), "请求失败", 0},
        {"not an object", json(R"([1,2])"), "", 0},
        {"fields missing or not text", json(R"({"STATE":0,"NICK_NAME":7,"SEX":"X","CITY_NAME":null})"), "",
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        server_.queueReply(kAccountPath, "KVR2108", c.reply);
        // Held, so that the loading HUD is seen before the reply ends it.
        server_.holdReplies();
        info_ = platform::ViewController::make<UserInfoViewController>();
        navigation_->pushViewController(info_, false);
        environment_.loop().runUntilIdle();
        EXPECT_EQ(hudText(), "加载中");
        server_.releaseReplies();
        ASSERT_TRUE(waitForReplies());
        // One second after the reply, the outcome's HUD text is still up. Two more seconds later
        // every case has cleared it.
        environment_.advance(1);
        EXPECT_EQ(hudText(), c.hud);
        EXPECT_EQ(info_->tableView()->numberOfSections(), c.sections);
        // Rows are only read when the form was built. A number for the nick, the unknown sex code
        // "X", and null or absent residence parts each show as empty.
        if (c.sections != 0) {
            EXPECT_EQ(value(0), "");
            EXPECT_EQ(value(1), "");
            EXPECT_EQ(value(2), "  ");  // three empty parts
        }
        environment_.advance(2);
        EXPECT_EQ(hudText(), "");
        // Popping after every case returns the stack to its starting state, so the next case's
        // push is measured alone.
        navigation_->popViewController(false);
        environment_.loop().runUntilIdle();
    }

    // Logged out the token is left out; with the network away nothing is sent and the HUD goes.
    ManagerGlobeUntil::sharedManager().userLoginOut();
    open();
    // After logout the load form drops TOKEN but keeps ADAPTER and SIGNATURE.
    EXPECT_EQ(sentTo(kAccountPath, "KVR2108").back().form,
              (Fields{{"ADAPTER", "KVR2108"}, {"SIGNATURE", "sig-1"}}));
    // The simulated unreachable status is delivered through the loop, so it is run before the next
    // push.
    platform::Reachability::shared().simulateStatus(platform::ReachabilityStatus::NotReachable);
    environment_.loop().runUntilIdle();
    info_ = platform::ViewController::make<UserInfoViewController>();
    navigation_->pushViewController(info_, false);
    environment_.loop().runUntilIdle();
    environment_.advance(1);
    EXPECT_EQ(hudText(), "");
}

TEST_F(UserInfoTest, TheSexSheetSetsTheRowAndTheSaveSendsItsCode) {
    struct Case {
        const char* loaded;  // "SEX" of the profile
        int button;          // -1: the sheet is dismissed without a choice
        const char* shown;
        const char* sent;
    };
    // Without a choice, "M" and "F" show 男 and 女 and send themselves, while empty or unknown codes
    // show nothing and send "N". Button 0 is 男 ("M") and button 1 is 女 ("F"); for example, loaded
    // "Q" with button 1 shows 女 and sends "F".
    const Case cases[] = {
        {"M", -1, "男", "M"}, {"F", -1, "女", "F"}, {"", -1, "", "N"},   {"Q", -1, "", "N"},
        {"F", 0, "男", "M"},  {"M", 1, "女", "F"},  {"Q", 1, "女", "F"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.loaded) + " " + std::to_string(c.button));
        open(std::string(R"({"STATE":0,"NICK_NAME":"n","SEX":")") + c.loaded + R"("})");
        if (c.button >= 0) {
            tapRow(0, 1);
            auto* sheet = driver_->findByClass<platform::ActionSheet>();
            ASSERT_NE(sheet, nullptr);
            EXPECT_EQ(sheet->title(), "选择性别");
            EXPECT_EQ(sheet->buttonTitles(), (std::vector<std::string>{"男", "女"}));
            ASSERT_TRUE(sheet->pressButton(c.button));
            environment_.loop().runUntilIdle();
        }
        EXPECT_EQ(value(1), c.shown);
        // The dictionary keeps the loaded sex's text whatever the sheet chose. With loaded "F" and
        // button 0, the row shows 男 but the dictionary still says 女.
        EXPECT_EQ((*info_->listDatasDic())["性别"].stringValue(), std::string(c.loaded) == "M"   ? "男"
                                                                  : std::string(c.loaded) == "F" ? "女"
                                                                                                 : "");
        EXPECT_EQ(save().at("SEX"), c.sent);
        // The clock is advanced past the save's HUD before popping, so the next open starts with
        // no HUD up.
        environment_.advance(2);
        navigation_->popViewController(false);
        environment_.loop().runUntilIdle();
    }
}

TEST_F(UserInfoTest, AnotherSheetAnswerKeepsTheLoadedSex) {
    open(R"({"STATE":0,"SEX":"M"})");
    tapRow(0, 1);
    // Button 1 is 女, replacing the loaded 男 on the row.
    ASSERT_TRUE(driver_->findByClass<platform::ActionSheet>()->pressButton(1));
    environment_.loop().runUntilIdle();
    EXPECT_EQ(value(1), "女");
    // An index past the buttons (a sheet closed from outside) brings back the loaded value.
    info_->clickedButtonAtIndex(*platform::View::make<platform::ActionSheet>("选择性别"), 5);
    EXPECT_EQ(value(1), "男");
}

TEST_F(UserInfoTest, ThePickerRewritesTheResidenceAndATapWhileItShowsOnlyClosesIt) {
    open();
    tapRow(0, 2);
    // The picker has three wheels: province, city and district.
    ASSERT_NE(wheels(), nullptr);
    EXPECT_EQ(wheels()->numberOfComponents(), 3);
    // The row and province() still come from the loaded profile until a wheel turns.
    EXPECT_EQ(value(2), "浙江 杭州 西湖区");  // showing chooses nothing
    EXPECT_EQ(info_->province(), "浙江");

    struct Turn {
        int wheel;
        const char* row;
        const char* shown;
    };
    // Turning only the district wheel gives "北京 北京 西城区", so the upper wheels do not start on the
    // loaded 浙江 杭州. "广东 东莞 " keeps the trailing space of an empty district part.
    const Turn turns[] = {
        {2, "西城区", "北京 北京 西城区"}, {0, "广东", "广东 广州 越秀区"},  // the lower wheels start over
        {2, "天河区", "广东 广州 天河区"}, {1, "东莞", "广东 东莞 "},        // a city without districts
        {0, "上海", "上海 上海 黄浦区"},
    };
    for (const Turn& t : turns) {
        SCOPED_TRACE(t.shown);
        // Rows are found by title, not index, so the check does not depend on the order in
        // area.plist beyond these entries existing.
        const auto titles = wheels()->titlesOfComponent(t.wheel);
        const auto at = std::find(titles.begin(), titles.end(), t.row);
        ASSERT_NE(at, titles.end());
        ASSERT_TRUE(wheels()->turnWheel(t.wheel, static_cast<int>(at - titles.begin())));
        EXPECT_EQ(value(2), t.shown);
    }
    // Wheel turns change only the shown row; the dictionary keeps the loaded residence.
    EXPECT_EQ((*info_->listDatasDic())["常住地"].stringValue(), "浙江 杭州 西湖区");

    // A tap on the nick-name row only closes the picker.
    auto picker = info_->locatePicker();
    tapRow(0, 0);
    // The picker is cleared at once and no nick-name screen is pushed; a second tap is needed for
    // that.
    EXPECT_EQ(info_->locatePicker(), nullptr);
    EXPECT_EQ(navigation_->topViewController(), info_);
    environment_.advance(0.5);
    EXPECT_EQ(picker->superview(), nullptr);
    // Without the picker a tap chooses its row.
    tapRow(0, 0);
    EXPECT_TRUE(std::dynamic_pointer_cast<ChangeNickNameViewController>(navigation_->topViewController()));
    navigation_->popViewController(false);
    environment_.loop().runUntilIdle();

    // The save sends the last wheel choice split into its three parts, not the dictionary's loaded
    // residence.
    const Fields sent = save();
    EXPECT_EQ(sent.at("PROVINCE_NAME"), "上海");
    EXPECT_EQ(sent.at("CITY_NAME"), "上海");
    EXPECT_EQ(sent.at("COUNTY_NAME"), "黄浦区");
}

TEST_F(UserInfoTest, TheNickNameScreenSubmitsAnyTextAndBackChangesNothing) {
    open();
    tapRow(0, 0);
    auto nick = std::dynamic_pointer_cast<ChangeNickNameViewController>(navigation_->topViewController());
    ASSERT_TRUE(nick);
    EXPECT_EQ(nick->title(), "");
    ASSERT_TRUE(nick->nickNameTextField());
    EXPECT_TRUE(nick->nickNameTextField()->isFirstResponder());
    EXPECT_EQ(nick->nickNameTextField()->text(), "");
    // The field sits 50 points in and 10 points down in its row, 270 by 24.
    EXPECT_EQ(nick->nickNameTextField()->frame(), platform::Rect(50, 10, 270, 24));
    EXPECT_EQ(nick->submitButton()->currentTitle(), std::optional<std::string>("提交"));
    ASSERT_TRUE(driver_->type(*nick->nickNameTextField(), "不会保存"));
    // The back control is the custom view of the left bar item. Tapping it pops the screen without
    // applying the typed text.
    const auto back = nick->navigationItem().leftBarButtonItem();
    ASSERT_TRUE(back && back->customView);
    ASSERT_TRUE(driver_->tap(*back->customView));
    environment_.advance(1);
    EXPECT_EQ(value(0), "小马");
    EXPECT_EQ((*info_->listDatasDic())["昵称"].stringValue(), "小马");

    // An empty submission is accepted like any other: the row, the dictionary and the save all
    // carry "".
    for (const char* name : {"新名字", ""}) {
        SCOPED_TRACE(name);
        tapRow(0, 0);
        nick = std::dynamic_pointer_cast<ChangeNickNameViewController>(navigation_->topViewController());
        ASSERT_TRUE(nick);
        // Typing is skipped for the empty name; each new nick screen's field starts empty, as
        // checked above.
        if (*name != '\0') {
            ASSERT_TRUE(driver_->type(*nick->nickNameTextField(), name));
        }
        ASSERT_TRUE(driver_->tap(*nick->submitButton()));
        environment_.advance(1);
        EXPECT_EQ(navigation_->topViewController(), info_);
        EXPECT_EQ(value(0), name);
        // Unlike sex and residence, a submitted nick also rewrites the dictionary.
        EXPECT_EQ((*info_->listDatasDic())["昵称"].stringValue(), name);
        EXPECT_EQ(save().at("NICK_NAME"), name);
        environment_.advance(2);
    }
}

TEST_F(UserInfoTest, TheNickNameRowIsAWhiteCellWithASeparatorAndTheFieldShowsItsCaret) {
    open();
    tapRow(0, 0);
    auto nick = std::dynamic_pointer_cast<ChangeNickNameViewController>(navigation_->topViewController());
    ASSERT_TRUE(nick);
    environment_.advance(1);
    ASSERT_TRUE(nick->nickNameTextField()->isFirstResponder());
    const auto cell = nick->tableView()->cellForRowAtIndexPath({0, 0});
    ASSERT_TRUE(cell);
    const platform::Rect row = cell->frameInWindow();
    const platform::Rect field = nick->nickNameTextField()->frameInWindow();
    // The field's window frame must keep the 50 and 10 point offset from its row for the pixel
    // bands below to land on it.
    ASSERT_EQ(field, platform::Rect(row.minX() + 50, row.minY() + 10, 270, 24));

    const testsupport::Rgba kCaretBlue{0, 122, 255, 255};
    const testsupport::Rgba kSeparatorGrey{200, 199, 204, 255};
    auto render = [&](const std::string& name) {
        window_->layoutIfNeeded();
        auto file = environment_.home() / name;
        EXPECT_TRUE(platform::Renderer::renderToPng(*window_, file));
        return file;
    };
    // The caret's column: a band 2 points either side of where it should stand.
    auto caretIn = [&](const testsupport::PngPixels& pixels, double x) {
        const platform::Rect band(x - 2, field.minY(), 4, field.height());
        // Counts band pixels within 40 of caret blue by subtracting those unlike it from width ×
        // height × 4. A 4 by 24 band gives 384 as the total.
        return static_cast<int>(band.width() * band.height() * 4) - pixels.countUnlike(band, kCaretBlue, 40);
    };
    {
        const testsupport::PngPixels pixels(render("nick-empty.png"));
        ASSERT_TRUE(pixels.ok());
        // White under the empty field, right of the title ...
        EXPECT_EQ(pixels.countUnlike(platform::Rect(row.minX() + 60, row.minY() + 2, 100, 38),
                                     testsupport::kWhite, 6),
                  0);
        EXPECT_EQ(pixels.countUnlike(platform::Rect(row.minX() + 230, row.minY() + 2, 88, 38),
                                     testsupport::kWhite, 6),
                  0);
        // ... a grey line along its bottom, inset from the left as the platform's are ...
        for (double x : {row.minX() + 16, row.minX() + 160, row.maxX() - 1}) {
            // Sampled half a point above the row's bottom, at 16 points in, at 160, and at the
            // last column.
            EXPECT_TRUE(testsupport::near(pixels.atPoint(x, row.maxY() - 0.5), kSeparatorGrey, 12)) << x;
        }
        // Five points in, the line is absent, which shows the left inset.
        EXPECT_FALSE(testsupport::near(pixels.atPoint(row.minX() + 5, row.maxY() - 0.5), kSeparatorGrey, 12));
        // ... and the caret in the middle of the empty field, where centred text begins.
        EXPECT_GT(caretIn(pixels, field.midX()), 20);
        // Nothing caret-like 40 points right of centre, so the caret is at the middle and not at
        // the field's end.
        EXPECT_EQ(caretIn(pixels, field.midX() + 40), 0);
    }
    ASSERT_TRUE(driver_->type(*nick->nickNameTextField(), "新名字"));
    {
        // Three characters of 17 points, centred: the caret stands at their end.
        const testsupport::PngPixels pixels(render("nick-typed.png"));
        // Three 17-point characters are 51 points wide; centred, they end 51 / 2 = 25.5 points
        // right of the field's middle.
        EXPECT_GT(caretIn(pixels, field.midX() + 25.5), 20);
        // 40 points left of the middle is outside the centred text, which spans middle − 25.5 to
        // middle + 25.5, so no caret may be there.
        EXPECT_EQ(caretIn(pixels, field.midX() - 40), 0);
    }
    ASSERT_TRUE(nick->nickNameTextField()->resignFirstResponder());
    {
        const testsupport::PngPixels pixels(render("nick-done.png"));
        // Once the field resigns first responder, the caret is gone from where it stood.
        EXPECT_EQ(caretIn(pixels, field.midX() + 25.5), 0);
    }
}

TEST_F(UserInfoTest, ARowTakenFromTheReusedCellsDrawsItsValueAfterTheNickNameChanges) {
    open();
    tapRow(0, 0);
    auto nick = std::dynamic_pointer_cast<ChangeNickNameViewController>(navigation_->topViewController());
    ASSERT_TRUE(nick);
    ASSERT_TRUE(driver_->type(*nick->nickNameTextField(), "新名字"));
    ASSERT_TRUE(driver_->tap(*nick->submitButton()));
    environment_.advance(1);
    ASSERT_EQ(navigation_->topViewController(), info_);

    // The rows were all given back and taken again: each shows its own look, whichever row its
    // cell showed before.
    struct Row {
        platform::IndexPath at;
        const char* value;
        const char* colour;
        double size;
    };
    // The section 0 rows keep 333333 text at 17 points, while the 完成 row keeps white at 22 points,
    // whatever cell they were given.
    const Row rows[] = {{{0, 0}, "新名字", "333333", 17},
                        {{0, 1}, "女", "333333", 17},
                        {{0, 2}, "浙江 杭州 西湖区", "333333", 17},
                        {{1, 0}, "      完成", "ffffff", 22}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.value);
        auto* cell =
            dynamic_cast<UserCenterListTableViewCell*>(info_->tableView()->cellForRowAtIndexPath(r.at).get());
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->contentTextLabel()->text(), r.value);
        EXPECT_EQ(cell->contentTextLabel()->textColor(), platform::Color::fromHexString(r.colour));
        EXPECT_EQ(cell->contentTextLabel()->font(), platform::Font::systemFont(r.size));
    }

    // Drawn: the name stands in dark text on the row's white.
    window_->layoutIfNeeded();
    const auto file = environment_.home() / "info.png";
    ASSERT_TRUE(platform::Renderer::renderToPng(*window_, file));
    const testsupport::PngPixels pixels(file);
    ASSERT_TRUE(pixels.ok());
    auto* name =
        dynamic_cast<UserCenterListTableViewCell*>(info_->tableView()->cellForRowAtIndexPath({0, 0}).get());
    ASSERT_NE(name, nullptr);
    const platform::Rect text = name->contentTextLabel()->frameInWindow();
    // 51 points wide covers the three 17-point characters of "新名字" from the label's left edge.
    const platform::Rect glyphs(text.minX(), text.minY(), 51, text.height());
    const int all = static_cast<int>(glyphs.width() * glyphs.height() * 4);
    // Pixels within 90 of 333333 count as dark text; more than 60 of them show that the name was
    // drawn.
    const int dark = all - pixels.countUnlike(glyphs, {0x33, 0x33, 0x33, 255}, 90);
    EXPECT_GT(dark, 60);
}

TEST_F(UserInfoTest, SaveOutcomesKeepTheScreenAndEndTheHud) {
    // This profile has no residence parts, so all three residence fields go out empty in every
    // expected form below.
    open(R"({"STATE":0,"NICK_NAME":"小马","SEX":"M"})");
    struct Case {
        const char* what;
        FixtureReply reply;
        const char* hud;
    };
    const std::vector<Case> cases = {
        {"saved", json(R"({"STATE":0})"), "修改成功"},
        {"refused", json(R"({"STATE":2,"MSG":"昵称已被使用"})"), "昵称已被使用"},
        {"failed", FixtureReply(500, "text/html", ""), "请求失败"},
        {"not an object", json("[]"), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Fields sent = save(c.reply);
        // Parts never set are sent empty.
        EXPECT_EQ(sent, (Fields{{"ADAPTER", "KVR2107"},
                                {"CITY_NAME", ""},
                                {"COUNTY_NAME", ""},
                                {"NICK_NAME", "小马"},
                                {"PROVINCE_NAME", ""},
                                {"SEX", "M"},
                                {"SIGNATURE", "sig-1"},
                                {"TOKEN", "token-1"}}));
        environment_.advance(1);
        EXPECT_EQ(hudText(), c.hud);
        // No outcome pops the screen or changes the nick row.
        EXPECT_EQ(navigation_->topViewController(), info_);
        EXPECT_EQ(value(0), "小马");
        environment_.advance(2);
        EXPECT_EQ(hudText(), "");
    }
    // With the network away nothing is sent and no HUD stays.
    platform::Reachability::shared().simulateStatus(platform::ReachabilityStatus::NotReachable);
    environment_.loop().runUntilIdle();
    tapRow(1, 0);
    environment_.advance(1);
    EXPECT_EQ(hudText(), "");
    // One request per case and none for the unreachable tap.
    EXPECT_EQ(sentTo(kAccountPath, "KVR2107").size(), cases.size());
}

TEST(AreaListTest, TheAppsAreasHoldTheDemoProvincesWithCitiesAndDistricts) {
    // The test environment is constructed before resources are looked up through
    // AppEnvironment::current().
    testsupport::TestEnvironment environment;
    const auto areas = platform::PropertyList::readFile(
        platform::AppEnvironment::current().pathForResource("area", "plist"));
    // The file must parse to an array whose entries each hold a "state" string and a non-empty
    // "cities" array of {"city", "areas"} entries, with every district a string.
    ASSERT_TRUE(areas);
    ASSERT_TRUE(areas->isArray());
    std::vector<std::string> provinces;
    bool cityWithoutDistricts = false;
    bool provinceWithOneCity = false;
    for (const Value& province : *areas->asArray()) {
        ASSERT_TRUE(province["state"].isString());
        provinces.push_back(province["state"].stringValue());
        ASSERT_TRUE(province["cities"].isArray());
        EXPECT_FALSE(province["cities"].asArray()->empty());
        // These flags only need one match each: some province with a single city, and some city
        // with an empty "areas" list, like 东莞 in the picker test.
        provinceWithOneCity |= province["cities"].size() == 1;
        for (const Value& city : *province["cities"].asArray()) {
            EXPECT_TRUE(city["city"].isString());
            ASSERT_TRUE(city["areas"].isArray());
            cityWithoutDistricts |= city["areas"].size() == 0;
            for (const Value& district : *city["areas"].asArray()) {
                EXPECT_TRUE(district.isString());
            }
        }
    }
    // The order is exact, and 北京 first agrees with the picker's starting "北京 北京" seen in the
    // picker test.
    EXPECT_EQ(provinces, (std::vector<std::string>{"北京", "上海", "广东", "浙江", "四川", "山东"}));
    EXPECT_TRUE(cityWithoutDistricts);
    EXPECT_TRUE(provinceWithOneCity);
}

}  // namespace
}  // namespace marlevo
