#include "src/Core/State/ManagerGlobeUntil.h"

#include "platform/foundation/AppEnvironment.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/UserDefaults.h"
#include "src/Core/Net/ProtocolConstants.h"
#include "src/Core/State/UrlConfig.h"

namespace marlevo {

using namespace protocol;
using platform::PropertyList;
using platform::UserDefaults;
using platform::Value;

ManagerGlobeUntil::ManagerGlobeUntil() {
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
    Value::Array messages;
    messages.reserve(notifactionMsgListArr_.size());
    for (const Message& message : notifactionMsgListArr_) {
        if (message) {
            messages.push_back(PropertyList::withoutNulls(*message));
        }
    }
    Value root = notifactionMsgListDic_.isDictionary() ? PropertyList::withoutNulls(notifactionMsgListDic_)
                                                       : Value::dictionary();
    root.set(kMsgAllKey, Value(std::move(messages)));

    const auto file = notificationListFile();
    std::error_code ignored;
    std::filesystem::create_directories(file.parent_path(), ignored);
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

std::string ManagerGlobeUntil::detailBaseUrl() const {
    return baseUrl_.value_or("") + kArticleViewPath;
}

}  // namespace marlevo
