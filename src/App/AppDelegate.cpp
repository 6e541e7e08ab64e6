#include "src/App/AppDelegate.h"

#include "platform/ui/Application.h"
#include "src/App/Base/BottomTabBarView.h"

namespace marlevo {

std::shared_ptr<AppDelegate> AppDelegate::currentAppDelegate() {
    return std::dynamic_pointer_cast<AppDelegate>(platform::Application::shared().delegate());
}

}  // namespace marlevo
