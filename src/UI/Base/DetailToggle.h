#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/net/HttpRequestManager.h"
#include "src/Core/Net/ReplyOutcome.h"
#include "src/Core/Net/ServerOperation.h"
#include "src/UI/Base/ContentSharing.h"
#include "src/UI/Base/FavouriteService.h"

namespace platform {
class SharePanelButton;
class View;
}  // namespace platform

namespace marlevo {

// A toggle of a detail screen's share panel "更多": the favourite of an app or an article, or the
// follow of an article's section. It shows on its panel button whether it is on; a switch shows
// "加载中" in the screen's view while the server works on it and, once the server has taken it,
// the button's new face and the text of the new state ("收藏成功", "取消收藏成功"). The screen
// decides when a tap switches (behind the login) and what it records of the new state.
class DetailToggle : public std::enable_shared_from_this<DetailToggle> {
public:
    // The button's faces and the texts shown once the server has taken a switch.
    struct Look {
        ContentSharing::Face off;
        ContentSharing::Face on;
        const char* onText;
        const char* offText;
    };
    static constexpr Look kFavourite{ContentSharing::kFavouriteOff, ContentSharing::kFavouriteOn, "收藏成功",
                                     "取消收藏成功"};
    static constexpr Look kFollow{{"关注版块", "guanzhu_nomal", nullptr},
                                  {"取消关注", "guanzhu_select", nullptr},
                                  "关注成功",
                                  "取消关注成功"};
    static constexpr char kLoading[] = "加载中";

    // How a switch whose outcome shows no text of its own (a malformed reply, nothing sent) takes
    // "加载中" away: the shared HUD, after its usual delay, or every HUD of the view at once.
    enum class HudDismissal { Shared, AllInView };

    // Once the server has taken a switch: the new state.
    using Accepted = std::function<void(bool on)>;

    // The button, off, runs tapped when tapped; the HUDs show in the screen's view.
    static std::shared_ptr<DetailToggle> create(const Look& look, HudDismissal dismissal,
                                                std::weak_ptr<platform::View> screenView,
                                                std::function<void()> tapped);
    DetailToggle(const Look& look, HudDismissal dismissal, std::weak_ptr<platform::View> screenView);
    ~DetailToggle();

    const std::shared_ptr<platform::SharePanelButton>& button() const { return button_; }
    bool isOn() const { return on_; }
    // Shows the state on the button, without asking the server.
    void show(bool on);
    // The screen's view; a switch's outcome is dropped once the toggle has gone.
    std::shared_ptr<platform::View> view() const { return screenView_.lock(); }

    // Switches the favourite of the item with the id on or off.
    void switchFavourite(FavouriteService::Item item, const std::string& id, bool on, FailurePolicy policy,
                         Accepted accepted);
    // Switches through the operation with the fields.
    void switchThrough(OperationId operation, const platform::FormFields& fields, bool on,
                       FailurePolicy policy, Accepted accepted);

private:
    void showLoading();
    void finish(bool on, const ReplyOutcome& outcome, const Accepted& accepted);

    const Look look_;
    const HudDismissal dismissal_;
    const std::weak_ptr<platform::View> screenView_;
    std::shared_ptr<platform::SharePanelButton> button_;
    bool on_ = false;
};

}  // namespace marlevo
