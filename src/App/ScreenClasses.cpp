/*
 * Maps the client's screen class names to factories that take one string argument, and gives
 * ScreenNavigator the builders it uses to open articles, applications, trades, pushed messages and
 * the login. Most screens ignore the argument through screenClass. The article, application and
 * advertisement screens read an id or address from it, and the code-flow screen reads a one-digit
 * flow number. Article and application records are made fresh with only the id set.
 */
#include "src/App/ScreenClasses.h"

#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/ViewController.h"
#include "src/App/RegisterViewController.h"
#include "src/Core/Model/AppListDATAS.h"
#include "src/Core/Model/HomeListDATAS.h"
#include "src/UI/App/AppDetailViewController.h"
#include "src/UI/App/AppSearchResultViewController.h"
#include "src/UI/App/AppViewController.h"
#include "src/UI/Base/BaseViewController.h"
#include "src/UI/Base/ScreenNavigator.h"
#include "src/UI/DownLoad/DownLoadViewController.h"
#include "src/UI/Home/AdDetailViewController.h"
#include "src/UI/Home/HomeViewController.h"
#include "src/UI/News/NewDetailViewController.h"
#include "src/UI/News/NewsViewController.h"
#include "src/UI/User/AboutViewController.h"
#include "src/UI/User/AdministrateViewController.h"
#include "src/UI/User/ChangeNickNameViewController.h"
#include "src/UI/User/LoginViewController.h"
#include "src/UI/User/MessageDetailViewController.h"
#include "src/UI/User/RegisterOneStepViewController.h"
#include "src/UI/User/UserCenterViewController.h"
#include "src/UI/User/UserCollectViewController.h"
#include "src/UI/User/UserFeedBackViewController.h"
#include "src/UI/User/UserInfoViewController.h"
#include "src/UI/User/UserMessageViewController.h"

namespace marlevo {

namespace {

template <typename Screen>
platform::ScreenRegistry::Factory screenClass() {
    // The argument is ignored; every call makes a new screen of that type.
    return [](const std::string&) { return platform::ViewController::make<Screen>(); };
}

// The article's screen.
std::shared_ptr<platform::ViewController> articleScreenFor(std::shared_ptr<HomeListDATAS> article) {
    auto screen = platform::ViewController::make<NewDetailViewController>();
    // The record is handed over as is. The navigator uses this builder directly, and the
    // registry's id path wraps it.
    screen->setHomeListData(std::move(article));
    return screen;
}

// The application's screen.
std::shared_ptr<platform::ViewController> appScreenFor(std::shared_ptr<AppListDATAS> app) {
    auto screen = platform::ViewController::make<AppDetailViewController>();
    screen->setAppListData(std::move(app));
    return screen;
}

// An article by its id, as a banner opens one.
std::shared_ptr<platform::ViewController> articleScreen(const std::string& id) {
    auto record = std::make_shared<HomeListDATAS>();
    // An empty id leaves the record's id unset rather than setting it to an empty string.
    if (!id.empty()) {
        record->setIDProperty(id);
    }
    return articleScreenFor(record);
}

// An application by its id, as a banner opens one.
std::shared_ptr<platform::ViewController> appDetailScreen(const std::string& id) {
    auto record = std::make_shared<AppListDATAS>();
    if (!id.empty()) {
        record->setIDProperty(id);
    }
    return appScreenFor(record);
}

// The advertisement page at an address.
std::shared_ptr<platform::ViewController> adPageScreen(const std::string& url) {
    auto screen = platform::ViewController::make<AdDetailViewController>();
    // Same rule as the ids: an empty address is not set.
    if (!url.empty()) {
        screen->setAdURL(url);
    }
    return screen;
}

// The phone step of an account flow by its number, 0 to 3 (registration when none is given);
// nothing for any other argument.
template <typename Screen>
std::shared_ptr<platform::ViewController> codeFlowScreen(const std::string& flow) {
    // Accepts only no argument or one digit from 0 to 3: "" gives flow 0 and "2" gives 2, while
    // "4", "12" or "a" make no screen.
    if (flow.size() > 1 || (!flow.empty() && (flow[0] < '0' || flow[0] > '3'))) {
        return nullptr;
    }
    // For example '2' - '0' is 2; the digit was range-checked above.
    const int type = flow.empty() ? 0 : flow[0] - '0';
    auto screen = platform::ViewController::make<Screen>();
    screen->setTypeOfView(type);
    return screen;
}

}  // namespace

void ScreenClasses::registerOpeners(ScreenNavigator& navigator) {
    // The navigator gets the record-taking builders, while the registry's id versions wrap them.
    navigator.setArticleMaker(articleScreenFor);
    navigator.setAppMaker(appScreenFor);
    navigator.setTradeMaker(
        [](const std::string& trade) { return AppSearchResultViewController::forTrade(trade); });
    // A pushed message opened through the navigator is shown as a non-push detail screen, just as
    // PushInbox presents one.
    navigator.setMessageMaker([](std::shared_ptr<platform::Value> message) {
        auto screen = platform::ViewController::make<MessageDetailViewController>();
        screen->setMsgDic(std::move(message));
        screen->setIsPush(false);
        return screen;
    });
    navigator.setLoginMaker([] { return platform::ViewController::make<LoginViewController>(); });
}

void ScreenClasses::registerAll(platform::ScreenRegistry& registry) {
    // Each name is registered with its factory. The three detail screens and the code-flow screen
    // use the argument; all the others ignore it.
    registry.add("BaseViewController", screenClass<BaseViewController>());
    registry.add("RegisterViewController", screenClass<RegisterViewController>());
    registry.add("HomeViewController", screenClass<HomeViewController>());
    registry.add("NewsViewController", screenClass<NewsViewController>());
    registry.add("AppViewController", screenClass<AppViewController>());
    registry.add("AdministrateViewController", screenClass<AdministrateViewController>());
    registry.add("MessageDetailViewController", screenClass<MessageDetailViewController>());
    registry.add("DownLoadViewController", screenClass<DownLoadViewController>());
    registry.add("NewDetailViewController", articleScreen);
    registry.add("AppDetailViewController", appDetailScreen);
    registry.add("AdDetailViewController", adPageScreen);
    registry.add("LoginViewController", screenClass<LoginViewController>());
    registry.add("UserCenterViewController", screenClass<UserCenterViewController>());
    registry.add("UserInfoViewController", screenClass<UserInfoViewController>());
    registry.add("ChangeNickNameViewController", screenClass<ChangeNickNameViewController>());
    registry.add("AboutViewController", screenClass<AboutViewController>());
    // Registered as a bare function template instance, so an invalid flow argument makes this
    // factory return nullptr.
    registry.add("RegisterOneStepViewController", codeFlowScreen<RegisterOneStepViewController>);
    registry.add("UserCollectViewController", screenClass<UserCollectViewController>());
    registry.add("UserMessageViewController", screenClass<UserMessageViewController>());
    registry.add("UserFeedBackViewController", screenClass<UserFeedBackViewController>());
}

}  // namespace marlevo
