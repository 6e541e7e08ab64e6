#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/View.h"

namespace platform {

// What happened to a control. Several may be combined into a mask for addTarget.
enum ControlEvent : std::uint32_t {
    ControlEventTouchUpInside = 1 << 0,
    ControlEventValueChanged = 1 << 1,
    ControlEventEditingDidBegin = 1 << 2,
    ControlEventEditingChanged = 1 << 3,
    ControlEventEditingDidEnd = 1 << 4,
    ControlEventEditingDidEndOnExit = 1 << 5,
};

// The state a control shows. Normal is no flag; the others combine.
enum ControlState : std::uint32_t {
    ControlStateNormal = 0,
    ControlStateHighlighted = 1 << 0,
    ControlStateDisabled = 1 << 1,
    ControlStateSelected = 1 << 2,
};

enum class ContentHorizontalAlignment { Center, Left, Right };

// A view that the user acts on: enabled, selected and highlighted flags, and target-action.
//
// An action is registered with an owner (usually the screen) so that the owner can take all of
// its actions back with removeTarget(owner). The control keeps its actions alive, so an action
// must not keep its owner alive: capture a std::weak_ptr to the owner and lock it when called.
class Control : public View {
public:
    using Action = std::function<void(Control& sender)>;

    using View::View;

    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);
    bool isSelected() const { return selected_; }
    void setSelected(bool selected);
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted);
    // The flags above as a ControlState mask.
    std::uint32_t state() const;

    ContentHorizontalAlignment contentHorizontalAlignment() const { return contentAlignment_; }
    void setContentHorizontalAlignment(ContentHorizontalAlignment alignment);

    // Calls the action for each of the events in the mask. A null owner is allowed; such an
    // action is only removed with removeAllTargets.
    void addTarget(const void* owner, Action action, std::uint32_t events);
    // Removes the owner's actions (for the events in the mask only, in the second form).
    void removeTarget(const void* owner);
    void removeTarget(const void* owner, std::uint32_t events);
    void removeAllTargets();
    // How many actions are registered for the event.
    std::size_t actionCount(ControlEvent event) const;

    // Calls the actions registered for the event, in the order they were added, whatever the
    // control's state. An action removed by an earlier one is not called; one added is first
    // called for a later event. The control stays alive until the last action returns.
    void sendActions(ControlEvent event);

    // A tap of the finger as the user gives it: sends touch-up-inside when the control is enabled,
    // takes touches and it and its superviews are shown. Returns whether the actions were sent.
    virtual bool tap();

    // The screen driver's tap: tap(), and why it was not taken.
    bool takesTaps() const override { return true; }
    std::optional<TapResult> acceptTap() override;

protected:
    // Called after enabled, selected or highlighted changed.
    virtual void stateDidChange() {}
    // Whether the user could touch the control now.
    bool canBeTouched() const;

private:
    struct Target {
        const void* owner;
        std::uint32_t events;
        Action action;
        bool removed = false;
    };

    void removeWhere(const std::function<bool(Target&)>& match);

    std::vector<std::shared_ptr<Target>> targets_;
    bool enabled_ = true;
    bool selected_ = false;
    bool highlighted_ = false;
    ContentHorizontalAlignment contentAlignment_ = ContentHorizontalAlignment::Center;
};

}  // namespace platform
