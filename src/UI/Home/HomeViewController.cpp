#include "src/UI/Home/HomeViewController.h"

#include "platform/ui/NavigationController.h"
#include "src/App/Base/PageView.h"
#include "src/App/Base/TabBarHost.h"
#include "src/Core/State/ManagerGlobeUntil.h"
#include "src/Core/State/PushMessage.h"
#include "src/UI/User/MessageDetailViewController.h"

namespace marlevo {

void HomeViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    setTitle(kTitle);
}

void HomeViewController::viewWillAppear(bool animated) {
    BaseViewController::viewWillAppear(animated);
    TabBarHost::hideFilterView(false, true);
}

void HomeViewController::viewDidAppear(bool animated) {
    BaseViewController::viewDidAppear(animated);
    PageView::begin(kPageViewName, *this);
    presentLaunchMessage();
}

void HomeViewController::viewDidDisappear(bool animated) {
    BaseViewController::viewDidDisappear(animated);
    PageView::end(kPageViewName, *this);
}

void HomeViewController::presentLaunchMessage() {
    ManagerGlobeUntil& state = ManagerGlobeUntil::sharedManager();
    const ManagerGlobeUntil::Message message = state.currentShowMsgDic();
    if (!message) {
        return;
    }
    // The stored entry is this same message: it counts as read from now on.
    if (!PushMessage::isRead(*message)) {
        PushMessage::setRead(*message, true);
        state.updataNotificationListData();
    }
    auto detail = platform::ViewController::make<MessageDetailViewController>();
    detail->setMsgDic(message);
    detail->setIsPush(false);
    presentViewController(platform::NavigationController::withRoot(detail), true,
                          [] { ManagerGlobeUntil::sharedManager().setCurrentShowMsgDic(nullptr); });
}

}  // namespace marlevo
