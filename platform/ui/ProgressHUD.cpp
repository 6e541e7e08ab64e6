/*
 * Shows a dark rounded box, centred over the view it is added to, holding a spinner and two
 * optional labels, and fades it in and out. show and hide move state_ between New, Shown, Hiding
 * and Hidden. generation_ is bumped on each show and hide so that an earlier fade's completion can
 * tell it was overtaken, and hideTimer_ holds any delayed hide. Hiding ends in finishHiding, which
 * may remove the HUD from its superview, runs the one-shot completion and then tells the delegate.
 */
#include "platform/ui/ProgressHUD.h"

#include <algorithm>

#include "platform/foundation/AppEnvironment.h"
#include "platform/foundation/BindWeak.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Animation.h"
#include "platform/ui/ScreenDescription.h"

namespace platform {

namespace {

constexpr double kHudMargin = 20;
constexpr double kPadding = 4;
constexpr double kMinimumBoxSide = 80;

// A function-local static, so every HUD shares one observer and setShowObserver replaces it for
// all of them.
ProgressHUD::ShowObserver& hudShowObserver() {
    static ProgressHUD::ShowObserver observer;
    return observer;
}

}  // namespace

ProgressHUD::ProgressHUD(Rect frame)
    : View(frame),
      box_(View::make()),
      indicator_(View::make<ActivityIndicator>(ActivityIndicatorStyle::WhiteLarge)),
      label_(View::make<Label>()),
      detailsLabel_(View::make<Label>()) {
    setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    setAlpha(0);  // until shown
    box_->setBackgroundColor(Color(0, 0, 0, 0.95));
    box_->layer().cornerRadius = 10;
    label_->setFont(Font::boldSystemFont(16));
    label_->setTextColor(Color::white());
    label_->setTextAlignment(TextAlignment::Center);
    detailsLabel_->setFont(Font::boldSystemFont(12));
    detailsLabel_->setTextColor(Color::white());
    detailsLabel_->setTextAlignment(TextAlignment::Center);
    detailsLabel_->setNumberOfLines(0);
    addSubview(box_);
    box_->addSubview(indicator_);
    box_->addSubview(label_);
    box_->addSubview(detailsLabel_);
    // Run once here so the indicator's animation and the labels' hidden flags match the initial
    // mode and the empty texts.
    refreshParts();
}

std::shared_ptr<ProgressHUD> ProgressHUD::showHUDAddedTo(View& view, bool animated) {
    auto hud = View::make<ProgressHUD>(view.bounds());
    view.addSubview(hud);
    hud->show(animated);
    return hud;
}

std::vector<std::shared_ptr<ProgressHUD>> ProgressHUD::allHUDsInView(const View& view) {
    std::vector<std::shared_ptr<ProgressHUD>> huds;
    for (const auto& subview : view.subviews()) {
        // Only direct subviews are checked, in subview order; HUDForView takes the last one.
        if (auto hud = std::dynamic_pointer_cast<ProgressHUD>(subview)) {
            huds.push_back(std::move(hud));
        }
    }
    return huds;
}

std::shared_ptr<ProgressHUD> ProgressHUD::HUDForView(const View& view) {
    auto huds = allHUDsInView(view);
    return huds.empty() ? nullptr : huds.back();
}

int ProgressHUD::hideAllHUDsInView(const View& view, bool animated) {
    // Collected first: an unanimated hide takes the HUD out of the view at once.
    const auto huds = allHUDsInView(view);
    // Each HUD is also set to remove itself. One that is already hiding keeps its running hide but
    // is still counted.
    for (const auto& hud : huds) {
        hud->setRemoveFromSuperViewOnHide(true);
        hud->hide(animated);
    }
    return static_cast<int>(huds.size());
}

void ProgressHUD::setShowObserver(ShowObserver observer) {
    hudShowObserver() = std::move(observer);
}

void ProgressHUD::reportShown() const {
    // refreshParts calls this too, so the observer hears a shown HUD again whenever its mode or
    // texts change.
    if (state_ == State::Shown && hudShowObserver()) {
        hudShowObserver()(*this);
    }
}

void ProgressHUD::setMode(Mode mode) {
    mode_ = mode;
    refreshParts();
}

void ProgressHUD::setLabelText(std::string text) {
    labelText_ = std::move(text);
    refreshParts();
}

void ProgressHUD::setDetailsLabelText(std::string text) {
    detailsLabelText_ = std::move(text);
    refreshParts();
}

void ProgressHUD::refreshParts() {
    if (mode_ == Mode::Indeterminate) {
        indicator_->startAnimating();
    } else {
        indicator_->stopAnimating();
    }
    label_->setText(labelText_);
    label_->setHidden(labelText_.empty());
    detailsLabel_->setText(detailsLabelText_);
    detailsLabel_->setHidden(detailsLabelText_.empty());
    setNeedsLayout();
    reportShown();
}

void ProgressHUD::show(bool animated) {
    if (state_ == State::Shown) {
        return;
    }
    // The bump makes a fade-out still running from an earlier hide skip its finishHiding.
    // Cancelling the timer drops any delayed hide.
    ++generation_;
    hideTimer_.cancel();
    state_ = State::Shown;
    if (animated) {
        Animation::animate(kFadeDuration, [this] { setAlpha(1); });
    } else {
        setAlpha(1);
    }
    reportShown();
}

void ProgressHUD::hide(bool animated) {
    // A hide starts only from New or Shown, so repeated hides fire the completion and delegate
    // once.
    if (state_ == State::Hiding || state_ == State::Hidden) {
        return;
    }
    startHiding(animated);
}

void ProgressHUD::hide(bool animated, double afterDelay) {
    if (state_ == State::Hiding || state_ == State::Hidden) {
        return;
    }
    auto self = weakSelf(this).lock();
    // A zero or negative delay, a HUD that no shared pointer owns, or a missing app environment
    // falls back to hiding now.
    if (afterDelay <= 0 || self == nullptr || !AppEnvironment::exists()) {
        hide(animated);
        return;
    }
    // The earliest hide asked for wins: a later one would find the HUD already hiding.
    RunLoop& loop = AppEnvironment::current().mainLoop();
    const double hideAt = loop.clock().now() + afterDelay;
    // For example, at time 10 a hide after 3 is set for 13. At time 11 a hide after 1 aims at 12
    // and replaces it, while one after 5 would aim at 16 and is ignored.
    if (hideTimer_.isValid() && hideAt_ <= hideAt) {
        return;
    }
    hideAt_ = hideAt;
    // Holds the HUD until then, so the delegate hears of the hide even if the view lets go of it.
    hideTimer_ = loop.after(afterDelay, [self, animated] { self->hide(animated); });
}

void ProgressHUD::startHiding(bool animated) {
    state_ = State::Hiding;
    const int generation = ++generation_;
    hideTimer_.cancel();
    auto self = weakSelf(this).lock();
    // Without animation, or with no shared owner for the fade's completion to hold, the HUD drops
    // to alpha 0 and finishes within this call.
    if (!animated || self == nullptr) {
        setAlpha(0);
        finishHiding();
        return;
    }
    Animation::animate(
        kFadeDuration, [this] { setAlpha(0); },
        // Holds the HUD until the fade ends, so the delegate hears of the hide.
        [self, generation](bool) {
            // A show since then took the HUD back.
            if (self->generation_ == generation) {
                self->finishHiding();
            }
        });
}

void ProgressHUD::finishHiding() {
    state_ = State::Hidden;
    // Keeps the HUD alive through removeFromSuperview, which may drop the last other reference,
    // until the completion and delegate have run.
    auto keep = weak_from_this().lock();
    if (removeFromSuperViewOnHide_) {
        removeFromSuperview();
    }
    // Moved out and cleared before it runs, so it runs once and can install a new completion
    // without losing it.
    if (auto completion = std::move(completion_)) {
        completion_ = nullptr;
        completion();
    }
    if (auto delegate = this->delegate()) {
        delegate->hudWasHidden(*this);
    }
}

void ProgressHUD::layoutSubviews() {
    const Rect area = bounds();
    // Text may take the width less four margins, never below zero: 320 points wide gives 240.
    const double maxTextWidth = std::max(0.0, area.width() - 4 * kHudMargin);
    double width = 0;
    double height = 0;
    std::vector<View*> column;
    if (mode_ == Mode::Indeterminate) {
        column.push_back(indicator_.get());
    }
    for (Label* label : {label_.get(), detailsLabel_.get()}) {
        if (!label->isHidden()) {
            column.push_back(label);
        }
    }
    std::vector<Size> sizes;
    for (View* part : column) {
        Size size = part->sizeThatFits(Size{maxTextWidth, 0});
        size.width = std::min(size.width, maxTextWidth);
        sizes.push_back(size);
        width = std::max(width, size.width);
        height += size.height + (sizes.size() > 1 ? kPadding : 0);
    }
    // For a 37x37 spinner over a 100x20 label, the width is 100 and the height 37 + 4 + 20 = 61.
    // The box is then max(80, 140) by max(80, 101), and the first part starts at (101 - 61) / 2 =
    // 20.
    const double boxWidth = std::max(kMinimumBoxSide, width + 2 * kHudMargin);
    const double boxHeight = std::max(kMinimumBoxSide, height + 2 * kHudMargin);
    box_->setFrame(Rect(area.x() + (area.width() - boxWidth) / 2, area.y() + (area.height() - boxHeight) / 2,
                        boxWidth, boxHeight));
    double y = (boxHeight - height) / 2;
    for (std::size_t i = 0; i < column.size(); ++i) {
        column[i]->setFrame(Rect((boxWidth - sizes[i].width) / 2, y, sizes[i].width, sizes[i].height));
        y += sizes[i].height + kPadding;
    }
}

std::string ProgressHUD::descriptionDetails() const {
    std::string out = mode_ == Mode::Indeterminate ? "spinner" : "text";
    if (!labelText_.empty()) {
        out += " label=" + quoted(labelText_);
    }
    if (!detailsLabelText_.empty()) {
        out += " details=" + quoted(detailsLabelText_);
    }
    switch (state_) {
        case State::New:
            out += " not-shown";
            break;
        case State::Shown:
            out += " shown";
            break;
        case State::Hiding:
            out += " hiding";
            break;
        case State::Hidden:
            out += " hidden-done";
            break;
    }
    return out;
}

void ProgressHUD::describeOnScreen(ScreenDescription& screen) const {
    if (isShowing()) {
        screen.line(consoleText());
    }
}

std::string ProgressHUD::consoleText() const {
    std::vector<std::string> parts;
    for (const auto* text : {&labelText(), &detailsLabelText()}) {
        if (!text->empty()) {
            parts.push_back(*text);
        }
    }
    // Both texts set give "(( Saving - 2 of 5 ))"; neither gives "(( ... ))".
    return "(( " + (parts.empty() ? std::string("...") : ScreenDescription::joined(parts, " - ")) + " ))";
}

}  // namespace platform
