#include "src/Core/State/ManagerGlobeUntil.h"

#include "platform/foundation/AppEnvironment.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/LoadingIndicator.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/ProgressHUDDelegate.h"
#include "platform/ui/Window.h"
#include "src/Core/Net/ProtocolConstants.h"
#include "src/Core/State/UrlConfig.h"

namespace marlevo {

using namespace protocol;
using platform::PropertyList;
using platform::UserDefaults;
using platform::Value;

namespace {

constexpr char kAlertButtonTitle[] = "确定";
constexpr double kTextHudSeconds = 1.5;
constexpr double kHideHudDelay = 0.3;
constexpr double kIndicatorWidth = 55;
constexpr double kIndicatorHeight = 20;
constexpr char kIndicatorColor[] = "454444";

class HudDelegate : public platform::ProgressHUDDelegate {
public:
    explicit HudDelegate(ManagerGlobeUntil& owner) : owner_(owner) {}
    void hudWasHidden(platform::ProgressHUD& hud) override { owner_.hudWasHidden(hud); }

private:
    ManagerGlobeUntil& owner_;
};

}  // namespace

ManagerGlobeUntil::ManagerGlobeUntil() : hudDelegate_(std::make_shared<HudDelegate>(*this)) {
    baseUrl_ = UrlConfig::baseUrl();
    loadNotificationList();
    UserDefaults& defaults = UserDefaults::standard();
    newsReadList_ = defaults.stringArrayForKey(kNewsReadListKey);
    newsZanList_ = defaults.stringArrayForKey(kNewsZanListKey);
    newsCaiList_ = defaults.stringArrayForKey(kNewsCaiListKey);
}

ManagerGlobeUntil& ManagerGlobeUntil::sharedManager() {
    return platform::AppEnvironment::current().singleton<ManagerGlobeUntil>();
}

std::filesystem::path ManagerGlobeUntil::notificationListFile() {
    return platform::AppEnvironment::current().documents() / kNotificationMsgFile;
}

void ManagerGlobeUntil::loadNotificationList() {
    const auto file = notificationListFile();
    std::optional<Value> stored;
    if (std::filesystem::exists(file)) {
        stored = PropertyList::readFile(file);
        if (!stored || !stored->isDictionary()) {
            platform::Log::error(std::string(kNotificationMsgFile) + " is unreadable; starting an empty one");
            stored.reset();
        }
    }
    if (!stored) {
        notifactionMsgListDic_ = Value::dictionary({{kMsgAllKey, Value::array()}});
        updataNotificationListData();
        return;
    }
    notifactionMsgListDic_ = std::move(*stored);
    if (const Value::Array* messages = notifactionMsgListDic_[kMsgAllKey].asArray()) {
        for (const Value& message : *messages) {
            if (message.isDictionary()) {
                notifactionMsgListArr_.push_back(std::make_shared<Value>(message));
            } else {
                platform::Log::warning(std::string(kNotificationMsgFile) +
                                       ": an entry that is not a message is skipped");
            }
        }
    }
}

bool ManagerGlobeUntil::updataNotificationListData() {
    // Where a message sits in the file: in the list under the root's key.
    constexpr int kMessageLevel = 2;
    Value::Array messages;
    messages.reserve(notifactionMsgListArr_.size());
    for (const Message& message : notifactionMsgListArr_) {
        if (message) {
            // Cleaned where it is kept, so a value the file cannot hold is reported once and
            // never blocks this or a later save.
            Value storable = PropertyList::storable(*message, kNotificationMsgFile, kMessageLevel);
            if (!(storable == *message)) {
                *message = storable;
            }
            messages.push_back(std::move(storable));
        }
    }
    Value root = Value::dictionary();
    if (notifactionMsgListDic_.isDictionary()) {
        Value others = notifactionMsgListDic_;
        others.erase(kMsgAllKey);
        root = PropertyList::storable(others, kNotificationMsgFile);
    }
    root.set(kMsgAllKey, Value(std::move(messages)));

    const auto file = notificationListFile();
    platform::Files::createDirectory(file.parent_path());
    if (!PropertyList::writeFile(file, root)) {
        platform::Log::error(std::string(kNotificationMsgFile) +
                             " not saved; the stored messages stay as they were");
        return false;
    }
    notifactionMsgListDic_ = std::move(root);
    return true;
}

void ManagerGlobeUntil::storeList(const char* key, const std::vector<std::string>& list) {
    UserDefaults& defaults = UserDefaults::standard();
    defaults.setStringArray(key, list);
    if (!defaults.synchronize()) {
        platform::Log::error(std::string("user defaults not written; ") + key + " is kept in memory");
    }
}

void ManagerGlobeUntil::updataNewReadListData() {
    storeList(kNewsReadListKey, newsReadList_);
}

void ManagerGlobeUntil::updataNewZanListData() {
    storeList(kNewsZanListKey, newsZanList_);
}

void ManagerGlobeUntil::updataNewCaiListData() {
    storeList(kNewsCaiListKey, newsCaiList_);
}

void ManagerGlobeUntil::userLoginOut() {
    token_.reset();
    phoneNumber_.reset();
}

std::optional<std::string> ManagerGlobeUntil::detailBaseUrl() const {
    if (!baseUrl_) {
        return std::nullopt;
    }
    return *baseUrl_ + kArticleViewPath;
}

void ManagerGlobeUntil::showHUDWithMsg(const std::string& msg, platform::View& view) {
    if (hud_) {
        hud_->hide(true);
    }
    hud_ = platform::ProgressHUD::showHUDAddedTo(view, true);
    hud_->setMode(platform::ProgressHUD::Mode::Indeterminate);
    hud_->setLabelText(msg);
    hud_->setDelegate(hudDelegate_);
}

void ManagerGlobeUntil::showTextHUDWithMsg(const std::string& msg, platform::View* view) {
    hideHUD();
    std::shared_ptr<platform::Window> window;
    if (view == nullptr) {
        window = platform::Application::shared().keyWindow();
        view = window.get();
    }
    if (view == nullptr) {
        platform::Log::warning("text HUD not shown: there is no window");
        return;
    }
    hud_ = platform::ProgressHUD::showHUDAddedTo(*view, true);
    hud_->setMode(platform::ProgressHUD::Mode::Text);
    hud_->setDetailsLabelText(msg);
    hud_->setDelegate(hudDelegate_);
    hud_->hide(true, kTextHudSeconds);
}

void ManagerGlobeUntil::hideHUD() {
    if (hud_) {
        hud_->hide(true, kHideHudDelay);
    }
}

void ManagerGlobeUntil::hudWasHidden(platform::ProgressHUD& hud) {
    if (hud_.get() == &hud) {
        hud_.reset();
    }
}

void ManagerGlobeUntil::hideHUDFromeView(platform::View& view) {
    platform::ProgressHUD::hideAllHUDsInView(view, true);
}

void ManagerGlobeUntil::hideAllHUDFormeView(platform::View& view) {
    hideHUDFromeView(view);
}

void ManagerGlobeUntil::showAMHudInView(platform::View& view) {
    if (indicator_) {
        return;
    }
    const platform::Rect frame = view.frame();
    indicator_ = platform::View::make<platform::LoadingIndicator>(
        platform::Rect((frame.width() - kIndicatorWidth) / 2, (frame.height() - kIndicatorHeight) / 2,
                       kIndicatorWidth, kIndicatorHeight));
    indicator_->setColor(platform::Color::fromHexString(kIndicatorColor).value_or(platform::Color::white()));
    view.addSubview(indicator_);
    indicator_->startAnimating();
}

void ManagerGlobeUntil::hideAMHud() {
    if (indicator_) {
        indicator_->hide();
    }
    indicator_.reset();
}

void ManagerGlobeUntil::showAlertWithMsg(const std::string& msg,
                                         std::weak_ptr<platform::AlertViewDelegate> delegate) {
    auto alert = platform::View::make<platform::AlertView>("", msg, std::move(delegate), kAlertButtonTitle);
    alert->show();
}

bool ManagerGlobeUntil::isNewsRead(const std::optional<std::string>& id) const {
    return id && std::find(newsReadList_.begin(), newsReadList_.end(), *id) != newsReadList_.end();
}

}  // namespace marlevo
