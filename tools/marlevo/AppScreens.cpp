// The client's screens that "open" can show, one row each. A new screen adds its row here.
#include "platform/ui/ViewController.h"
#include "src/App/Base/BaseViewController.h"
#include "src/App/RegisterViewController.h"
#include "src/UI/App/AppViewController.h"
#include "src/UI/DownLoad/DownLoadViewController.h"
#include "src/UI/Home/HomeViewController.h"
#include "src/UI/News/NewsViewController.h"
#include "src/UI/User/AdministrateViewController.h"
#include "src/UI/User/MessageDetailViewController.h"
#include "tools/marlevo/ScreenCatalogue.h"

namespace marlevo::console {

namespace {

template <typename Screen>
ScreenCatalogue::Factory screen() {
    return [] { return platform::ViewController::make<Screen>(); };
}

}  // namespace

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
    return catalogue;
}

}  // namespace marlevo::console
