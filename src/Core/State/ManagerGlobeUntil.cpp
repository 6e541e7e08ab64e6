/*
 * Holds the process-wide state and persists two kinds of it: push messages in a property list
 * under the documents directory, and three article id lists in the user defaults. The constructor
 * loads both. Each loaded message dictionary becomes its own shared `Message`, and screens edit
 * these in place. `updataNotificationListData` rebuilds the file's root from that vector plus the
 * other root keys last seen, and writes it. The vectors are the live copy: the defaults change
 * only when the matching `updata*List` method is called, and the file only on
 * `updataNotificationListData`.
 */
#include "src/Core/State/ManagerGlobeUntil.h"

#include "platform/foundation/AppEnvironment.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/UserDefaults.h"
#include "src/Core/State/UrlConfig.h"
#include "src/Protocol/ProtocolConstants.h"

namespace marlevo {

using namespace protocol;
using platform::PropertyList;
using platform::UserDefaults;
using platform::Value;

ManagerGlobeUntil::ManagerGlobeUntil() {
    baseUrl_ = UrlConfig::baseUrl();
    // When the file is missing or unusable, this also writes an empty store to disk right away.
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
    // A file that exists but does not parse, or whose root is not a dictionary, is treated like a
    // missing one and is overwritten with an empty store.
    if (std::filesystem::exists(file)) {
        stored = PropertyList::readFile(file);
        if (!stored || !stored->isDictionary()) {
            platform::Log::error(std::string(kNotificationMsgFile) + " is unreadable; starting an empty one");
            stored.reset();
        }
    }
    if (!stored) {
        // If the save that follows fails, only a log line results, and this empty root stays in
        // memory.
        notifactionMsgListDic_ = Value::dictionary({{kMsgAllKey, Value::array()}});
        updataNotificationListData();
        return;
    }
    notifactionMsgListDic_ = std::move(*stored);
    // A root without a message array keeps its other keys but loads no messages.
    if (const Value::Array* messages = notifactionMsgListDic_[kMsgAllKey].asArray()) {
        for (const Value& message : *messages) {
            if (message.isDictionary()) {
                // Skipped entries vanish from the file at the next save, because the save rebuilds
                // the list from this vector only.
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
        // Null entries in the vector are left out of the file.
        if (message) {
            // Cleaned where it is kept, so a value the file cannot hold is reported once and
            // never blocks this or a later save.
            Value storable = PropertyList::storable(*message, kNotificationMsgFile, kMessageLevel);
            // The cleaned value replaces the entry in memory only when cleaning changed it, so
            // later saves find nothing left to drop.
            if (!(storable == *message)) {
                *message = storable;
            }
            messages.push_back(std::move(storable));
        }
    }
    Value root = Value::dictionary();
    if (notifactionMsgListDic_.isDictionary()) {
        // Root keys other than the message list survive a save. The list key is erased here
        // because it is rebuilt from the vector below.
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
    // The root is adopted only after a successful write, so `notifactionMsgListDic_` keeps
    // matching the file.
    notifactionMsgListDic_ = std::move(root);
    return true;
}

void ManagerGlobeUntil::storeList(const char* key, const std::vector<std::string>& list) {
    UserDefaults& defaults = UserDefaults::standard();
    defaults.setStringArray(key, list);
    // On failure the list stays in memory, since the vector itself is untouched.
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
    // The signature is kept; only login state is cleared.
    token_.reset();
    phoneNumber_.reset();
}

std::optional<std::string> ManagerGlobeUntil::detailBaseUrl() const {
    if (!baseUrl_) {
        return std::nullopt;
    }
    return *baseUrl_ + kArticleViewPath;
}

bool ManagerGlobeUntil::isNewsRead(const std::optional<std::string>& id) const {
    // A missing id returns false without searching; otherwise a linear search over the read list.
    return id && std::find(newsReadList_.begin(), newsReadList_.end(), *id) != newsReadList_.end();
}

}  // namespace marlevo
