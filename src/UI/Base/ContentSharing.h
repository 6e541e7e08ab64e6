#pragma once

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>

#include "platform/services/ShareTypes.h"

namespace platform {
class SharePanel;
class SharePanelButton;
class View;
class ViewController;
}  // namespace platform

namespace marlevo {

// What the screens that share (the article, the app screen and the Mine tab) do alike: the faces of
// the share panel's buttons, the panel "更多" itself, the options handed to the share client and the
// message a share's result shows. What is shared, and which buttons a panel has, stay with each
// screen.
class ContentSharing {
public:
    // A panel button's text, image and image while pressed (none for the toggles).
    struct Face {
        const char* text;
        const char* image;
        const char* pressedImage;
    };
    static constexpr Face kSinaWeibo{"新浪微博", "sinaicon", "sinaiconpressdown"};
    static constexpr Face kWeChatMoments{"微信朋友圈", "friendsicon", "friendsiconpressdown"};
    static constexpr Face kQQFriends{"QQ好友", "qqicon", "qqiconpressdown"};
    static constexpr Face kWeChatFriends{"微信好友", "weixinicon", "weixiniconpressdown"};
    static constexpr Face kFavouriteOff{"收藏", "night_menu_btn_collection", nullptr};
    static constexpr Face kFavouriteOn{"取消收藏", "menu_btn_collectioned", nullptr};

    static constexpr char kPanelTitle[] = "更多";
    static constexpr char kPanelColour[] = "e9e9e9";
    static constexpr int kPanelButtonsPerLine = 3;
    static constexpr char kEditViewTitle[] = "内容分享";
    static constexpr char kShareSucceeded[] = "分享成功";
    static constexpr char kShareFailed[] = "分享失败";

    // A panel button with the face, running the handler when tapped.
    static std::shared_ptr<platform::SharePanelButton> button(const Face& face,
                                                              std::function<void()> handler);
    // Gives a living button another face (its pressed image stays).
    static void setFace(platform::SharePanelButton& button, const Face& face);
    // The panel "更多" over the view: background "e9e9e9", three buttons a line, the buttons in
    // that order.
    static std::shared_ptr<platform::SharePanel> panel(
        std::weak_ptr<platform::View> coveredView,
        std::initializer_list<std::shared_ptr<platform::SharePanelButton>> buttons);

    // Automatic authorisation with the callback allowed, in the client's own view (style 2). With
    // followAccount, a share to WeChat moments also asks to follow the account the service
    // settings name, when they turn that on.
    static platform::ShareAuthOptions authOptions(bool followAccount);
    // Opens the Sina Weibo edit view "内容分享" presented from the screen, with status-bar notices:
    // the QQ and WeChat buttons hidden, no keyboard on appearance, the delegate told before the
    // view shows and named as the authorisation manager's view delegate.
    static void showSinaWeiboEditView(const std::shared_ptr<platform::ViewController>& screen,
                                      const std::weak_ptr<platform::ShareViewDelegate>& delegate,
                                      const platform::ShareContent& content,
                                      platform::ShareResultCallback callback);
    // What a result shows: after the edit view "分享成功" or "分享失败" (the failure also goes to
    // the log); after a direct share the error's description on failure. None otherwise.
    static std::optional<std::string> resultMessage(const platform::ShareResult& result,
                                                    bool throughEditView);
};

}  // namespace marlevo
