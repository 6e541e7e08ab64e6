/*
 * Keeps the process's one HUD, one loading indicator and plain alerts behind the shared instance.
 * A loading or text HUD replaces hud_. Each HUD reports its hiding through PresenterHudDelegate to
 * hudWasHidden, which clears hud_ only for the HUD that is still current. The indicator is held in
 * indicator_ until hideAMHud, and that is what lets showAMHudInView refuse a second one.
 */
#include "src/UI/Base/HudPresenter.h"

#include "platform/foundation/AppEnvironment.h"
#include "platform/foundation/Log.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/LoadingIndicator.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/ProgressHUDDelegate.h"
#include "platform/ui/Window.h"

namespace marlevo {

namespace {

constexpr char kPresenterAlertButton[] = "确定";
constexpr double kPresenterTextHudSeconds = 1.5;
constexpr double kPresenterHideHudDelay = 0.3;
constexpr double kPresenterIndicatorWidth = 55;
constexpr double kPresenterIndicatorHeight = 20;
constexpr char kPresenterIndicatorColor[] = "454444";

// Forwards HUD hide events to the presenter. It holds the presenter by reference, and the
// presenter owns it, so it lives no longer than its owner.
class PresenterHudDelegate : public platform::ProgressHUDDelegate {
public:
    explicit PresenterHudDelegate(HudPresenter& owner) : owner_(owner) {}
    void hudWasHidden(platform::ProgressHUD& hud) override { owner_.hudWasHidden(hud); }

private:
    HudPresenter& owner_;
};

}  // namespace

HudPresenter::HudPresenter() : hudDelegate_(std::make_shared<PresenterHudDelegate>(*this)) {}

HudPresenter& HudPresenter::shared() {
    return platform::AppEnvironment::current().singleton<HudPresenter>();
}

void HudPresenter::showHUDWithMsg(const std::string& msg, platform::View& view) {
    // The old HUD is told to hide, but hud_ is replaced at once; when that hide finishes,
    // hudWasHidden sees the old HUD is not current and leaves the new one alone.
    if (hud_) {
        hud_->hide(true);
    }
    hud_ = platform::ProgressHUD::showHUDAddedTo(view, true);
    hud_->setMode(platform::ProgressHUD::Mode::Indeterminate);
    hud_->setLabelText(msg);
    hud_->setDelegate(hudDelegate_);
}

void HudPresenter::showTextHUDWithMsg(const std::string& msg, platform::View* view) {
    hideHUD();
    // window keeps the key window alive while view points into it.
    std::shared_ptr<platform::Window> window;
    if (view == nullptr) {
        window = platform::Application::shared().keyWindow();
        view = window.get();
    }
    if (view == nullptr) {
        platform::Log::warning("text HUD not shown: there is no window");
        return;
    }
    hud_ = platform::ProgressHUD::showHUDAddedTo(*view, true);
    hud_->setMode(platform::ProgressHUD::Mode::Text);
    hud_->setDetailsLabelText(msg);
    hud_->setDelegate(hudDelegate_);
    // The text HUD schedules its own hide, so the caller never has to take it away.
    hud_->hide(true, kPresenterTextHudSeconds);
}

void HudPresenter::hideHUD() {
    if (hud_) {
        hud_->hide(true, kPresenterHideHudDelay);
    }
}

void HudPresenter::hudWasHidden(platform::ProgressHUD& hud) {
    // The pointer check matters: a HUD replaced by a newer one still reports its hiding, and that
    // report must not clear the newer one.
    if (hud_.get() == &hud) {
        hud_.reset();
    }
}

void HudPresenter::hideHUDFromeView(platform::View& view) {
    platform::ProgressHUD::hideAllHUDsInView(view, true);
}

void HudPresenter::hideAllHUDFormeView(platform::View& view) {
    hideHUDFromeView(view);
}

void HudPresenter::showAMHudInView(platform::View& view) {
    // While an indicator is held, even in another view, a further call adds nothing.
    if (indicator_) {
        return;
    }
    const platform::Rect frame = view.frame();
    // The indicator is centred on the view's frame size: a 320 by 480 frame gives (132.5, 230, 55,
    // 20).
    indicator_ = platform::View::make<platform::LoadingIndicator>(platform::Rect(
        (frame.width() - kPresenterIndicatorWidth) / 2, (frame.height() - kPresenterIndicatorHeight) / 2,
        kPresenterIndicatorWidth, kPresenterIndicatorHeight));
    indicator_->setColor(
        platform::Color::fromHexString(kPresenterIndicatorColor).value_or(platform::Color::white()));
    view.addSubview(indicator_);
    indicator_->startAnimating();
}

void HudPresenter::hideAMHud() {
    if (indicator_) {
        indicator_->hide();
    }
    // reset runs even when no indicator is held, so a call with nothing held does nothing.
    indicator_.reset();
}

void HudPresenter::showAlertWithMsg(const std::string& msg,
                                    std::weak_ptr<platform::AlertViewDelegate> delegate) {
    auto alert =
        platform::View::make<platform::AlertView>("", msg, std::move(delegate), kPresenterAlertButton);
    alert->show();
}

}  // namespace marlevo
