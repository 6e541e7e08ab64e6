// The client's screens that "open" can show, one row each. A new screen adds its row here.
#include "platform/ui/ViewController.h"
#include "src/App/Base/BaseViewController.h"
#include "src/App/RegisterViewController.h"
#include "src/Core/Model/AppListDATAS.h"
#include "src/Core/Model/HomeListDATAS.h"
#include "src/UI/App/AppDetailViewController.h"
#include "src/UI/App/AppViewController.h"
#include "src/UI/DownLoad/DownLoadViewController.h"
#include "src/UI/Home/AdDetailViewController.h"
#include "src/UI/Home/HomeViewController.h"
#include "src/UI/News/NewDetailViewController.h"
#include "src/UI/News/NewsViewController.h"
#include "src/UI/User/AdministrateViewController.h"
#include "src/UI/User/LoginViewController.h"
#include "src/UI/User/MessageDetailViewController.h"
#include "src/UI/User/RegisterOneStepViewController.h"
#include "src/UI/User/UserCollectViewController.h"
#include "src/UI/User/UserFeedBackViewController.h"
#include "src/UI/User/UserMessageViewController.h"
#include "tools/marlevo/ScreenCatalogue.h"

namespace marlevo::console {

namespace {

// Makes a factory that ignores the open argument and builds a fresh screen of that type each time
// it is called.
template <typename Screen>
ScreenCatalogue::Factory screen() {
    return [](const std::string&) { return platform::ViewController::make<Screen>(); };
}

// An article by its id, as a banner opens one.
std::shared_ptr<platform::ViewController> article(const std::string& id) {
    // A fresh record carries only the id; with an empty id nothing is set on it, so "open
    // NewDetailViewController" alone still builds the screen.
    auto record = std::make_shared<HomeListDATAS>();
    if (!id.empty()) {
        record->setIDProperty(id);
    }
    auto screen = platform::ViewController::make<NewDetailViewController>();
    screen->setHomeListData(record);
    return screen;
}

// An application by its id, as a banner opens one.
std::shared_ptr<platform::ViewController> appScreen(const std::string& id) {
    // Same pattern as article: a new record holding just the id, handed to a newly made detail
    // screen.
    auto record = std::make_shared<AppListDATAS>();
    if (!id.empty()) {
        record->setIDProperty(id);
    }
    auto screen = platform::ViewController::make<AppDetailViewController>();
    screen->setAppListData(record);
    return screen;
}

// The advertisement page at an address.
std::shared_ptr<platform::ViewController> adPage(const std::string& url) {
    auto screen = platform::ViewController::make<AdDetailViewController>();
    // An empty address leaves the ad URL unset rather than setting it to "".
    if (!url.empty()) {
        screen->setAdURL(url);
    }
    return screen;
}

// The phone step of an account flow by its number, 0 to 3 (registration when none is given);
// nothing for any other argument.
std::shared_ptr<platform::ViewController> accountFlow(const std::string& flow) {
    // Accepts only "" or a single digit from 0 to 3: "2" gives type 2 and "" gives 0, while "12",
    // "x" or "4" give no screen at all.
    if (flow.size() > 1 || (!flow.empty() && (flow[0] < '0' || flow[0] > '3'))) {
        return nullptr;
    }
    auto screen = platform::ViewController::make<RegisterOneStepViewController>();
    // A digit character minus '0' is its number, for example '3' - '0' = 3.
    screen->setTypeOfView(flow.empty() ? 0 : flow[0] - '0');
    return screen;
}

}  // namespace

// Each row maps a class name, as open reads it, to a factory. The rows for article, appScreen,
// adPage and accountFlow use the open argument; every other row is built by screen<T> and ignores
// it. A screen that is not added here cannot be opened by name.
ScreenCatalogue ScreenCatalogue::appScreens() {
    ScreenCatalogue catalogue;
    catalogue.add("BaseViewController", screen<BaseViewController>());
    catalogue.add("RegisterViewController", screen<RegisterViewController>());
    catalogue.add("HomeViewController", screen<HomeViewController>());
    catalogue.add("NewsViewController", screen<NewsViewController>());
    catalogue.add("AppViewController", screen<AppViewController>());
    catalogue.add("AdministrateViewController", screen<AdministrateViewController>());
    catalogue.add("MessageDetailViewController", screen<MessageDetailViewController>());
    catalogue.add("DownLoadViewController", screen<DownLoadViewController>());
    // A plain function is given where the factory is expected; it converts to
    // ScreenCatalogue::Factory because it takes the argument string and returns a screen.
    catalogue.add("NewDetailViewController", article);
    catalogue.add("AppDetailViewController", appScreen);
    catalogue.add("AdDetailViewController", adPage);
    catalogue.add("LoginViewController", screen<LoginViewController>());
    catalogue.add("RegisterOneStepViewController", accountFlow);
    catalogue.add("UserCollectViewController", screen<UserCollectViewController>());
    catalogue.add("UserFeedBackViewController", screen<UserFeedBackViewController>());
    catalogue.add("UserMessageViewController", screen<UserMessageViewController>());
    return catalogue;
}

}  // namespace marlevo::console
