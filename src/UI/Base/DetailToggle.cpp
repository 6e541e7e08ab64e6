/*
 * Carries a detail screen's toggle through a server switch. create makes the toggle, then its
 * panel button in the off face. A switch puts the loading HUD in the screen's view and sends the
 * request. finish, run with the reply, takes the HUD away, shows the new state's text and face,
 * and tells the screen. Only an accepted reply changes on_ or the face; any other reply leaves the
 * toggle as it was.
 */
#include "src/UI/Base/DetailToggle.h"

#include <utility>

#include "platform/foundation/BindWeak.h"
#include "platform/ui/SharePanelButton.h"
#include "src/UI/Base/HudPresenter.h"
#include "src/UI/Base/ServerCall.h"

namespace marlevo {

std::shared_ptr<DetailToggle> DetailToggle::create(const Look& look, HudDismissal dismissal,
                                                   std::weak_ptr<platform::View> screenView,
                                                   std::function<void()> tapped) {
    auto toggle = std::make_shared<DetailToggle>(look, dismissal, std::move(screenView));
    // The button is made after the toggle and from look.off, so a new toggle shows off, matching
    // on_ which starts false.
    toggle->button_ = ContentSharing::button(look.off, std::move(tapped));
    return toggle;
}

DetailToggle::DetailToggle(const Look& look, HudDismissal dismissal, std::weak_ptr<platform::View> screenView)
    : look_(look), dismissal_(dismissal), screenView_(std::move(screenView)) {}

DetailToggle::~DetailToggle() = default;

void DetailToggle::show(bool on) {
    on_ = on;
    ContentSharing::setFace(*button_, on ? look_.on : look_.off);
}

void DetailToggle::switchFavourite(FavouriteService::Item item, const std::string& id, bool on,
                                   FailurePolicy policy, Accepted accepted) {
    showLoading();
    FavouriteService::setFavourite(
        this, item, id, on, policy,
        [on, accepted = std::move(accepted)](DetailToggle& toggle, const ReplyOutcome& outcome) {
            toggle.finish(on, outcome, accepted);
        });
}

void DetailToggle::switchThrough(OperationId operation, const platform::FormFields& fields, bool on,
                                 FailurePolicy policy, Accepted accepted) {
    showLoading();
    ServerCall::send(this, operation, fields, policy,
                     [on, accepted = std::move(accepted)](DetailToggle& toggle, const ReplyOutcome& outcome) {
                         toggle.finish(on, outcome, accepted);
                     });
}

void DetailToggle::showLoading() {
    // When the screen's view has gone, no loading HUD is shown, but the request is still sent.
    if (const auto shown = view()) {
        HudPresenter::shared().showHUDWithMsg(kLoading, *shown);
    }
}

void DetailToggle::finish(bool on, const ReplyOutcome& outcome, const Accepted& accepted) {
    HudPresenter& hud = HudPresenter::shared();
    const auto shown = view();
    // A refusal or a failed transfer has shown its text; nothing else to show takes the HUD away.
    if (outcome.kind() == ReplyKind::Malformed || outcome.kind() == ReplyKind::NotSent) {
        if (dismissal_ == HudDismissal::Shared) {
            hud.hideHUD();
        } else if (shown) {
            hud.hideAllHUDFormeView(*shown);
        }
    }
    // A refused reply keeps the old state: no text, no face change and no callback.
    if (!outcome.accepted()) {
        return;
    }
    // shown may be null here, and then the text HUD goes to the key window; showTextHUDWithMsg
    // first hides the loading HUD.
    hud.showTextHUDWithMsg(on ? look_.onText : look_.offText, shown.get());
    // The face changes before the screen is told, so accepted already sees isOn() equal to on.
    show(on);
    if (accepted) {
        accepted(on);
    }
}

}  // namespace marlevo
