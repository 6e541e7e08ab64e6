#pragma once

#include <initializer_list>
#include <memory>
#include <optional>

#include "platform/services/ShareTypes.h"

namespace platform {
class SharePanel;
class SharePanelButton;
class View;
class ViewController;
}  // namespace platform

namespace marlevo {

// What a screen that shares through a DetailShareMenu gives it.
class DetailShareSource {
public:
    virtual ~DetailShareSource() = default;
    // The content for the target; none while the screen has nothing to share.
    virtual std::optional<platform::ShareContent> shareContentFor(platform::ShareTarget target) = 0;
    // A share's result, after the edit view or a direct share.
    virtual void shareFinished(const platform::ShareResult& result, bool throughEditView) = 0;
};

// The share panel "更多" of the app and article screens: the screen's own toggles first
// (favourite, follow), then QQ friends, WeChat moments (following the set account), WeChat
// friends and Sina Weibo (through the edit view, styled by ShareEditViewStyle). A share holds the
// screen until its result has been handed back.
class DetailShareMenu : public platform::ShareViewDelegate,
                        public std::enable_shared_from_this<DetailShareMenu> {
public:
    // The buttons, for the screen's panel; bind after the screen is owned.
    static std::shared_ptr<DetailShareMenu> create(std::weak_ptr<platform::ViewController> screen,
                                                   std::weak_ptr<DetailShareSource> source);

    const std::shared_ptr<platform::SharePanelButton>& qqFriends() const { return qqFriends_; }
    const std::shared_ptr<platform::SharePanelButton>& wxWeibo() const { return wxWeibo_; }
    const std::shared_ptr<platform::SharePanelButton>& wxFriends() const { return wxFriends_; }
    const std::shared_ptr<platform::SharePanelButton>& sinaWeibo() const { return sinaWeibo_; }
    // None before the first show.
    const std::shared_ptr<platform::SharePanel>& panel() const { return panel_; }

    // Shows the panel over the view, made the first time with the toggles before the share buttons.
    void show(std::weak_ptr<platform::View> covered,
              std::initializer_list<std::shared_ptr<platform::SharePanelButton>> toggles);
    // Shares to the target what the screen gives for it.
    void share(platform::ShareTarget target);

    void shareViewWillDisplay(platform::ViewController& controller, platform::ShareTarget target) override;

private:
    std::weak_ptr<platform::ViewController> screen_;
    std::weak_ptr<DetailShareSource> source_;
    std::shared_ptr<platform::SharePanelButton> qqFriends_;
    std::shared_ptr<platform::SharePanelButton> wxWeibo_;
    std::shared_ptr<platform::SharePanelButton> wxFriends_;
    std::shared_ptr<platform::SharePanelButton> sinaWeibo_;
    std::shared_ptr<platform::SharePanel> panel_;
};

}  // namespace marlevo
