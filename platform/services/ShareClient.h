#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/services/ShareTypes.h"

namespace platform {

class ShareEditViewController;

// The social-share client: registered with the share service's app key, with connectors for
// Sina Weibo, WeChat (friends and moments) and QQ (friends); it takes back the URLs the app is
// opened with, shares content directly to a target and shows an edit view (for Sina Weibo) in
// which the user sends the post.
//
// This stand-in talks to no service. Every share is written down as a ShareRequest and waits for
// its result, which a test (or the console) decides with completeShare; setAutomaticResult makes
// shares complete by themselves on the next loop turn. The edit view is a real screen presented
// from the container's presenter; its "Send" item completes the share with the automatic result
// (success when none is set) and its "Cancel" item with a cancel, both closing it. Result
// callbacks always run on the main run loop, never inside the call that takes them, once per
// share.
//
// A connector is connected only when its settings are all there and the client is registered
// with a key; otherwise it stays off (one log line per connector) and a share to its targets
// fails at once with kNotConnectedError. No key or secret is ever logged.
//
// Opened URLs: a URL whose scheme is that of a connected connector is taken (true): WeChat's is
// its app id ("wx" followed by hexadecimal digits), Sina Weibo's "wb" followed by its app key,
// QQ's "tencent" followed by its app key, compared without regard to case. Any other URL is not
// taken (false).
//
// Main thread only.
class ShareClient : public std::enable_shared_from_this<ShareClient> {
public:
    // The error of a share to a target whose connector is off.
    static constexpr int kNotConnectedErrorCode = 20001;
    static constexpr std::string_view kNotConnectedDescription = "分享平台未配置";
    // The error of an edit view that has no screen to present from.
    static constexpr int kNoPresenterErrorCode = 20002;
    static constexpr std::string_view kNoPresenterDescription = "无法显示分享界面";
    // The error a failed share gets when the test gives none.
    static constexpr int kDefaultFailureCode = 20000;
    static constexpr std::string_view kDefaultFailureDescription = "分享失败";

    enum class Connector { SinaWeibo, WeChat, QQ };

    // One share, as asked for.
    struct ShareRequest {
        std::size_t id = 0;
        ShareTarget target = ShareTarget::SinaWeibo;
        ShareContent content;
        ShareAuthOptions authOptions;
        bool statusBarTips = false;
        // Set for a share through the edit view.
        std::optional<ShareEditOptions> editOptions;
        // The text the user sent from the edit view (the content's text unless edited).
        std::optional<std::string> sentText;
        // Set once the result has been given.
        std::optional<ShareResponseState> result;
        std::optional<ShareError> error;
    };

    // The current environment's client.
    static ShareClient& shared();
    ~ShareClient();

    // An empty key leaves every connector off.
    void registerApp(const std::string& appKey);
    void connectSinaWeibo(const std::string& appKey, const std::string& appSecret,
                          const std::string& redirectUrl);
    void connectWeChat(const std::string& appId, const std::string& appSecret, const std::string& apiClass);
    void connectQQ(const std::string& appKey, const std::string& qqApiClass, const std::string& oAuthClass);
    bool isRegistered() const { return !appKey_.empty(); }
    bool isConnected(Connector connector) const;
    // The connector that serves the target.
    static Connector connectorFor(ShareTarget target);

    // Takes back a URL the app is opened with; true when it belongs to a connected connector.
    bool handleOpenURL(const std::string& url, std::weak_ptr<WeChatApiDelegate> weChatDelegate);
    bool handleOpenURL(const std::string& url, const std::string& sourceApplication, const Value& annotation,
                       std::weak_ptr<WeChatApiDelegate> weChatDelegate);

    // Shares straight to the target.
    void shareContent(const ShareContent& content, ShareTarget target, const ShareAuthOptions& authOptions,
                      bool statusBarTips, ShareResultCallback callback);
    // Shows the edit view for the target, presented from the container's presenter, after telling
    // the options' share-view delegate.
    void showShareView(ShareTarget target, const ShareContainer& container, const ShareContent& content,
                       bool statusBarTips, const ShareAuthOptions& authOptions,
                       const ShareEditOptions& options, ShareResultCallback callback);

    // For tests and the console.
    const std::vector<ShareRequest>& requests() const { return requests_; }
    const ShareRequest* lastRequest() const { return requests_.empty() ? nullptr : &requests_.back(); }
    // Gives a waiting share its result (a failure without an error gets the default one) and
    // closes its edit view. False when there is no such share or it already has its result.
    bool completeShare(std::size_t id, ShareResponseState state,
                       const std::optional<ShareError>& error = std::nullopt);
    bool completeLastShare(ShareResponseState state, std::optional<ShareError> error = std::nullopt);
    // Shares asked for from now on complete by themselves with this state (none: they wait).
    void setAutomaticResult(std::optional<ShareResponseState> state) { automaticResult_ = state; }
    // The edit view now shown, or nullptr.
    std::shared_ptr<ShareEditViewController> editView() const;
    // The URLs handed back, in order, taken or not.
    const std::vector<std::string>& openedUrls() const { return openedUrls_; }
    const std::string& appKey() const { return appKey_; }

private:
    friend class ShareEditViewController;
    struct Pending {
        std::size_t id;
        ShareResultCallback callback;
        std::weak_ptr<ShareEditViewController> editView;
    };

    ShareRequest& addRequest(ShareTarget target, const ShareContent& content,
                             const ShareAuthOptions& authOptions, bool statusBarTips,
                             ShareResultCallback callback);
    void connect(Connector connector, bool settingsComplete);
    void failAtOnce(std::size_t id, int code, std::string_view description);
    void completeAutomaticallyIfSet(std::size_t id);
    ShareRequest* findRequest(std::size_t id);
    // From the edit view's items.
    void editViewSent(std::size_t id);
    void editViewCancelled(std::size_t id);

    std::string appKey_;
    std::string sinaWeiboAppKey_;
    std::string weChatAppId_;
    std::string qqAppKey_;
    std::set<Connector> connected_;
    std::set<Connector> loggedOff_;
    std::vector<ShareRequest> requests_;
    std::vector<Pending> pending_;
    std::optional<ShareResponseState> automaticResult_;
    std::vector<std::string> openedUrls_;
};

}  // namespace platform
