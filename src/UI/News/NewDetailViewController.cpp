#include "src/UI/News/NewDetailViewController.h"

#include <algorithm>

#include "platform/ui/NavigationController.h"
#include "src/App/Base/TabBarHost.h"
#include "src/Core/Model/HomeListDATAS.h"
#include "src/Core/State/ManagerGlobeUntil.h"

namespace marlevo {

void NewDetailViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    const auto section = homeListData_ ? homeListData_->tYPE() : std::nullopt;
    setTitle(section && !section->empty() ? *section : kDefaultTitle);
    addBackNavItem();
    view()->setBackgroundColor(platform::Color::white());
}

void NewDetailViewController::viewWillAppear(bool animated) {
    BaseViewController::viewWillAppear(animated);
    TabBarHost::hideFilterView(true, true);
}

void NewDetailViewController::viewDidDisappear(bool animated) {
    BaseViewController::viewDidDisappear(animated);
    const auto id = homeListData_ ? homeListData_->iDProperty() : std::nullopt;
    if (!id || id->empty()) {
        return;
    }
    ManagerGlobeUntil& state = ManagerGlobeUntil::sharedManager();
    auto& read = state.newsReadList();
    if (std::find(read.begin(), read.end(), *id) == read.end()) {
        read.push_back(*id);
        state.updataNewReadListData();
    }
}

void NewDetailViewController::backBtnAction(platform::Button& /*sender*/) {
    if (auto navigation = navigationController()) {
        navigation->popViewController(true);
    }
}

}  // namespace marlevo
