/*
 * Holds the share client's registration, connector and request state and settles every share
 * through completeShare. Each share appends a ShareRequest, whose id is its 1-based position in
 * requests_, and a Pending entry with its callback and, for the edit view, a weak link to that
 * screen. completeShare builds the result, posts the callback to the main loop and, for an ending
 * state, stores the result on the request and drops the Pending. Shares to an unconnected target
 * or without a presenter fail through that same path; the rest wait for a test, the automatic
 * result, or the edit view's Send and Cancel.
 */
#include "platform/services/ShareClient.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "platform/foundation/AppEnvironment.h"
#include "platform/foundation/BindWeak.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/Url.h"
#include "platform/services/ShareEditViewController.h"
#include "platform/ui/NavigationController.h"

namespace platform {

namespace {

// Sina Weibo's URL scheme is this prefix followed by its app key; WeChat's scheme has no prefix.
constexpr std::string_view kSinaWeiboSchemePrefix = "wb";
constexpr std::string_view kQQSchemePrefix = "tencent";

std::string lowerCase(std::string_view text) {
    std::string out(text);
    // The unsigned char cast keeps bytes above 0x7F a valid argument to std::tolower; only ASCII
    // letters change.
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

// Used only for the log line, so a connector is named there and never its keys.
std::string_view connectorName(ShareClient::Connector connector) {
    switch (connector) {
        case ShareClient::Connector::SinaWeibo:
            return "Sina Weibo";
        case ShareClient::Connector::WeChat:
            return "WeChat";
        case ShareClient::Connector::QQ:
            return "QQ";
    }
    return "";
}

}  // namespace

ShareClient& ShareClient::shared() {
    return AppEnvironment::current().singleton<ShareClient>();
}

ShareClient::~ShareClient() = default;

void ShareClient::registerApp(const std::string& appKey) {
    appKey_ = appKey;
    // An empty key drops every connection, but a non-empty one reconnects nothing: connect checks
    // isRegistered at call time, so registerApp must come before the connect calls.
    if (appKey_.empty()) {
        Log::warning("Share: no app key set; sharing stays off");
        connected_.clear();
    }
}

void ShareClient::connect(Connector connector, bool settingsComplete) {
    if (settingsComplete && isRegistered()) {
        connected_.insert(connector);
        return;
    }
    connected_.erase(connector);
    // loggedOff_ is never cleared, so each connector warns at most once in the client's life, even
    // if it connected in between.
    if (loggedOff_.insert(connector).second) {
        Log::warning("Share: the " + std::string(connectorName(connector)) +
                     " connector stays off: its settings or the share app key are missing");
    }
}

void ShareClient::connectSinaWeibo(const std::string& appKey, const std::string& appSecret,
                                   const std::string& redirectUrl) {
    // The key is kept even when the connector stays off; handleOpenURL ignores it then because it
    // checks isConnected first.
    sinaWeiboAppKey_ = appKey;
    connect(Connector::SinaWeibo, !appKey.empty() && !appSecret.empty() && !redirectUrl.empty());
}

void ShareClient::connectWeChat(const std::string& appId, const std::string& appSecret, const std::string&) {
    weChatAppId_ = appId;
    // WeChat needs its id and secret, QQ only its key; the remaining arguments are not used.
    connect(Connector::WeChat, !appId.empty() && !appSecret.empty());
}

void ShareClient::connectQQ(const std::string& appKey, const std::string&, const std::string&) {
    qqAppKey_ = appKey;
    connect(Connector::QQ, !appKey.empty());
}

bool ShareClient::isConnected(Connector connector) const {
    return connected_.contains(connector);
}

ShareClient::Connector ShareClient::connectorFor(ShareTarget target) {
    switch (target) {
        case ShareTarget::SinaWeibo:
            return Connector::SinaWeibo;
        case ShareTarget::WeChatFriend:
        case ShareTarget::WeChatMoments:
            return Connector::WeChat;
        case ShareTarget::QQFriend:
            return Connector::QQ;
    }
    return Connector::SinaWeibo;
}

bool ShareClient::handleOpenURL(const std::string& url, std::weak_ptr<WeChatApiDelegate> weChatDelegate) {
    return handleOpenURL(url, {}, Value(), std::move(weChatDelegate));
}

bool ShareClient::handleOpenURL(const std::string& url, const std::string&, const Value&,
                                std::weak_ptr<WeChatApiDelegate>) {
    // Every URL is recorded before any check, so openedUrls lists those not taken too; only the
    // scheme is compared.
    openedUrls_.push_back(url);
    const std::string scheme = Url::scheme(url);
    if (scheme.empty()) {
        return false;
    }
    const auto owns = [&](Connector connector, std::string_view prefix, const std::string& key) {
        // Only the expected side is lowered here: a WeChat id "wxABC" expects "wxabc", a Sina
        // Weibo key "123" expects "wb123".
        return isConnected(connector) && scheme == lowerCase(std::string(prefix) + key);
    };
    return owns(Connector::WeChat, "", weChatAppId_) ||
           owns(Connector::SinaWeibo, kSinaWeiboSchemePrefix, sinaWeiboAppKey_) ||
           owns(Connector::QQ, kQQSchemePrefix, qqAppKey_);
}

ShareClient::ShareRequest& ShareClient::addRequest(ShareTarget target, const ShareContent& content,
                                                   const ShareAuthOptions& authOptions, bool statusBarTips,
                                                   ShareResultCallback callback) {
    ShareRequest request;
    // Ids never repeat because requests_ only grows, which lets findRequest index by id - 1. The
    // returned reference holds only until the next push_back.
    request.id = requests_.size() + 1;
    request.target = target;
    request.content = content;
    request.authOptions = authOptions;
    request.statusBarTips = statusBarTips;
    // The Pending goes last, so pending_.back() in showShareView is this share's entry.
    pending_.push_back(Pending{request.id, std::move(callback), {}});
    requests_.push_back(std::move(request));
    return requests_.back();
}

void ShareClient::shareContent(const ShareContent& content, ShareTarget target,
                               const ShareAuthOptions& authOptions, bool statusBarTips,
                               ShareResultCallback callback) {
    const std::size_t id = addRequest(target, content, authOptions, statusBarTips, std::move(callback)).id;
    // Failing still posts the callback on the loop rather than calling it here.
    if (!isConnected(connectorFor(target))) {
        failAtOnce(id, kNotConnectedErrorCode, kNotConnectedDescription);
        return;
    }
    completeAutomaticallyIfSet(id);
}

void ShareClient::showShareView(ShareTarget target, const ShareContainer& container,
                                const ShareContent& content, bool statusBarTips,
                                const ShareAuthOptions& authOptions, const ShareEditOptions& options,
                                ShareResultCallback callback) {
    ShareRequest& request = addRequest(target, content, authOptions, statusBarTips, std::move(callback));
    request.editOptions = options;
    const std::size_t id = request.id;
    if (!isConnected(connectorFor(target))) {
        failAtOnce(id, kNotConnectedErrorCode, kNotConnectedDescription);
        return;
    }
    // The presenter is checked after the connector, so a disconnected target reports not-connected
    // even without a presenter.
    const std::shared_ptr<ViewController> presenter = container.presenter.lock();
    if (!presenter) {
        failAtOnce(id, kNoPresenterErrorCode, kNoPresenterDescription);
        return;
    }
    // The screen gets a weak link to the client and the id, through which its Send and Cancel
    // reach editViewSent and editViewCancelled.
    auto edit = ViewController::make<ShareEditViewController>(weak_from_this(), id, options.title,
                                                              content.text.value_or(std::string()),
                                                              options.showsKeyboardOnAppear);
    // Linked before presenting, so editView and completeShare can find and close the screen.
    pending_.back().editView = edit;
    if (auto delegate = options.shareViewDelegate.lock()) {
        delegate->shareViewWillDisplay(*edit, target);
    }
    presenter->presentViewController(NavigationController::withRoot(edit), true);
}

std::shared_ptr<ShareEditViewController> ShareClient::editView() const {
    // Newest first: among several waiting shares it returns the latest screen still presented,
    // skipping dismissed or destroyed ones.
    for (auto it = pending_.rbegin(); it != pending_.rend(); ++it) {
        if (auto edit = it->editView.lock(); edit && edit->presentingViewController()) {
            return edit;
        }
    }
    return nullptr;
}

ShareClient::ShareRequest* ShareClient::findRequest(std::size_t id) {
    if (id == 0 || id > requests_.size()) {
        return nullptr;
    }
    return &requests_[id - 1];
}

bool ShareClient::completeShare(std::size_t id, ShareResponseState state,
                                const std::optional<ShareError>& error) {
    auto it = std::find_if(pending_.begin(), pending_.end(), [id](const Pending& p) { return p.id == id; });
    ShareRequest* request = findRequest(id);
    // A share without a Pending has already ended, so a second ending returns false and never
    // calls back again.
    if (it == pending_.end() || request == nullptr) {
        return false;
    }
    ShareResult result;
    result.target = request->target;
    result.state = state;
    if (state == ShareResponseState::Fail) {
        // The given error is used only for Fail; other states drop it.
        result.error =
            error.value_or(ShareError{kDefaultFailureCode, std::string(kDefaultFailureDescription)});
    }
    // "Begin" is a step on the way: the share keeps waiting for its result.
    result.end = state != ShareResponseState::Begin;
    // Copied before the Pending may be erased. A Begin keeps the Pending, so one share can call
    // back for Begin and again for its end.
    ShareResultCallback callback = it->callback;
    if (result.end) {
        request->result = state;
        if (state == ShareResponseState::Fail) {
            request->error = result.error;
        }
        if (auto edit = it->editView.lock(); edit && edit->presentingViewController()) {
            edit->dismissViewController(true);
        }
        pending_.erase(it);
    }
    if (callback) {
        // The callback and result are captured by value, so the call runs after this method
        // returns.
        AppEnvironment::current().mainLoop().post(
            [callback = std::move(callback), result] { callback(result); });
    }
    return true;
}

bool ShareClient::completeLastShare(ShareResponseState state, std::optional<ShareError> error) {
    // Only the newest request is tried: if it has ended, this returns false even while older
    // shares still wait.
    return !requests_.empty() && completeShare(requests_.back().id, state, error);
}

void ShareClient::failAtOnce(std::size_t id, int code, std::string_view description) {
    completeShare(id, ShareResponseState::Fail, ShareError{code, std::string(description)});
}

void ShareClient::completeAutomaticallyIfSet(std::size_t id) {
    if (!automaticResult_) {
        return;
    }
    // The state is taken now, so a later setAutomaticResult does not change a share already
    // scheduled.
    const ShareResponseState state = *automaticResult_;
    AppEnvironment::current().mainLoop().post(
        bindWeak(this, [id, state](ShareClient& self) { self.completeShare(id, state); }));
}

void ShareClient::editViewSent(std::size_t id) {
    ShareRequest* request = findRequest(id);
    // Send after the share already has its result does nothing.
    if (request == nullptr || request->result) {
        return;
    }
    for (const Pending& pending : pending_) {
        if (pending.id == id) {
            if (auto edit = pending.editView.lock()) {
                // The text is read before completeShare dismisses the screen.
                request->sentText = edit->text();
            }
        }
    }
    completeShare(id, automaticResult_.value_or(ShareResponseState::Success));
}

void ShareClient::editViewCancelled(std::size_t id) {
    // A Cancel for a share that has already ended is refused inside completeShare.
    completeShare(id, ShareResponseState::Cancel);
}

}  // namespace platform
