#include "tools/marlevo/Client.h"

#include "platform/ui/View.h"
#include "src/App/AppDelegate.h"
#include "src/UI/Base/BaseViewController.h"
#include "src/UI/Base/BottomTabBarView.h"

namespace marlevo::console {

DelegateFactory clientDelegate() {
    return [] { return std::make_shared<AppDelegate>(); };
}

// The tab-bar and starting callbacks look up the current AppDelegate each time they run. While
// there is none, they give a null tab bar and report that the client is not starting.
ConsoleSettings clientSettings() {
    ConsoleSettings settings;
    settings.tabBar = []() -> std::shared_ptr<platform::View> {
        auto delegate = AppDelegate::currentAppDelegate();
        return delegate ? delegate->filterView() : nullptr;
    };
    // The splash shows until the shell is built.
    settings.starting = [] {
        auto delegate = AppDelegate::currentAppDelegate();
        return delegate && !delegate->isShellBuilt();
    };
    settings.backArrowPicture = BaseViewController::kBackImageName;
    return settings;
}

}  // namespace marlevo::console
