/*
 * Keeps a control's flags and its target-action list. Targets are held through shared pointers so
 * that sendActions can walk a copied list while actions add or remove targets. Removal sets an
 * entry's removed flag before erasing it, and the copy skips flagged entries.
 */
#include "platform/ui/Control.h"

#include <algorithm>
#include <utility>

namespace platform {

void Control::setEnabled(bool enabled) {
    // Setting a flag to its current value does nothing, so stateDidChange runs only on a real
    // change.
    if (enabled_ == enabled) {
        return;
    }
    enabled_ = enabled;
    stateDidChange();
}

void Control::setSelected(bool selected) {
    if (selected_ == selected) {
        return;
    }
    selected_ = selected;
    stateDidChange();
}

void Control::setHighlighted(bool highlighted) {
    if (highlighted_ == highlighted) {
        return;
    }
    highlighted_ = highlighted;
    stateDidChange();
}

std::uint32_t Control::state() const {
    // A disabled, selected control gives Disabled|Selected = 6; an enabled plain one gives 0.
    std::uint32_t state = ControlStateNormal;
    if (highlighted_) {
        state |= ControlStateHighlighted;
    }
    if (!enabled_) {
        state |= ControlStateDisabled;
    }
    if (selected_) {
        state |= ControlStateSelected;
    }
    return state;
}

void Control::setContentHorizontalAlignment(ContentHorizontalAlignment alignment) {
    contentAlignment_ = alignment;
    setNeedsLayout();
}

void Control::addTarget(const void* owner, Action action, std::uint32_t events) {
    // An empty action or a zero mask could never be called, so neither is stored.
    if (!action || events == 0) {
        return;
    }
    targets_.push_back(std::make_shared<Target>(Target{owner, events, std::move(action)}));
}

void Control::removeTarget(const void* owner) {
    // A null owner is ignored here, so actions added with a null owner survive both removeTarget
    // forms.
    if (owner == nullptr) {
        return;
    }
    removeWhere([owner](Target& target) { return target.owner == owner; });
}

void Control::removeTarget(const void* owner, std::uint32_t events) {
    if (owner == nullptr) {
        return;
    }
    // An action left with no event goes; the others keep their remaining events.
    for (const auto& target : targets_) {
        if (target->owner == owner) {
            target->events &= ~events;
        }
    }
    removeWhere([](Target& target) { return target.events == 0; });
}

void Control::removeAllTargets() {
    removeWhere([](Target&) { return true; });
}

void Control::removeWhere(const std::function<bool(Target&)>& match) {
    // stable_partition moves the matches to the end and keeps the rest in their order, which is
    // the order sendActions calls them in.
    auto kept = std::stable_partition(targets_.begin(), targets_.end(),
                                      [&](const std::shared_ptr<Target>& target) { return !match(*target); });
    for (auto it = kept; it != targets_.end(); ++it) {
        (*it)->removed = true;  // a dispatch under way skips it
    }
    targets_.erase(kept, targets_.end());
}

std::size_t Control::actionCount(ControlEvent event) const {
    return static_cast<std::size_t>(std::count_if(
        targets_.begin(), targets_.end(), [event](const auto& target) { return target->events & event; }));
}

void Control::sendActions(ControlEvent event) {
    // An action may drop the last reference to this control (a screen closing itself).
    const std::shared_ptr<View> keepAlive = weak_from_this().lock();
    // The copy keeps iteration valid when an action changes targets_; an action added now is not
    // in it.
    const std::vector<std::shared_ptr<Target>> snapshot = targets_;
    for (const auto& target : snapshot) {
        if (!target->removed && (target->events & event) != 0) {
            target->action(*this);
        }
    }
}

bool Control::canBeTouched() const {
    if (!enabled_) {
        return false;
    }
    // Walks from this control up through every superview; one hidden or non-interacting ancestor
    // is enough to refuse.
    for (const View* view = this; view != nullptr; view = view->superview()) {
        if (view->isHidden() || !view->isUserInteractionEnabled()) {
            return false;
        }
    }
    return true;
}

bool Control::tap() {
    if (!canBeTouched()) {
        return false;
    }
    sendActions(ControlEventTouchUpInside);
    return true;
}

std::optional<TapResult> Control::acceptTap() {
    if (tap()) {
        return TapResult{true, {}};
    }
    return TapResult{false, className() + (isEnabled() ? " does not take touches" : " is disabled")};
}

}  // namespace platform
