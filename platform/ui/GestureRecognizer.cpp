/*
 * Implements the shared recogniser machinery: targets, enabling, delegate questions and the state
 * changes that call targets. Subclasses and drivers move the state through shouldBegin, setState
 * and reset; setState calls sendActions for every state except Possible and Failed. sendActions
 * walks a copy of the target list, so targets added during a pass wait for the next one, while
 * removeTarget marks each dropped target so a pass already running skips it. Views call
 * attachToView, which ends a running gesture as Cancelled without calling targets.
 */
#include "platform/ui/GestureRecognizer.h"

#include <algorithm>
#include <exception>
#include <string>
#include <utility>

#include "platform/foundation/Log.h"
#include "platform/ui/View.h"

namespace platform {

// An empty action is ignored. A target added without an owner cannot be matched by removeTarget,
// so it stays for the recogniser's life.
void GestureRecognizer::addTarget(Action action) {
    if (action) {
        targets_.push_back(std::make_shared<Target>(Target{false, {}, std::move(action), false}));
    }
}

void GestureRecognizer::addTarget(std::weak_ptr<const void> owner, Action action) {
    if (action) {
        targets_.push_back(
            std::make_shared<Target>(Target{true, std::move(owner), std::move(action), false}));
    }
}

// Matches on the address of the live owner. An expired owner locks to nullptr, so
// removeTarget(nullptr) drops the targets whose owners are gone.
void GestureRecognizer::removeTarget(const void* owner) {
    std::erase_if(targets_, [owner](const std::shared_ptr<Target>& target) {
        const bool match = target->hasOwner && target->owner.lock().get() == owner;
        // The flag matters because sendActions holds its own shared copies of the targets; without
        // it, a target removed by an earlier target in the same pass would still run.
        if (match) {
            target->removed = true;
        }
        return match;
    });
}

void GestureRecognizer::setEnabled(bool enabled) {
    enabled_ = enabled;
    // Only a gesture in progress is cancelled, through setState, so the targets see Cancelled.
    // Possible and finished states are left as they are.
    if (!enabled && (state_ == GestureState::Began || state_ == GestureState::Changed)) {
        setState(GestureState::Cancelled);
    }
}

Point GestureRecognizer::locationInView(const View* view) const {
    return view ? view->convertPointFromView(location_, nullptr) : location_;
}

// This recogniser's delegate is asked first, then the other's with the arguments swapped. A
// nullopt answer counts as no, so with no delegates the result is false.
bool GestureRecognizer::canRecognizeSimultaneouslyWith(GestureRecognizer& other) {
    if (auto mine = delegate();
        mine && mine->shouldRecognizeSimultaneouslyWithGestureRecognizer(*this, other).value_or(false)) {
        return true;
    }
    auto theirs = other.delegate();
    return theirs && theirs->shouldRecognizeSimultaneouslyWithGestureRecognizer(other, *this).value_or(false);
}

void GestureRecognizer::attachToView(View* view) {
    // State is assigned directly rather than through setState, so detaching mid-gesture calls no
    // targets. Re-attaching to the same view leaves the state alone.
    if (view_ != view && (state_ == GestureState::Began || state_ == GestureState::Changed)) {
        state_ = GestureState::Cancelled;  // taken off mid-gesture: ends quietly
    }
    view_ = view;
}

void GestureRecognizer::reset() {
    state_ = GestureState::Possible;
}

// A delegate that is gone or answers nullopt lets the gesture begin. A refusal sets Failed
// directly, which calls no targets.
bool GestureRecognizer::shouldBegin() {
    if (auto delegate = delegate_.lock();
        delegate && !delegate->gestureRecognizerShouldBegin(*this).value_or(true)) {
        state_ = GestureState::Failed;
        return false;
    }
    return true;
}

void GestureRecognizer::setState(GestureState state) {
    state_ = state;
    // A tap goes Possible -> Ended and calls its targets once; Possible and Failed never call
    // them.
    if (state != GestureState::Possible && state != GestureState::Failed) {
        sendActions();
    }
}

void GestureRecognizer::sendActions() {
    // The recogniser stays alive while its targets run, even if one of them drops it.
    std::shared_ptr<GestureRecognizer> keep = weak_from_this().lock();
    // The copy keeps iteration valid if a target adds or removes targets. The Target objects are
    // shared, so a removal during the pass is still seen through the removed flag.
    const std::vector<std::shared_ptr<Target>> targets = targets_;
    for (const auto& target : targets) {
        if (target->removed) {
            continue;
        }
        // Holding the owner locked for the call keeps it alive while its action runs.
        std::shared_ptr<const void> owner = target->owner.lock();
        if (target->hasOwner && !owner) {
            continue;
        }
        // A throwing target is logged and the remaining targets still run.
        try {
            target->action(*this);
        } catch (const std::exception& error) {
            Log::error(std::string("gesture target threw: ") + error.what());
        } catch (...) {
            Log::error("gesture target threw");
        }
    }
}

}  // namespace platform
