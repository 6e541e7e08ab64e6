/*
 * Keeps the books for view animations: animate opens a Transaction and runs its block while the
 * transaction sits on the context stack, and each property change a View reports goes through
 * change, which ends overlapping owners, claims the property for the innermost transaction and
 * updates its record. A transaction ends through finish, either from its run-loop timer (finished)
 * or from an interruption (not finished). Interrupted completions wait in a queue that only the
 * outermost block, or a direct set outside any block, drains. prune drops entries for views that
 * have gone.
 */
#include "platform/ui/Animator.h"

#include <algorithm>
#include <exception>
#include <string>
#include <utility>

#include "platform/foundation/AppEnvironment.h"
#include "platform/foundation/BindWeak.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/ScopedTimer.h"
#include "platform/ui/View.h"

namespace platform {

namespace {

// Set by the constructor, so existing can answer without making an animator.
Animator* currentAnimator = nullptr;

// The properties whose animations a change of this one ends. The frame is made of the centre and
// the size of the bounds, so it overlaps both; the origin of the bounds (a scroll offset) is no
// part of the frame.
std::vector<AnimatedProperty> overlapping(AnimatedProperty property, const AnimationValue& from,
                                          const AnimationValue& to) {
    // Only called for Frame and Bounds, whose values are Rects; comparing sizes tells a resize
    // from a pure move or scroll.
    auto sizeChanged = [&] { return std::get<Rect>(from).size != std::get<Rect>(to).size; };
    switch (property) {
        case AnimatedProperty::Frame:
            if (sizeChanged()) {
                return {AnimatedProperty::Frame, AnimatedProperty::Center, AnimatedProperty::Bounds};
            }
            return {AnimatedProperty::Frame, AnimatedProperty::Center};
        case AnimatedProperty::Bounds:
            if (sizeChanged()) {
                return {AnimatedProperty::Bounds, AnimatedProperty::Frame};
            }
            return {AnimatedProperty::Bounds};
        case AnimatedProperty::Center:
            return {AnimatedProperty::Center, AnimatedProperty::Frame};
        default:
            return {property};
    }
}

void runGuarded(const std::function<void()>& work, const char* what) {
    try {
        work();
    } catch (const std::exception& error) {
        Log::error(std::string("animation ") + what + " threw: " + error.what());
    } catch (...) {
        Log::error(std::string("animation ") + what + " threw");
    }
}

// The completion is moved out and cleared before it is called, so a transaction's completion can
// run at most once, even if finish is reached again from inside it.
void runCompletion(Animation::Completion& completion, bool finished) {
    Animation::Completion call = std::move(completion);
    completion = nullptr;
    if (call) {
        runGuarded([&] { call(finished); }, "completion");
    }
}

}  // namespace

// An id of 0 is never given out (nextId_ starts at 1), so a record's transactionId of 0 marks a
// direct set. keys lists every property this transaction claimed, so finish can release them; done
// is set once the transaction has ended.
struct Animator::Transaction {
    std::uint64_t id = 0;
    double duration = 0;
    double delay = 0;
    AnimationCurve curve = AnimationCurve::EaseInOut;
    Animation::Completion completion;
    ScopedTimer timer;
    std::vector<Key> keys;
    bool done = false;
};

bool Animator::KeyLess::operator()(const Key& a, const Key& b) const {
    // owner_before orders weak pointers by their control block, which stays valid after the view
    // dies, so the map order holds for expired keys until prune removes them.
    if (a.view.owner_before(b.view)) {
        return true;
    }
    if (b.view.owner_before(a.view)) {
        return false;
    }
    return a.property < b.property;
}

Animator::Animator(RunLoop& loop) : loop_(loop) {
    currentAnimator = this;
}

Animator::~Animator() {
    if (currentAnimator == this) {
        currentAnimator = nullptr;
    }
}

Animator* Animator::current() {
    if (!AppEnvironment::exists()) {
        return nullptr;
    }
    AppEnvironment& env = AppEnvironment::current();
    return &env.singleton<Animator>([&] { return std::make_shared<Animator>(env.mainLoop()); });
}

Animator* Animator::existing() {
    return AppEnvironment::exists() ? currentAnimator : nullptr;
}

void Animator::propertyDidChange(View& view, AnimatedProperty property, const AnimationValue& from,
                                 const AnimationValue& to) {
    if (Animator* animator = existing()) {
        animator->change(view, property, from, to);
    }
}

void Animator::animate(double duration, double delay, AnimationCurve curve,
                       const Animation::Block& animations, Animation::Completion completion) {
    // Clears entries for dead views on each new animation, so the maps do not grow with views that
    // are gone.
    prune();
    auto transaction = std::make_shared<Transaction>();
    transaction->id = nextId_++;
    // Negative durations and delays count as 0, so the timer fires no earlier than the next loop
    // turn.
    transaction->duration = std::max(0.0, duration);
    transaction->delay = std::max(0.0, delay);
    transaction->curve = curve;
    transaction->completion = std::move(completion);
    // Counted as running before its block runs; a nested animation that interrupts it removes it
    // again through finish.
    pending_.push_back(transaction);
    runBlock(animations, transaction);
    if (transaction->done) {
        flushInterrupted();  // a nested animation took over one of its properties
        return;
    }
    // The timer belongs to the transaction, which the animator owns: dropping either ends it.
    std::weak_ptr<Transaction> weakTransaction = transaction;
    // Fires after delay plus duration, for example 0.5 + 0.3 = 0.8 seconds. If an interruption has
    // already ended the transaction, the lock fails or finish returns at once, so the completion
    // never runs twice.
    transaction->timer = loop_.after(transaction->delay + transaction->duration,
                                     bindWeak(this, [weakTransaction](Animator& self) {
                                         if (auto finishing = weakTransaction.lock()) {
                                             self.finish(finishing, true);
                                         }
                                     }));
    flushInterrupted();
}

void Animator::performWithoutAnimation(const Animation::Block& block) {
    runBlock(block, nullptr);
    flushInterrupted();
}

void Animator::runBlock(const Animation::Block& block, std::shared_ptr<Transaction> context) {
    contexts_.push_back(std::move(context));
    if (block) {
        runGuarded(block, "block");
    }
    contexts_.pop_back();
}

void Animator::flushInterrupted() {
    // A non-empty stack means some block is still running, including a performWithoutAnimation
    // (null entry), so completions wait for the outermost call.
    if (!contexts_.empty()) {
        return;  // the outermost block flushes
    }
    // A completion may interrupt more animations; those join the list and run in turn.
    while (!interrupted_.empty()) {
        // The queue is drained front first, so completions run in the order their animations were
        // interrupted.
        std::shared_ptr<Transaction> transaction = interrupted_.front();
        interrupted_.erase(interrupted_.begin());
        runCompletion(transaction->completion, false);
    }
}

void Animator::change(View& view, AnimatedProperty property, const AnimationValue& from,
                      const AnimationValue& to) {
    // A view not held by a shared_ptr has no live weak pointer, so nothing is recorded and nothing
    // is interrupted for it.
    std::weak_ptr<View> weak = view.weak_from_this();
    if (weak.expired()) {
        return;  // only shared views are followed
    }
    const Key key{weak, property};
    const std::shared_ptr<Transaction> context = contexts_.empty() ? nullptr : contexts_.back();
    if (!context) {
        if (from == to) {
            return;  // setting the same value again ends nothing
        }
        interruptOwners(key, overlapping(property, from, to), nullptr);
        // A record is only overwritten, never created, by a direct set, so a property that was
        // never animated keeps answering nullopt.
        if (auto it = records_.find(key); it != records_.end()) {
            it->second = Record{
                AnimationRecord{false, 0, 0, AnimationCurve::Linear, from, to, loop_.clock().now()}, 0};
        }
        // The stack is empty here only for a set outside every block, so the completion runs
        // before the setter returns.
        flushInterrupted();
        return;
    }
    // The current transaction is kept, so setting its own property again does not end it.
    interruptOwners(key, overlapping(property, from, to), context.get());
    // A transaction already ended by a nested animation claims nothing new, as no timer or finish
    // would release it.
    if (!context->done && !owners_.contains(key)) {
        owners_.emplace(key, context);
        context->keys.push_back(key);
    }
    auto it = records_.find(key);
    // Same transaction: the first from value stays, so two sets in one block read as one animation
    // from the first old value to the last new one.
    if (it != records_.end() && it->second.transactionId == context->id) {
        it->second.record.to = to;  // set again in the same block
        return;
    }
    records_.insert_or_assign(key, Record{AnimationRecord{true, context->duration, context->delay,
                                                          context->curve, from, to, loop_.clock().now()},
                                          context->id});
}

void Animator::interruptOwners(const Key& key, const std::vector<AnimatedProperty>& properties,
                               const Transaction* keep) {
    for (AnimatedProperty property : properties) {
        auto it = owners_.find(Key{key.view, property});
        if (it == owners_.end() || it->second.get() == keep) {
            continue;
        }
        std::shared_ptr<Transaction> transaction = it->second;
        // Moved into a local first, because finish erases this owners_ entry and would otherwise
        // free the transaction while it is still in use.
        finish(transaction, false);
    }
}

void Animator::finish(const std::shared_ptr<Transaction>& transaction, bool finished) {
    if (transaction->done) {
        return;
    }
    transaction->done = true;
    transaction->timer.cancel();
    for (const Key& key : transaction->keys) {
        // Only erased while this transaction still owns the key, so a later owner that took it
        // over keeps its claim.
        if (auto it = owners_.find(key); it != owners_.end() && it->second == transaction) {
            owners_.erase(it);
        }
    }
    std::erase(pending_, transaction);
    if (finished) {
        runCompletion(transaction->completion, true);
    } else {
        // Not run here: the caller may be inside a block, so flushInterrupted runs the completion
        // later.
        interrupted_.push_back(transaction);
    }
}

void Animator::prune() {
    std::erase_if(records_, [](const auto& entry) { return entry.first.view.expired(); });
    std::erase_if(owners_, [](const auto& entry) { return entry.first.view.expired(); });
}

std::optional<AnimationRecord> Animator::lastAnimation(const View& view, AnimatedProperty property) const {
    std::weak_ptr<const View> weak = view.weak_from_this();
    if (weak.expired()) {
        return std::nullopt;
    }
    // The const cast only builds a lookup key; the map compares control blocks, not the view
    // itself.
    auto it = records_.find(Key{std::const_pointer_cast<View>(weak.lock()), property});
    if (it == records_.end()) {
        return std::nullopt;
    }
    return it->second.record;
}

bool Animator::isAnimating(const View& view, AnimatedProperty property) const {
    std::weak_ptr<const View> weak = view.weak_from_this();
    if (weak.expired()) {
        return false;
    }
    return owners_.contains(Key{std::const_pointer_cast<View>(weak.lock()), property});
}

}  // namespace platform
