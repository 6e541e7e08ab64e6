#pragma once

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/AppEnvironment.h"
#include "platform/foundation/BindWeak.h"
#include "platform/foundation/Log.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/View.h"

namespace platform {

// What an alert and an action sheet share: a list of button titles and the buttons that show
// them, the environment's list of pending panels of their kind (which keeps a shown panel alive
// until it is dismissed, newest last), and pressing and dismissing with the delegate's three
// calls: clickedButtonAtIndex, willDismissWithButtonIndex, didDismissWithButtonIndex.
// Self is the panel's own class; Delegate its delegate (not owned). Main thread only.
template <typename Self, typename Delegate>
class ButtonPanel : public View {
public:
    // How long an animated dismissal fades.
    static constexpr double kFadeDuration = 0.2;

    ~ButtonPanel() override {
        // The buttons' actions point at this panel; a button kept by someone else must not reach it.
        for (const auto& button : buttons_) {
            button->removeAllTargets();
        }
    }

    std::shared_ptr<Delegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<Delegate> delegate) { delegate_ = std::move(delegate); }

    int numberOfButtons() const { return static_cast<int>(buttonTitles_.size()); }
    // The title of the button at the index; nullopt outside the buttons.
    std::optional<std::string> buttonTitleAtIndex(int index) const {
        if (index < 0 || index >= numberOfButtons()) {
            return std::nullopt;
        }
        return buttonTitles_[static_cast<std::size_t>(index)];
    }
    const std::vector<std::string>& buttonTitles() const { return buttonTitles_; }
    // -1 when there is no cancel button.
    int cancelButtonIndex() const { return cancelButtonIndex_; }
    // The button view that draws the button at the index, or nullptr.
    std::shared_ptr<Button> buttonAtIndex(int index) const {
        if (index < 0 || index >= static_cast<int>(buttons_.size())) {
            return nullptr;
        }
        return buttons_[static_cast<std::size_t>(index)];
    }

    bool isVisible() const {
        const Pending* list = pendingList();
        return list != nullptr && std::any_of(list->panels.begin(), list->panels.end(),
                                              [this](const auto& panel) { return panel.get() == this; });
    }

    // Takes the panel away: willDismiss, off the pending list, then (at once, or after the fade)
    // off the screen and didDismiss. Nothing when the panel is not pending.
    void dismiss(int buttonIndex, bool animated) {
        Pending* list = pendingList();
        if (list == nullptr || !isVisible()) {
            return;
        }
        auto self = sharedSelf(static_cast<Self*>(this));
        // Off the list first, so that a delegate dismissing again from willDismiss changes nothing.
        std::erase(list->panels, self);
        if (auto delegate = this->delegate()) {
            delegate->willDismissWithButtonIndex(*self, buttonIndex);
        }
        if (!animated) {
            finishDismissal(buttonIndex);
            return;
        }
        setUserInteractionEnabled(false);
        const int shows = shows_;
        Animation::animate(
            kFadeDuration, [this] { setAlpha(0); },
            // Holds the panel until the fade ends, so the delegate hears of the dismissal.
            [self, buttonIndex, shows](bool) {
                // Shown again during the fade: it stays.
                if (self->shows_ == shows) {
                    self->finishDismissal(buttonIndex);
                }
            });
    }

    // Test and console driver: a tap of the button at the index, or of the first button with the
    // title. False (and nothing happens) when the panel is not pending or has no such button.
    bool pressButton(int index) {
        if (!isVisible() || !buttonTitleAtIndex(index)) {
            Log::warning(className() + ": no button " + std::to_string(index) + " to press");
            return false;
        }
        auto self = sharedSelf(static_cast<Self*>(this));
        if (auto delegate = this->delegate()) {
            delegate->clickedButtonAtIndex(*self, index);
        }
        dismiss(index, false);
        return true;
    }
    bool pressButton(const std::string& title) {
        const auto found = std::find(buttonTitles_.begin(), buttonTitles_.end(), title);
        if (found == buttonTitles_.end()) {
            Log::warning(className() + ": no button \"" + title + "\" to press");
            return false;
        }
        return pressButton(static_cast<int>(found - buttonTitles_.begin()));
    }

    // The pending panels of this kind in the current environment, oldest first.
    static std::vector<std::shared_ptr<Self>> pending() {
        const Pending* list = pendingList();
        return list == nullptr ? std::vector<std::shared_ptr<Self>>{} : list->panels;
    }
    // The newest pending panel of this kind, or nullptr.
    static std::shared_ptr<Self> top() {
        const Pending* list = pendingList();
        return list == nullptr || list->panels.empty() ? nullptr : list->panels.back();
    }

protected:
    // "!! title: message  [button]  [button]", the panel as the console shows it.
    static std::string panelText(const std::string& title, const std::string& message,
                                 const std::vector<std::string>& buttons) {
        std::string text = "!! " + title;
        if (!message.empty()) {
            text += (title.empty() ? "" : ": ") + message;
        }
        for (const auto& button : buttons) {
            text += "  [" + button + "]";
        }
        return text;
    }

    explicit ButtonPanel(std::weak_ptr<Delegate> delegate) : delegate_(std::move(delegate)) {}

    // Puts the panel on the pending list and over the host (covering its bounds); false when it
    // cannot be shown. A pending panel shown again stays where it is.
    bool join(View* host) {
        Pending* list = pendingList();
        if (list == nullptr) {
            Log::warning(className() + ": shown without an app environment; ignored");
            return false;
        }
        if (isVisible()) {
            return false;
        }
        auto self = weakSelf(static_cast<Self*>(this)).lock();
        if (self == nullptr) {
            Log::warning(className() + ": shown without being shared (View::make); ignored");
            return false;
        }
        // Takes it back from a fade that is still running.
        ++shows_;
        setAlpha(1);
        setUserInteractionEnabled(true);
        list->panels.push_back(self);
        if (host == nullptr) {
            Log::warning(className() + ": nowhere to show; it waits off screen");
            return true;
        }
        setFrame(host->bounds());
        host->addSubview(self);
        layoutIfNeeded();
        return true;
    }

    // Makes a button for every title in the container, styled by styleButton.
    void rebuildButtons(View& container) {
        for (const auto& button : buttons_) {
            button->removeAllTargets();
            button->removeFromSuperview();
        }
        buttons_.clear();
        for (std::size_t i = 0; i < buttonTitles_.size(); ++i) {
            auto button = View::make<Button>();
            const int index = static_cast<int>(i);
            button->setTitle(buttonTitles_[i]);
            styleButton(*button, index);
            // Removed in the destructor, so the action never outlives this panel.
            button->addTarget(
                this, [this, index](Control&) { pressButton(index); }, ControlEventTouchUpInside);
            container.addSubview(button);
            buttons_.push_back(std::move(button));
        }
        setNeedsLayout();
    }
    virtual void styleButton(Button& button, int index) = 0;

    std::vector<std::string> buttonTitles_;
    int cancelButtonIndex_ = -1;
    std::vector<std::shared_ptr<Button>> buttons_;

private:
    struct Pending {
        std::vector<std::shared_ptr<Self>> panels;
    };

    static Pending* pendingList() {
        if (!AppEnvironment::exists()) {
            return nullptr;
        }
        return &AppEnvironment::current().singleton<Pending>();
    }

    void finishDismissal(int buttonIndex) {
        auto self = sharedSelf(static_cast<Self*>(this));
        removeFromSuperview();
        if (auto delegate = this->delegate()) {
            delegate->didDismissWithButtonIndex(*self, buttonIndex);
        }
    }

    std::weak_ptr<Delegate> delegate_;
    // Counts show calls, so that a fade begun before the last show does not take the view away.
    int shows_ = 0;
};

}  // namespace platform
