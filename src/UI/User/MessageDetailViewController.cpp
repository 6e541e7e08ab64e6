/*
 * Shows one stored push message. viewDidLoad sizes a label to the message text and adds a button
 * when the message carries a web link. viewWillAppear records whether the tab bar was showing and
 * hides it. viewDidDisappear puts the tab bar back only for a presented screen that found it
 * showing. Going back first marks the message read in the shared stored list and saves the list,
 * then pops or dismisses.
 */
#include "src/UI/User/MessageDetailViewController.h"

#include <algorithm>

#include "platform/foundation/BindWeak.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextMetrics.h"
#include "src/Core/State/ManagerGlobeUntil.h"
#include "src/Core/State/PushMessage.h"
#include "src/UI/Base/BottomTabBarView.h"
#include "src/UI/Base/TabBarHost.h"

namespace marlevo {

using platform::Value;

namespace {

constexpr double kMessageMargin = 10;
// 10 + 300 + 10 fills the 320-point screen width.
constexpr double kContentWidth = 300;
constexpr double kMaxTextHeight = 480;
constexpr double kFontSize = 16;
// The link button's top edge is 164 points above the view's bottom. Example: a view with maxY 568
// puts the button at y 404.
constexpr double kLinkButtonBottomGap = 164;
constexpr double kLinkButtonHeight = 40;

// Whether the shell's tab bar is on its container now (not slid off its bottom edge).
bool isFilterViewShown() {
    const std::shared_ptr<BottomTabBarView> bar = TabBarHost::currentFilterView();
    if (!bar) {
        return false;
    }
    auto container = bar->containerView();
    // Example: in a container 568 high, a bar with minY 519 counts as shown; at minY 568 it has
    // slid off.
    return container && bar->frame().minY() < container->bounds().height();
}

}  // namespace

void MessageDetailViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    setTitle(kTitle);
    view()->setBackgroundColor(platform::Color::white());
    addBackNavItem();

    // Without a message, the label shows whatever alertText gives for Value::null().
    const Value& message = msgDic_ ? *msgDic_ : Value::null();
    const platform::Font font = platform::Font::systemFont(kFontSize);
    const std::string text = PushMessage::alertText(message);
    // The measured height, capped at 480, becomes the label's height.
    const platform::Size measured = platform::TextMetrics::sizeWithFont(
        text, font, platform::Size(kContentWidth, kMaxTextHeight), platform::LineBreak::WordWrap);
    contentLabel_ = platform::View::make<platform::Label>(
        platform::Rect(kMessageMargin, kMessageMargin, kContentWidth, measured.height));
    contentLabel_->setFont(font);
    contentLabel_->setNumberOfLines(0);
    contentLabel_->setText(text);
    view()->addSubview(contentLabel_);

    if (PushMessage::webLink(message)) {
        const double y = view()->frame().maxY() - kLinkButtonBottomGap;
        linkButton_ = platform::View::make<platform::Button>(
            platform::Rect(kMessageMargin, y, kContentWidth, kLinkButtonHeight));
        linkButton_->setBackgroundImage(std::string_view(kLinkButtonImage));
        linkButton_->setTitle(std::string(kOpenLinkTitle));
        linkButton_->addTarget(this,
                               platform::bindWeak(this, [](MessageDetailViewController& self,
                                                           platform::Control&) { self.openLink(); }),
                               platform::ControlEventTouchUpInside);
        view()->addSubview(linkButton_);
    }
}

void MessageDetailViewController::viewWillAppear(bool animated) {
    BaseViewController::viewWillAppear(animated);
    // Read before hiding the tab bar; afterwards it would always read as not shown.
    restoreFilterView_ = isFilterViewShown();
    TabBarHost::hideFilterView(true, false);
}

void MessageDetailViewController::viewDidDisappear(bool animated) {
    BaseViewController::viewDidDisappear(animated);
    // A pushed screen never restores the tab bar.
    if (!isPush_ && restoreFilterView_) {
        TabBarHost::hideFilterView(false, false);
    }
}

void MessageDetailViewController::openLink() {
    if (!msgDic_) {
        return;
    }
    const std::optional<std::string> link = PushMessage::webLink(*msgDic_);
    platform::Application& application = platform::Application::shared();
    // Nothing happens when the message has no link or the link cannot be opened.
    if (link && application.canOpenURL(*link)) {
        application.openURL(*link);
    }
}

void MessageDetailViewController::backBtnAction(platform::Button& /*sender*/) {
    // Runs before leaving, for both ways of going back.
    markRead();
    if (isPush_) {
        if (auto navigation = navigationController()) {
            navigation->popViewController(true);
        }
    } else {
        dismissViewController(true);
    }
}

void MessageDetailViewController::markRead() {
    // Missing or already-read messages change nothing and write nothing.
    if (!msgDic_ || PushMessage::isRead(*msgDic_)) {
        return;
    }
    PushMessage::setRead(*msgDic_, true);
    ManagerGlobeUntil& state = ManagerGlobeUntil::sharedManager();
    std::vector<ManagerGlobeUntil::Message>& stored = state.notifactionMsgListArr();
    // The entry itself when the list holds it, else the first with the same id, which is marked
    // where it stands: no stored message is replaced, so none is lost or stored twice.
    auto entry = std::find(stored.begin(), stored.end(), msgDic_);
    if (entry == stored.end()) {
        const std::optional<std::string> bid = PushMessage::bid(*msgDic_);
        entry = std::find_if(stored.begin(), stored.end(), [&](const ManagerGlobeUntil::Message& candidate) {
            // Messages without a bid never match.
            return bid && candidate && PushMessage::bid(*candidate) == bid;
        });
        if (entry != stored.end()) {
            PushMessage::setRead(**entry, true);
        }
    }
    // The list is saved only when it held this message or one with the same bid.
    if (entry != stored.end()) {
        state.updataNotificationListData();
    }
}

}  // namespace marlevo
