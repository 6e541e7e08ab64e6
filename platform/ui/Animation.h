#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <variant>

#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"

namespace platform {

class View;

// How an animated value moves from its old to its new value over the duration.
enum class AnimationCurve { EaseInOut, EaseIn, EaseOut, Linear };

// The view properties the animator follows.
enum class AnimatedProperty { Frame, Bounds, Center, Alpha, BackgroundColor, Hidden };

// A property's value: Rect for Frame and Bounds, Point for Center, double for Alpha, an optional
// Color for BackgroundColor, bool for Hidden.
using AnimationValue = std::variant<Rect, Point, double, std::optional<Color>, bool>;

// The last change of one property of one view, once that property has been animated.
struct AnimationRecord {
    // False when a direct (unanimated) set came after the last animation; duration, delay and
    // curve then describe nothing and read 0, 0 and Linear.
    bool animated = false;
    double duration = 0;
    double delay = 0;
    AnimationCurve curve = AnimationCurve::Linear;
    AnimationValue from;
    AnimationValue to;
    // The clock reading when the change was made.
    double time = 0;
};

// View animations, as screens use them. The model values set in the animations block are in place
// as soon as animate returns (a frame reads as its target at once); nothing moves in between, as
// this toolkit draws only model values. The completion runs on the main run loop's clock after
// delay + duration with finished = true, even when the block changed nothing; a duration and delay
// of 0 complete on the next loop turn.
//
// Interruption: when a later animation sets a property that a running animation set on the same
// view, or the property is set directly (outside any animation block, or inside
// performWithoutAnimation) to a different value, the running animation completes at once with
// finished = false, once, even if it animated other properties too. The frame is made of the
// centre and the size of the bounds: setting the centre, or bounds of another size, interrupts a
// frame animation, and a frame change interrupts centre animations and, when the size changes,
// bounds animations. Moving only the bounds origin (scrolling) leaves a frame animation alone. A
// completion interrupted by a direct set runs before the setter returns; one interrupted inside an
// animations block runs once the outermost animate or performWithoutAnimation call has finished
// its block, so completions never run in the middle of someone else's block.
//
// Nesting: an animate call inside another's block is an animation of its own, with its own
// duration, curve and completion; the changes made inside it belong to it, those made after it
// returns belong to the outer animation again. Setting a property twice within one block is one
// animation, from the first old value to the last new one.
//
// Without an app environment there is no clock: animate runs the block and then the completion
// with finished = true at once, and nothing is recorded.
//
// The toolkit keeps no view alive and never touches a view after the block: a completion whose
// view is gone still runs, on time, as it belongs to the caller. Views not owned by a
// std::shared_ptr are not followed (their completions still run on time).
//
// Main thread only. An exception thrown by a block or a completion is logged and not passed on.
class Animation {
public:
    using Block = std::function<void()>;
    using Completion = std::function<void(bool finished)>;

    static void animate(double duration, double delay, AnimationCurve curve, const Block& animations,
                        Completion completion = {});
    // Ease in and out, no delay.
    static void animate(double duration, const Block& animations, Completion completion = {});

    // Runs the block with every change in it made directly, even inside an animations block.
    static void performWithoutAnimation(const Block& block);

    // For tests: the last change of the property of the view, once that property has been
    // animated; nullopt when it never was (or without an environment).
    static std::optional<AnimationRecord> lastAnimation(const View& view, AnimatedProperty property);
    // Whether an animation of the property of the view is waiting for its completion.
    static bool isAnimating(const View& view, AnimatedProperty property);
    // How many animations are waiting for their completion, in the current environment.
    static std::size_t runningCount();
};

}  // namespace platform
