#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"

namespace platform {

class ViewController;

// Where a share goes, by the share client's own codes.
enum class ShareTarget : int {
    SinaWeibo = 1,
    WeChatFriend = 22,
    WeChatMoments = 23,
    QQFriend = 24,
};

// How a share ended, by the share client's own codes. Callers act on Success and Fail only.
enum class ShareResponseState : int {
    Begin = 0,
    Success = 1,
    Fail = 2,
    Cancel = 3,
};

enum class ShareContentKind { Text, Image, News, WebPage };

// A picture to share: made from an address (the client fetches it) or from a file.
struct ShareImage {
    std::string url;
    std::filesystem::path file;

    static ShareImage fromUrl(std::string url) { return ShareImage{std::move(url), {}}; }
    static ShareImage fromFile(std::filesystem::path file) { return ShareImage{{}, std::move(file)}; }
    bool operator==(const ShareImage&) const = default;
};

// What is shared. Absent parts are shared as absent; the client decides what it then sends.
struct ShareContent {
    std::optional<std::string> text;
    std::optional<std::string> defaultText;
    std::optional<ShareImage> image;
    std::optional<std::string> title;
    std::optional<std::string> url;
    std::optional<std::string> description;
    ShareContentKind kind = ShareContentKind::WebPage;
    bool operator==(const ShareContent&) const = default;
};

// Told before a view of the share client (the edit view) is shown, with its controller, so the
// caller may restyle its navigation item. Held weakly.
class ShareViewDelegate {
public:
    virtual ~ShareViewDelegate() = default;
    virtual void shareViewWillDisplay(ViewController& /*controller*/, ShareTarget /*target*/) {}
};

// The WeChat client's delegate, handed over with the URLs the app is opened with. Held weakly.
class WeChatApiDelegate {
public:
    virtual ~WeChatApiDelegate() = default;
    virtual void onReq(const Value& /*request*/) {}
    virtual void onResp(const Value& /*response*/) {}
};

// An account the user is asked to follow on a target when sharing there (named by its account
// name).
struct ShareFollowAccount {
    std::string name;
    bool operator==(const ShareFollowAccount&) const = default;
};

// How the client authorises the user with a target before sharing.
struct ShareAuthOptions {
    bool autoAuth = true;
    bool allowCallback = true;
    int viewStyle = 0;
    std::weak_ptr<ShareViewDelegate> viewDelegate;
    std::weak_ptr<ShareViewDelegate> authManagerViewDelegate;
    std::map<ShareTarget, std::vector<ShareFollowAccount>> followAccounts;
};

// Where the client presents its views from.
struct ShareContainer {
    std::weak_ptr<ViewController> presenter;
};

// How the edit view looks and behaves.
struct ShareEditOptions {
    std::string title;
    std::vector<ShareTarget> oneKeyShareList;
    bool qqButtonHidden = false;
    bool weChatFriendButtonHidden = false;
    bool weChatMomentsButtonHidden = false;
    bool showsKeyboardOnAppear = true;
    std::weak_ptr<ShareViewDelegate> shareViewDelegate;
};

struct ShareError {
    int code = 0;
    std::string description;
    bool operator==(const ShareError&) const = default;
};

// What a share's result callback is given. The error is set on failure only.
struct ShareResult {
    ShareTarget target = ShareTarget::SinaWeibo;
    ShareResponseState state = ShareResponseState::Success;
    ShareError error;
    bool end = true;
};

using ShareResultCallback = std::function<void(const ShareResult&)>;

}  // namespace platform
