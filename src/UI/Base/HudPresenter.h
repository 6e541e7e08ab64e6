#pragma once

#include <memory>
#include <string>

namespace platform {
class AlertViewDelegate;
class LoadingIndicator;
class ProgressHUD;
class ProgressHUDDelegate;
class View;
}  // namespace platform

namespace marlevo {

// The HUDs, the small loading indicator and the plain alerts the screens show: one HUD and one
// indicator at a time for the whole process. Made on first use in the app environment; used on the
// main thread.
class HudPresenter {
public:
    HudPresenter();

    static HudPresenter& shared();

    // The loading HUD (spinner and label) in the view. A HUD already held is hidden first, so no
    // spinner is ever left on screen without a reference.
    void showHUDWithMsg(const std::string& msg, platform::View& view);
    // Hides the current HUD, then shows the text in a text-only HUD in the view (the app's key
    // window when none is given) that hides itself after 1.5 s.
    void showTextHUDWithMsg(const std::string& msg, platform::View* view);
    // Hides the current HUD, animated, after 0.3 s; nothing when none is held.
    void hideHUD();
    // A HUD has finished hiding: the current one is forgotten only when it is that HUD.
    void hudWasHidden(platform::ProgressHUD& hud);
    // Hide every HUD in the view, animated; the two are the same.
    void hideHUDFromeView(platform::View& view);
    void hideAllHUDFormeView(platform::View& view);
    // The one small loading indicator of the process, centred in the view; nothing while one is
    // held anywhere.
    void showAMHudInView(platform::View& view);
    void hideAMHud();
    // An untitled alert with the text and one button "确定" (index 0).
    void showAlertWithMsg(const std::string& msg, std::weak_ptr<platform::AlertViewDelegate> delegate);

    const std::shared_ptr<platform::ProgressHUD>& currentHud() const { return hud_; }
    const std::shared_ptr<platform::LoadingIndicator>& currentIndicator() const { return indicator_; }

private:
    std::shared_ptr<platform::ProgressHUD> hud_;
    std::shared_ptr<platform::LoadingIndicator> indicator_;
    // Hears the HUDs' "was hidden" on this object's behalf (HUDs hold their delegate weakly).
    std::shared_ptr<platform::ProgressHUDDelegate> hudDelegate_;
};

}  // namespace marlevo
