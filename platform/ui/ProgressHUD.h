#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/ScopedTimer.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressHUDDelegate.h"
#include "platform/ui/View.h"

namespace platform {

// A heads-up display over a view: a dark, nearly opaque rounded box in the middle with a spinner and a label,
// or with text only (a label and a detail text). The HUD covers the whole view it is in and takes every touch
// meant for that view's content while it is shown.
//
// Life: made (not shown, transparent), shown, then hidden once. hide() now or after a delay on
// the main run loop's clock; an animated hide fades over kFadeDuration. When the hide is done the
// HUD leaves its view (removeFromSuperViewOnHide, on by default), then the completion and the
// delegate's hudWasHidden run, once. A second hide, or a delayed hide falling due after the HUD
// was hidden, does nothing. Showing the HUD again drops a pending or running hide.
//
// A pending delayed hide and a running fade keep the HUD alive until they are done, so the
// delegate always hears of the hide. The delegate is not owned. Main thread only.
class ProgressHUD : public View {
public:
    enum class Mode { Indeterminate, Text };

    static constexpr double kFadeDuration = 0.3;

    explicit ProgressHUD(Rect frame = {});

    // A new HUD covering the view, added to it and shown.
    static std::shared_ptr<ProgressHUD> showHUDAddedTo(View& view, bool animated);
    // The HUDs directly in the view, oldest first.
    static std::vector<std::shared_ptr<ProgressHUD>> allHUDsInView(const View& view);
    // The newest HUD directly in the view, or nullptr.
    static std::shared_ptr<ProgressHUD> HUDForView(const View& view);
    // Hides every HUD in the view (each removes itself from it); returns how many were asked.
    static int hideAllHUDsInView(const View& view, bool animated);

    // Told of each HUD as it shows, and again of a shown HUD whose mode or texts change, so that a
    // HUD that shows only for a moment can still be reported. One observer at a time; an empty
    // function removes it.
    using ShowObserver = std::function<void(const ProgressHUD&)>;
    static void setShowObserver(ShowObserver observer);

    Mode mode() const { return mode_; }
    void setMode(Mode mode);
    const std::string& labelText() const { return labelText_; }
    void setLabelText(std::string text);
    const std::string& detailsLabelText() const { return detailsLabelText_; }
    void setDetailsLabelText(std::string text);

    std::shared_ptr<ProgressHUDDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<ProgressHUDDelegate> delegate) { delegate_ = std::move(delegate); }
    bool removeFromSuperViewOnHide() const { return removeFromSuperViewOnHide_; }
    void setRemoveFromSuperViewOnHide(bool remove) { removeFromSuperViewOnHide_ = remove; }
    // Runs once the HUD is hidden, before the delegate is told.
    void setCompletionBlock(std::function<void()> completion) { completion_ = std::move(completion); }

    void show(bool animated);
    void hide(bool animated);
    void hide(bool animated, double afterDelay);

    // Shown and not yet hiding.
    bool isShowing() const { return state_ == State::Shown; }
    // The hide has finished.
    bool wasHidden() const { return state_ == State::Hidden; }

    // The parts, for tests and drawing.
    const ActivityIndicator& indicator() const { return *indicator_; }
    const Label& label() const { return *label_; }
    const Label& detailsLabel() const { return *detailsLabel_; }
    // The dark box in the middle.
    const View& box() const { return *box_; }

    void layoutSubviews() override;

    bool isOverlay() const override { return true; }
    // "(( label - details ))" while it shows.
    void describeOnScreen(ScreenDescription& screen) const override;
    // "(( label - details ))", "(( ... ))" without texts.
    std::string consoleText() const;

protected:
    std::string descriptionDetails() const override;

private:
    enum class State { New, Shown, Hiding, Hidden };

    void startHiding(bool animated);
    void finishHiding();
    void refreshParts();
    // Tells the observer, if any, of the HUD as it shows now.
    void reportShown() const;

    Mode mode_ = Mode::Indeterminate;
    std::string labelText_;
    std::string detailsLabelText_;
    std::weak_ptr<ProgressHUDDelegate> delegate_;
    bool removeFromSuperViewOnHide_ = true;
    std::function<void()> completion_;
    State state_ = State::New;
    // Bumped by show and by each hide, so that a stale fade completion does nothing.
    int generation_ = 0;
    // A hide asked for after a delay, due at hideAt_ on the main loop's clock.
    ScopedTimer hideTimer_;
    double hideAt_ = 0;
    std::shared_ptr<View> box_;
    std::shared_ptr<ActivityIndicator> indicator_;
    std::shared_ptr<Label> label_;
    std::shared_ptr<Label> detailsLabel_;
};

}  // namespace platform
