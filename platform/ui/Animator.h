#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "platform/foundation/Timer.h"
#include "platform/ui/Animation.h"

namespace platform {

class RunLoop;

// The app environment's animation bookkeeping behind Animation: the animations waiting for their
// completion, which of them owns which property of which view, and the last change of every
// animated property. One per environment (AppEnvironment::singleton); main thread only.
class Animator : public std::enable_shared_from_this<Animator> {
public:
    explicit Animator(RunLoop& loop);
    ~Animator();
    Animator(const Animator&) = delete;
    Animator& operator=(const Animator&) = delete;

    // The current environment's animator, made on first use; nullptr without an environment.
    static Animator* current();
    // The animator if one has been made in this environment, without making one.
    static Animator* existing();

    // Called by View's setters after a property changed.
    static void propertyDidChange(View& view, AnimatedProperty property, const AnimationValue& from,
                                  const AnimationValue& to);

    void animate(double duration, double delay, AnimationCurve curve, const Animation::Block& animations,
                 Animation::Completion completion);
    void performWithoutAnimation(const Animation::Block& block);
    std::optional<AnimationRecord> lastAnimation(const View& view, AnimatedProperty property) const;
    bool isAnimating(const View& view, AnimatedProperty property) const;
    // The animations waiting for their completion.
    std::size_t runningCount() const { return pending_.size(); }

private:
    struct Transaction;
    struct Key {
        std::weak_ptr<View> view;
        AnimatedProperty property;
    };
    struct KeyLess {
        bool operator()(const Key& a, const Key& b) const;
    };
    struct Record {
        AnimationRecord record;
        std::uint64_t transactionId = 0;  // 0 for a direct set
    };

    void change(View& view, AnimatedProperty property, const AnimationValue& from, const AnimationValue& to);
    void interruptOwners(const Key& key, const std::vector<AnimatedProperty>& properties,
                         const Transaction* keep);
    void finish(const std::shared_ptr<Transaction>& transaction, bool finished);
    void runBlock(const Animation::Block& block, std::shared_ptr<Transaction> context);
    void flushInterrupted();
    void prune();

    RunLoop& loop_;
    std::uint64_t nextId_ = 1;
    // The innermost entry is the block running now; a null entry is performWithoutAnimation.
    std::vector<std::shared_ptr<Transaction>> contexts_;
    std::vector<std::shared_ptr<Transaction>> interrupted_;
    std::map<Key, std::shared_ptr<Transaction>, KeyLess> owners_;
    std::map<Key, Record, KeyLess> records_;
    std::vector<std::shared_ptr<Transaction>> pending_;
};

}  // namespace platform
