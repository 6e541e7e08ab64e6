#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"
#include "src/Core/Model/HomeListDATAS.h"
#include "src/Core/Model/NewsCategoryDATAS.h"

namespace marlevo {

// What the whole process shares: the device signature and login state that go into requests, the
// server's base URL, the news caches and id lists, the stored push messages, the push message the
// app was launched with and whether the app is active. Made on first use in the app environment;
// everything is used on the main thread.
class ManagerGlobeUntil {
public:
    using Message = std::shared_ptr<platform::Value>;
    using Articles = std::vector<std::shared_ptr<HomeListDATAS>>;
    using Categories = std::vector<std::shared_ptr<NewsCategoryDATAS>>;

    // Loads the stored messages (making an empty store when there is none) and the id lists.
    ManagerGlobeUntil();

    static ManagerGlobeUntil& sharedManager();

    // Device signature from the registration; sent as "SIGNATURE" with every later request.
    const std::optional<std::string>& signature() const { return signature_; }
    void setSignature(std::optional<std::string> signature) { signature_ = std::move(signature); }
    // Login token; none while logged out.
    const std::optional<std::string>& token() const { return token_; }
    void setToken(std::optional<std::string> token) { token_ = std::move(token); }
    // The token as requests send it: empty while logged out.
    std::string tokenOrEmpty() const { return token_.value_or(""); }
    const std::optional<std::string>& phoneNumber() const { return phoneNumber_; }
    void setPhoneNumber(std::optional<std::string> phoneNumber) { phoneNumber_ = std::move(phoneNumber); }

    // The server's base URL, always ending in "/"; the one base of requests and page addresses.
    // None when URL_Config.plist has no usable "BASEURL".
    const std::optional<std::string>& baseUrl() const { return baseUrl_; }

    // News caches, kept for the whole run. Screens may take these lists as their own.
    Categories& newsCategory() { return newsCategory_; }
    void setNewsCategory(Categories categories) { newsCategory_ = std::move(categories); }
    Articles& newsHomeListArr() { return newsHomeListArr_; }
    Articles& newsListArrOne() { return newsListArrOne_; }
    Articles& newsListArrTow() { return newsListArrTow_; }
    Articles& newsListArrThree() { return newsListArrThree_; }

    // The stored push messages, oldest first: the entries themselves, not copies.
    std::vector<Message>& notifactionMsgListArr() { return notifactionMsgListArr_; }
    // The stored file's root dictionary as last loaded or saved.
    const platform::Value& notifactionMsgListDic() const { return notifactionMsgListDic_; }
    // Writes the messages to their file, atomically: false (and a log line) when the write failed,
    // and then the file holds what it held before. Values a property list cannot hold (nulls) are
    // left out of the file.
    bool updataNotificationListData();
    // "<home>/Documents/NOTIFICATION_MSG_PLIST.plist".
    static std::filesystem::path notificationListFile();

    // Ids of articles read, liked and disliked while logged out, in the order added.
    std::vector<std::string>& newsReadList() { return newsReadList_; }
    // Whether the article of that id has been read; an article without an id has not.
    bool isNewsRead(const std::optional<std::string>& id) const;
    std::vector<std::string>& newsZanList() { return newsZanList_; }
    std::vector<std::string>& newsCaiList() { return newsCaiList_; }
    // Store the list in the user defaults and write them at once.
    void updataNewReadListData();
    void updataNewZanListData();
    void updataNewCaiListData();

    // The push message the app was launched with, until the Home screen has shown it.
    const Message& currentShowMsgDic() const { return currentShowMsgDic_; }
    void setCurrentShowMsgDic(Message message) { currentShowMsgDic_ = std::move(message); }

    bool appIsWake() const { return appIsWake_; }
    void setAppIsWake(bool awake) { appIsWake_ = awake; }

    // Forgets the token and the phone number; nothing stored changes.
    void userLoginOut();

    // The article page address without the id: the base URL followed by "article_view?id=";
    // none without a base URL (a relative address is never made).
    std::optional<std::string> detailBaseUrl() const;

private:
    void loadNotificationList();
    static void storeList(const char* key, const std::vector<std::string>& list);

    std::optional<std::string> signature_;
    std::optional<std::string> token_;
    std::optional<std::string> phoneNumber_;
    std::optional<std::string> baseUrl_;
    Categories newsCategory_;
    Articles newsHomeListArr_;
    Articles newsListArrOne_;
    Articles newsListArrTow_;
    Articles newsListArrThree_;
    platform::Value notifactionMsgListDic_;
    std::vector<Message> notifactionMsgListArr_;
    std::vector<std::string> newsReadList_;
    std::vector<std::string> newsZanList_;
    std::vector<std::string> newsCaiList_;
    Message currentShowMsgDic_;
    bool appIsWake_ = false;
};

}  // namespace marlevo
