/*
 * Runs view animations through the current Animator when one exists, and otherwise runs the change
 * block and then the completion at once. Exceptions thrown by the blocks are logged and swallowed.
 * The queries (lastAnimation, isAnimating, runningCount) look up the animator with existing() and
 * return empty, false or zero when there is none.
 */
#include "platform/ui/Animation.h"

#include <exception>
#include <string>

#include "platform/foundation/Log.h"
#include "platform/ui/Animator.h"

namespace platform {

namespace {

// Without an environment there is no clock: everything happens now.
void runGuarded(const std::function<void()>& work) {
    // The catch stops an exception in the animations block from escaping, so the completion still
    // runs after it.
    try {
        if (work) {
            work();
        }
    } catch (const std::exception& error) {
        Log::error(std::string("animation threw: ") + error.what());
    } catch (...) {
        Log::error("animation threw");
    }
}

void runNow(const Animation::Block& animations, const Animation::Completion& completion) {
    runGuarded(animations);
    if (completion) {
        // Running now always reports completion as finished (true).
        runGuarded([&] { completion(true); });
    }
}

}  // namespace

void Animation::animate(double duration, double delay, AnimationCurve curve, const Block& animations,
                        Completion completion) {
    if (Animator* animator = Animator::current()) {
        // The completion is moved on, so the animator owns it from here on.
        animator->animate(duration, delay, curve, animations, std::move(completion));
    } else {
        runNow(animations, completion);
    }
}

void Animation::animate(double duration, const Block& animations, Completion completion) {
    // The short form uses no delay and an ease-in-out curve.
    animate(duration, 0, AnimationCurve::EaseInOut, animations, std::move(completion));
}

void Animation::performWithoutAnimation(const Block& block) {
    if (Animator* animator = Animator::current()) {
        animator->performWithoutAnimation(block);
    } else {
        // The block is run at once with an empty completion, so nothing further is called.
        runNow(block, {});
    }
}

std::optional<AnimationRecord> Animation::lastAnimation(const View& view, AnimatedProperty property) {
    Animator* animator = Animator::existing();
    // With no animator, nothing has been animated, so the result is empty.
    return animator ? animator->lastAnimation(view, property) : std::nullopt;
}

bool Animation::isAnimating(const View& view, AnimatedProperty property) {
    Animator* animator = Animator::existing();
    return animator && animator->isAnimating(view, property);
}

std::size_t Animation::runningCount() {
    Animator* animator = Animator::existing();
    // No animator means zero running animations.
    return animator ? animator->runningCount() : 0;
}

}  // namespace platform
