/*
 * Connects the four share buttons and the panel to a screen and its DetailShareSource, both held
 * weakly. create binds each button to share with its target. show builds the panel once from the
 * toggles and those buttons. share asks the source for content, sends it through the Weibo edit
 * view or straight to the share client, and hands the result to shareFinished. The menu must be
 * owned by a shared_ptr, as create makes it, because share passes shared_from_this as the
 * edit-view delegate.
 */
#include "src/UI/Base/DetailShareMenu.h"

#include <vector>

#include "platform/foundation/BindWeak.h"
#include "platform/services/ShareClient.h"
#include "platform/ui/SharePanel.h"
#include "platform/ui/SharePanelButton.h"
#include "platform/ui/ViewController.h"
#include "src/UI/Base/ContentSharing.h"
#include "src/UI/Base/ShareEditViewStyle.h"

namespace marlevo {

std::shared_ptr<DetailShareMenu> DetailShareMenu::create(std::weak_ptr<platform::ViewController> screen,
                                                         std::weak_ptr<DetailShareSource> source) {
    auto menu = std::make_shared<DetailShareMenu>();
    menu->screen_ = std::move(screen);
    menu->source_ = std::move(source);
    // Each handler is bound through bindWeak to the menu; the lambda's reference to menu is used
    // only while create runs.
    auto to = [&menu](platform::ShareTarget target) {
        return platform::bindWeak(menu, [target](DetailShareMenu& shown) { shown.share(target); });
    };
    menu->sinaWeibo_ =
        ContentSharing::button(ContentSharing::kSinaWeibo, to(platform::ShareTarget::SinaWeibo));
    menu->wxWeibo_ =
        ContentSharing::button(ContentSharing::kWeChatMoments, to(platform::ShareTarget::WeChatMoments));
    menu->qqFriends_ =
        ContentSharing::button(ContentSharing::kQQFriends, to(platform::ShareTarget::QQFriend));
    menu->wxFriends_ =
        ContentSharing::button(ContentSharing::kWeChatFriends, to(platform::ShareTarget::WeChatFriend));
    return menu;
}

void DetailShareMenu::show(std::weak_ptr<platform::View> covered,
                           std::initializer_list<std::shared_ptr<platform::SharePanelButton>> toggles) {
    if (!panel_) {
        // Later calls reuse the panel and ignore their toggles. A single toggle goes first;
        // otherwise the first two go first and any others are dropped, and with no toggles at(0)
        // throws std::out_of_range.
        std::vector<std::shared_ptr<platform::SharePanelButton>> buttons(toggles);
        if (buttons.size() == 1) {
            panel_ = ContentSharing::panel(std::move(covered),
                                           {buttons[0], qqFriends_, wxWeibo_, wxFriends_, sinaWeibo_});
        } else {
            panel_ = ContentSharing::panel(std::move(covered), {buttons.at(0), buttons.at(1), qqFriends_,
                                                                wxWeibo_, wxFriends_, sinaWeibo_});
        }
    }
    panel_->show();
}

void DetailShareMenu::share(platform::ShareTarget target) {
    auto source = source_.lock();
    auto screen = screen_.lock();
    // Nothing happens once the screen or source is gone, or when the source has no content for the
    // target.
    if (!source || !screen) {
        return;
    }
    std::optional<platform::ShareContent> content = source->shareContentFor(target);
    if (!content) {
        return;
    }
    // The share holds the screen until its result has been handed back.
    const bool throughEditView = target == platform::ShareTarget::SinaWeibo;
    // The source is held strongly along with the screen.
    auto finished = [source, screen, throughEditView](const platform::ShareResult& result) {
        source->shareFinished(result, throughEditView);
    };
    if (throughEditView) {
        ContentSharing::showSinaWeiboEditView(screen,
                                              std::weak_ptr<platform::ShareViewDelegate>(shared_from_this()),
                                              *content, std::move(finished));
        return;
    }
    // Only WeChat moments asks to follow the set account, and only QQ friends shares without
    // status-bar notices.
    const bool moments = target == platform::ShareTarget::WeChatMoments;
    const bool statusBarTips = target != platform::ShareTarget::QQFriend;
    platform::ShareClient::shared().shareContent(*content, target, ContentSharing::authOptions(moments),
                                                 statusBarTips, std::move(finished));
}

void DetailShareMenu::shareViewWillDisplay(platform::ViewController& controller,
                                           platform::ShareTarget /*target*/) {
    // Each Weibo edit view is styled just before it shows.
    ShareEditViewStyle::apply(controller);
}

}  // namespace marlevo
