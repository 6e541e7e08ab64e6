/*
 * Checks the shared ScreenNavigator, which builds each kind of screen (article, app, trade,
 * message, login) only through a maker function set on it. With no maker the getters give nullptr
 * and pushArticle leaves the stack alone. With makers set, each getter returns exactly the maker's
 * screen for its input. pushArticle pushes onto the given navigation only when the article exists,
 * carries a non-empty id and a navigation is given.
 */
#include "src/UI/Base/ScreenNavigator.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"
#include "src/Core/Model/AppListDATAS.h"
#include "src/Core/Model/HomeListDATAS.h"
#include "tests/support/TestEnvironment.h"

namespace {

using marlevo::AppListDATAS;
using marlevo::HomeListDATAS;
using marlevo::ScreenNavigator;

// A screen that keeps what its maker was given.
class MadeScreen : public platform::ViewController {
public:
    std::string input;
};

class ScreenNavigatorTest : public testsupport::EnvironmentTest {
protected:
    // std::nullopt leaves the id unset while "" sets an empty one; the push test needs both, since
    // each must be refused.
    static std::shared_ptr<HomeListDATAS> article(std::optional<std::string> id) {
        auto record = std::make_shared<HomeListDATAS>();
        if (id) {
            record->setIDProperty(*id);
        }
        return record;
    }

    // The maker's input is kept on the screen so a test can cast the returned screen back to
    // MadeScreen and compare what the maker was handed.
    static std::shared_ptr<MadeScreen> screenFor(std::string input) {
        auto screen = platform::ViewController::make<MadeScreen>();
        screen->input = std::move(input);
        return screen;
    }

    // A navigation over a root screen, off screen: a push just changes its stack.
    std::shared_ptr<platform::NavigationController> navigation_ =
        platform::NavigationController::withRoot(platform::ViewController::make<platform::ViewController>());
};

TEST_F(ScreenNavigatorTest, WithoutItsMakerNoScreenIsMadeNorPushed) {
    const ScreenNavigator& navigator = ScreenNavigator::shared();
    EXPECT_EQ(navigator.articleScreen(article("n1")), nullptr);
    EXPECT_EQ(navigator.appScreen(std::make_shared<AppListDATAS>()), nullptr);
    EXPECT_EQ(navigator.tradeScreen("金融"), nullptr);
    EXPECT_EQ(navigator.messageScreen(std::make_shared<platform::Value>()), nullptr);
    EXPECT_EQ(navigator.loginScreen(), nullptr);
    // An article with an id and a navigation would be pushed if an article maker existed; the
    // stack staying at its root (size 1) shows the push is skipped without one.
    navigator.pushArticle(navigation_.get(), article("n1"));
    EXPECT_EQ(navigation_->viewControllers().size(), 1u);
}

TEST_F(ScreenNavigatorTest, EachScreenIsMadeByItsMakerFromItsInput) {
    ScreenNavigator& navigator = ScreenNavigator::shared();
    // Each maker writes its kind and its input into the screen, so "app p2002" proves the app
    // getter used the app maker with that record; value_or("-") covers a record without an id.
    navigator.setArticleMaker([](std::shared_ptr<HomeListDATAS> record) {
        return screenFor("article " + record->iDProperty().value_or("-"));
    });
    navigator.setAppMaker([](std::shared_ptr<AppListDATAS> record) {
        return screenFor("app " + record->iDProperty().value_or("-"));
    });
    navigator.setTradeMaker([](const std::string& trade) { return screenFor("trade " + trade); });
    navigator.setMessageMaker([](std::shared_ptr<platform::Value> message) {
        // The message maker reads the "bid" entry of the dictionary value, here "m7".
        return screenFor("message " + (*message)["bid"].stringValue());
    });
    navigator.setLoginMaker([] { return screenFor("login"); });

    auto app = std::make_shared<AppListDATAS>();
    app->setIDProperty("p2002");
    const auto message =
        std::make_shared<platform::Value>(platform::Value::dictionary({{"bid", platform::Value("m7")}}));
    const struct {
        std::shared_ptr<platform::ViewController> screen;
        const char* input;
    } cases[] = {
        {navigator.articleScreen(article("n1001")), "article n1001"},
        {navigator.appScreen(app), "app p2002"},
        {navigator.tradeScreen("金融"), "trade 金融"},
        {navigator.messageScreen(message), "message m7"},
        {navigator.loginScreen(), "login"},
    };
    for (const auto& c : cases) {
        auto made = std::dynamic_pointer_cast<MadeScreen>(c.screen);
        // ASSERT stops before the dereference below when a getter gave no MadeScreen, and the
        // case's expected text names it in the failure.
        ASSERT_NE(made, nullptr) << c.input;
        EXPECT_EQ(made->input, c.input);
    }
}

TEST_F(ScreenNavigatorTest, AnArticleIsPushedOnlyWithAnIdAndANavigation) {
    ScreenNavigator& navigator = ScreenNavigator::shared();
    navigator.setArticleMaker(
        [](std::shared_ptr<HomeListDATAS> record) { return screenFor(record->iDProperty().value_or("-")); });
    const struct {
        const char* name;
        std::shared_ptr<HomeListDATAS> article;
        bool withNavigation;
        std::size_t stack;
    } cases[] = {
        {"no article", nullptr, true, 1},      {"no id", article(std::nullopt), true, 1},
        {"an empty id", article(""), true, 1}, {"no navigation", article("n1001"), false, 1},
        {"an id", article("n1001"), true, 2},
    };
    for (const auto& c : cases) {
        // Each case starts from the root alone, so the screen pushed by the "an id" case cannot
        // raise the count seen by another.
        navigation_->setViewControllers({navigation_->viewControllers().front()}, false);
        // The "no navigation" case passes nullptr, so the stack checked below is never handed to
        // pushArticle and must stay at 1.
        navigator.pushArticle(c.withNavigation ? navigation_.get() : nullptr, c.article);
        ASSERT_EQ(navigation_->viewControllers().size(), c.stack) << c.name;
        if (c.stack == 2) {
            auto made = std::dynamic_pointer_cast<MadeScreen>(navigation_->viewControllers().back());
            ASSERT_NE(made, nullptr);
            EXPECT_EQ(made->input, "n1001");
        }
    }
}

}  // namespace
