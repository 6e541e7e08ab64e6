/*
 * Checks that registering the feature openers on the shared ScreenNavigator makes each of its
 * screen factories return a controller of the expected concrete type, built from the argument it
 * was given. registerOpeners must run before any factory is asked. Each result is downcast with
 * dynamic_pointer_cast, so a screen of the wrong type becomes a null pointer and stops that part
 * of the test at its ASSERT_NE.
 */
#include "src/App/ScreenClasses.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/foundation/Value.h"
#include "src/Core/Model/AppListDATAS.h"
#include "src/Core/Model/HomeListDATAS.h"
#include "src/UI/App/AppDetailViewController.h"
#include "src/UI/App/AppSearchResultViewController.h"
#include "src/UI/Base/ScreenNavigator.h"
#include "src/UI/News/NewDetailViewController.h"
#include "src/UI/User/LoginViewController.h"
#include "src/UI/User/MessageDetailViewController.h"
#include "tests/support/TestEnvironment.h"

namespace marlevo {
namespace {

class ScreenClassesTest : public testsupport::EnvironmentTest {};

// The screens one feature opens of another are the features' own, made from what the opener gives.
TEST_F(ScreenClassesTest, TheOpenersMakeTheFeaturesScreensFromTheirInput) {
    // Registration comes first; the navigator is only read after the openers are in place.
    ScreenClasses::registerOpeners(ScreenNavigator::shared());
    const ScreenNavigator& navigator = ScreenNavigator::shared();

    auto article = std::make_shared<HomeListDATAS>();
    article->setIDProperty("n1001");
    auto articleScreen = std::dynamic_pointer_cast<NewDetailViewController>(navigator.articleScreen(article));
    ASSERT_NE(articleScreen, nullptr);
    // The screen must hold the very record passed in, compared by pointer, not an equal copy.
    EXPECT_EQ(articleScreen->homeListData(), article);

    auto app = std::make_shared<AppListDATAS>();
    app->setIDProperty("p2002");
    auto appScreen = std::dynamic_pointer_cast<AppDetailViewController>(navigator.appScreen(app));
    ASSERT_NE(appScreen, nullptr);
    EXPECT_EQ(appScreen->appListData(), app);

    // The trade screen is given only a name. The search controller it yields is expected to have
    // an empty key id, the fixed key "TRADE", and the name as both trade and title.
    auto trade = std::dynamic_pointer_cast<AppSearchResultViewController>(navigator.tradeScreen("金融"));
    ASSERT_NE(trade, nullptr);
    EXPECT_EQ(trade->keyId(), "");
    EXPECT_EQ(trade->key(), "TRADE");
    EXPECT_EQ(trade->tradeName(), "金融");
    EXPECT_EQ(trade->titleName(), "金融");

    auto message =
        std::make_shared<platform::Value>(platform::Value::dictionary({{"bid", platform::Value("m7")}}));
    auto messageScreen =
        std::dynamic_pointer_cast<MessageDetailViewController>(navigator.messageScreen(message));
    ASSERT_NE(messageScreen, nullptr);
    EXPECT_EQ(messageScreen->msgDic(), message);
    // A message opened through the navigator is expected not to be marked as coming from a push.
    EXPECT_FALSE(messageScreen->isPush());

    EXPECT_NE(std::dynamic_pointer_cast<LoginViewController>(navigator.loginScreen()), nullptr);
}

}  // namespace
}  // namespace marlevo
