#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/Geometry.h"
#include "platform/ui/GestureRecognizerDelegate.h"

namespace platform {

class View;

enum class GestureState { Possible, Began, Changed, Ended, Cancelled, Failed };

// Recognises a gesture from the touches on the view it is attached to and calls its targets.
// Continuous gestures (pan) go Possible -> Began -> Changed... -> Ended (or Cancelled); discrete
// ones (tap) go Possible -> Ended. Failed ends a gesture without calling the targets. A finished
// gesture keeps its last state, so a test can read it, until the next gesture starts from
// Possible.
//
// This headless toolkit has no touch screen: touches come from the test drivers in
// GestureDriver. Recognisers are shared (std::shared_ptr); a view holds the recognisers added to
// it and each recogniser keeps a plain pointer to its view, which the view clears when it lets go.
// Main thread only.
class GestureRecognizer : public std::enable_shared_from_this<GestureRecognizer> {
public:
    using Action = std::function<void(GestureRecognizer&)>;

    GestureRecognizer() = default;
    virtual ~GestureRecognizer() = default;
    GestureRecognizer(const GestureRecognizer&) = delete;
    GestureRecognizer& operator=(const GestureRecognizer&) = delete;

    // The view the recogniser is attached to, or nullptr.
    View* view() const { return view_; }

    // A target runs on Began, Changed, Ended and Cancelled. One with an owner runs only while the
    // owner lives; removeTarget(owner) drops every target of that owner. Targets added or removed
    // while the targets are being called take effect from the next call.
    void addTarget(Action action);
    void addTarget(std::weak_ptr<const void> owner, Action action);
    void removeTarget(const void* owner);

    GestureState state() const { return state_; }

    // A disabled recogniser takes no touches; disabling it in the middle of a gesture cancels it.
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);

    std::shared_ptr<GestureRecognizerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<GestureRecognizerDelegate> delegate) { delegate_ = std::move(delegate); }

    // Whether a recognised gesture keeps the touches from the view itself (default true).
    bool cancelsTouchesInView() const { return cancelsTouchesInView_; }
    void setCancelsTouchesInView(bool cancels) { cancelsTouchesInView_ = cancels; }

    // Where the touch is, in the given view's coordinates (nullptr: the window's).
    Point locationInView(const View* view) const;

    // Whether this recogniser and the other may recognise the same touches: either delegate says so.
    bool canRecognizeSimultaneouslyWith(GestureRecognizer& other);

    // Used by View when the recogniser is added to or removed from it.
    void attachToView(View* view);

protected:
    // Subclasses and drivers move the state through these.
    // Leaves a finished gesture and starts over at Possible.
    void reset();
    // Asks the delegate; on refusal the gesture fails. Returns whether it may begin.
    bool shouldBegin();
    // Sets the state and calls the targets for the states that have them.
    void setState(GestureState state);
    void setLocationInWindow(Point location) { location_ = location; }

private:
    struct Target {
        bool hasOwner = false;
        std::weak_ptr<const void> owner;
        Action action;
        bool removed = false;
    };
    void sendActions();

    View* view_ = nullptr;
    GestureState state_ = GestureState::Possible;
    bool enabled_ = true;
    bool cancelsTouchesInView_ = true;
    std::weak_ptr<GestureRecognizerDelegate> delegate_;
    std::vector<std::shared_ptr<Target>> targets_;
    Point location_;
};

}  // namespace platform
