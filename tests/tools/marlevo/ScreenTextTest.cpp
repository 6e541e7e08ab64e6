/*
 * Checks that ScreenText turns a live window into text a person reads, and that ScreenText::steady
 * leaves out only the parts of that text which change on their own. The fixture puts FirstScreen
 * in a navigation controller as the window's root. Each test then changes that screen by adding
 * views, scrolling, pushing a screen, showing a HUD or alert, or typing. It then compares render()
 * with the exact lines expected. The steady test needs no window and compares pairs of rendered
 * texts.
 */
#include "tools/marlevo/ScreenText.h"

#include <gtest/gtest.h>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/ScreenActions.h"
#include "tests/support/TestEnvironment.h"
#include "tests/tools/marlevo/TestScreens.h"

namespace consoletest {
namespace {

using marlevo::console::ScreenText;

class ScreenTextTest : public testsupport::EnvironmentTest {
protected:
    // The loop is run until idle after the window is shown, so work queued by showing it is done
    // before any test renders.
    ScreenTextTest() {
        navigation->setViewControllers({first}, false);
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        environment_.loop().runUntilIdle();
    }

    std::string render() { return ScreenText::render(window); }

    // The window is 320 by 568. A label placed at y 900 therefore lies outside it and must not
    // render.
    std::shared_ptr<Window> window = View::make<Window>(Rect(0, 0, 320, 568));
    std::shared_ptr<FirstScreen> first = ViewController::make<FirstScreen>();
    std::shared_ptr<NavigationController> navigation = std::make_shared<NavigationController>();
};

TEST_F(ScreenTextTest, ShowsTitleTextsButtonsFieldsAndTheRowsOnScreenInTreeOrder) {
    // Two buttons side by side share a line; tags show.
    auto bar = View::make<View>(Rect(0, 420, 320, 44));
    // The three buttons sit side by side in one 44-high bar, so they are expected on a single
    // line, joined by two spaces.
    bar->addSubview(makeButton("Left", Rect(0, 0, 100, 44)));
    auto right = makeButton("Right", Rect(100, 0, 100, 44));
    right->setTag(7);
    bar->addSubview(right);
    auto off = makeButton("Off", Rect(200, 0, 100, 44));
    off->setEnabled(false);
    bar->addSubview(off);
    first->view()->addSubview(bar);
    // What is hidden or outside the window does not show.
    auto hidden = makeLabel("Hidden", Rect(20, 470, 100, 20));
    hidden->setHidden(true);
    first->view()->addSubview(hidden);
    first->view()->addSubview(makeLabel("Far away", Rect(20, 900, 100, 20)));

    EXPECT_EQ(render(),
              "== NavigationController > FirstScreen ==\n"
              "First\n"
              "Welcome\n"
              "[Next]\n"
              "<(Password)>\n"
              "  0  Item 0\n"
              "  1  Item 1\n"
              "  2  Item 2\n"
              "  3  Item 3\n"
              "  4  Item 4\n"
              "  (5 more rows below)\n"
              "[Left]  [Right #7]  [Off (disabled)]\n");
}

TEST_F(ScreenTextTest, ShowsTheBackItemAndRowsScrolledInWithWhatIsAboveThem) {
    // The table is taken to be the last subview of FirstScreen's view. The ASSERT stops the test
    // if that is not so.
    auto table = std::dynamic_pointer_cast<TableView>(first->view()->subviews().back());
    ASSERT_NE(table, nullptr);
    // Rows are 44 high, so an offset of 132 scrolls rows 0 to 2 out. The expected text shows rows
    // 3 to 7, five rows as before, with 3 above and 2 below out of ten.
    table->setContentOffset({0, 44 * 3});
    const std::string list = render();
    EXPECT_NE(list.find("  (3 more rows above)\n  3  Item 3\n"), std::string::npos) << list;
    EXPECT_NE(list.find("  7  Item 7\n  (2 more rows below)\n"), std::string::npos) << list;

    navigation->pushViewController(ViewController::make<SecondScreen>(), false);
    environment_.loop().runUntilIdle();
    EXPECT_EQ(render(),
              "== NavigationController > SecondScreen ==\n"
              "[\u2039 First]  Second\n"
              "[Warn]\n");
}

TEST_F(ScreenTextTest, AlertsAndHudsShowAfterTheScreenTheyCover) {
    auto hud = ProgressHUD::showHUDAddedTo(*first->view(), false);
    hud->setLabelText("加载中...");
    const std::string loading = render();
    EXPECT_NE(loading.find("Welcome\n"), std::string::npos) << loading;
    EXPECT_TRUE(loading.ends_with("\n(( 加载中... ))\n")) << loading;
    // The HUD is hidden again so it does not appear in the renders that follow.
    hud->hide(false);

    navigation->pushViewController(ViewController::make<SecondScreen>(), false);
    environment_.loop().runUntilIdle();
    platform::ScreenActions actions(window);
    ASSERT_TRUE(actions.tapText("Warn")) << actions.lastError();
    EXPECT_EQ(render(),
              "== NavigationController > SecondScreen ==\n"
              "[\u2039 First]  Second\n"
              "[Warn]\n"
              "!! Careful: Really?  [Cancel]  [OK]\n");
    // Covered by the alert, the screen still shows; its buttons are the alert's to take.
    EXPECT_FALSE(actions.tapText("Warn"));
    ASSERT_TRUE(actions.pressAlertButton("OK")) << actions.lastError();
    EXPECT_NE(render().find("Answer: OK\n"), std::string::npos) << render();
}

TEST_F(ScreenTextTest, SecureTextShowsOnlyAsDotsAndTheFieldBeingEditedShowsACursor) {
    platform::ScreenActions actions(window);
    auto* field = dynamic_cast<TextField*>(actions.findByText("Password"));
    ASSERT_NE(field, nullptr);
    // Six typed characters are expected to render as six bullets, followed by a bar because the
    // field is still being edited.
    ASSERT_TRUE(actions.type(*field, "s3cret")) << actions.lastError();
    const std::string text = render();
    EXPECT_NE(text.find("<Password: \u2022\u2022\u2022\u2022\u2022\u2022|>\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("s3cret"), std::string::npos) << text;
}

// What the prompt compares to tell a changed screen: a banner's page and a progress bar's fraction
// move on their own; anything else that changes is a change.
TEST(ScreenTextSteadyTest, OnlyTheBannerPageAndAProgressFractionAreLeftOut) {
    // Each case holds two rendered texts and whether their steady forms must be equal.
    struct Case {
        const char* before;
        const char* after;
        bool same;
    };
    const Case cases[] = {
        {"首页\nbanner page 1/3  新品发布会\n[注册]\n", "首页\nbanner page 2/3  钢铁峰会\n[注册]\n", true},
        {"banner page 3/3\n", "banner page 1/3\n", true},
        {"banner page 1/3  新品发布会\n", "banner page 1/4  新品发布会\n", false},
        {"  0  marlevo-1m.ipa  下载中  [#---------] 12%\n", "  0  marlevo-1m.ipa  下载中  [###-------] 31%\n",
         true},
        {"[----------] 0%\n", "[##########] 100%\n", true},
        {"  0  marlevo-1m.ipa  下载中  [#---------] 12%\n", "  0  marlevo-1m.ipa  暂停  [#---------] 12%\n",
         false},
        {"  0  marlevo-1m.ipa  下载中  [#---------] 12%\n",
         "  0  marlevo-16m.ipa  下载中  [#---------] 12%\n", false},
        {"  0  marlevo-1m.ipa  [#---------] 12%\n", "(( 下载完成 ))\n", false},
        // Brackets that are no progress bar stay as they are.
        {"[确定]\n", "[取消]\n", false},
        {"[#1]\n", "[#2]\n", false},
    };
    for (const Case& c : cases) {
        // Two renders count as the same screen when their steady forms are equal. For example,
        // "banner page 1/3" against "2/3" matches, but "1/3" against "1/4" does not, because the
        // page count is kept.
        EXPECT_EQ(ScreenText::steady(c.before) == ScreenText::steady(c.after), c.same)
            << c.before << "against\n"
            << c.after << "steady:\n"
            << ScreenText::steady(c.before) << ScreenText::steady(c.after);
    }
}

}  // namespace
}  // namespace consoletest
