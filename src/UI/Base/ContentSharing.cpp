/*
 * Holds the share helpers that sharing screens have in common, as static functions with no state.
 * button and setFace put a Face on a panel button. panel gathers prepared buttons under
 * kPanelTitle. authOptions builds the authorisation options, and showSinaWeiboEditView passes them
 * to the shared share client. resultMessage turns the client's result into the text to show.
 */
#include "src/UI/Base/ContentSharing.h"

#include "platform/foundation/Log.h"
#include "platform/services/ServiceSettings.h"
#include "platform/services/ShareClient.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/SharePanel.h"
#include "platform/ui/SharePanelButton.h"
#include "platform/ui/ViewController.h"
#include "src/UI/Base/ColorHex.h"

namespace marlevo {

std::shared_ptr<platform::SharePanelButton> ContentSharing::button(const Face& face,
                                                                   std::function<void()> handler) {
    auto made = platform::View::make<platform::SharePanelButton>(face.text, face.image, std::move(handler));
    // Toggle faces have no pressed image, so no highlighted image is set for them here.
    if (face.pressedImage != nullptr) {
        made->imageButton().setImage(std::string_view(face.pressedImage), platform::ControlStateHighlighted);
    }
    return made;
}

void ContentSharing::setFace(platform::SharePanelButton& button, const Face& face) {
    button.imageButton().setImage(std::string_view(face.image));
    button.titleLabel().setText(face.text);
}

std::shared_ptr<platform::SharePanel> ContentSharing::panel(
    std::weak_ptr<platform::View> coveredView,
    std::initializer_list<std::shared_ptr<platform::SharePanelButton>> buttons) {
    auto made = platform::View::make<platform::SharePanel>(kPanelTitle, std::move(coveredView));
    made->setPanelColor(colorWithHexString(kPanelColour));
    made->setButtonsPerLine(kPanelButtonsPerLine);
    // The panel gets the buttons in the list's order.
    for (const auto& button : buttons) {
        made->addButton(button);
    }
    return made;
}

platform::ShareAuthOptions ContentSharing::authOptions(bool followAccount) {
    platform::ShareAuthOptions options;
    options.autoAuth = true;
    options.allowCallback = true;
    options.viewStyle = 2;
    const platform::ServiceSettings& settings = platform::ServiceSettings::shared();
    // Following is requested only when the caller asks, the service settings turn it on and an
    // account name is set; otherwise followAccounts stays empty.
    if (followAccount && settings.weChatMomentsFollow && !settings.weChatMomentsFollowAccount.empty()) {
        options.followAccounts[platform::ShareTarget::WeChatMoments] = {
            platform::ShareFollowAccount{settings.weChatMomentsFollowAccount}};
    }
    return options;
}

void ContentSharing::showSinaWeiboEditView(const std::shared_ptr<platform::ViewController>& screen,
                                           const std::weak_ptr<platform::ShareViewDelegate>& delegate,
                                           const platform::ShareContent& content,
                                           platform::ShareResultCallback callback) {
    platform::ShareContainer container;
    container.presenter = screen;
    // Weibo never asks to follow. The same delegate serves the authorisation view and the edit
    // view.
    platform::ShareAuthOptions auth = authOptions(false);
    auth.authManagerViewDelegate = delegate;
    platform::ShareEditOptions options;
    options.title = kEditViewTitle;
    options.qqButtonHidden = true;
    options.weChatFriendButtonHidden = true;
    options.weChatMomentsButtonHidden = true;
    options.showsKeyboardOnAppear = false;
    options.shareViewDelegate = delegate;
    platform::ShareClient::shared().showShareView(platform::ShareTarget::SinaWeibo, container, content, true,
                                                  auth, options, std::move(callback));
}

std::optional<std::string> ContentSharing::resultMessage(const platform::ShareResult& result,
                                                         bool throughEditView) {
    // On success, only the edit view shows kShareSucceeded; a direct share shows nothing.
    if (result.state == platform::ShareResponseState::Success) {
        return throughEditView ? std::optional<std::string>(kShareSucceeded) : std::nullopt;
    }
    if (result.state != platform::ShareResponseState::Fail) {
        return std::nullopt;
    }
    if (!throughEditView) {
        // A direct share's failure shows the client's description as it is, without logging.
        return result.error.description;
    }
    // An edit-view failure logs its code and description, then shows the fixed kShareFailed text.
    platform::Log::warning("Sina Weibo share failed: " + std::to_string(result.error.code) + " " +
                           result.error.description);
    return std::string(kShareFailed);
}

}  // namespace marlevo
