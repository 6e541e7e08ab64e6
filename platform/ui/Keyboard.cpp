/*
 * A per-environment singleton that tracks first-responder text inputs in the order they became
 * first responder. The inputs are held weakly, and expired entries are skipped or pruned.
 * TextInput, as a friend, calls add and remove and then show or hideIfUnused. visible_ makes sure
 * that only a real change posts a will-show or will-hide, each carrying the end frame and the
 * duration. endFrame reads back the same dictionary that post writes.
 */
#include "platform/ui/Keyboard.h"

#include <string>

#include "platform/foundation/AppEnvironment.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Value.h"
#include "platform/ui/TextInput.h"

namespace platform {

namespace {

// These keys name the fields of the frame dictionary; post and endFrame both use them.
constexpr std::string_view kFrameX = "x";
constexpr std::string_view kFrameY = "y";
constexpr std::string_view kFrameWidth = "width";
constexpr std::string_view kFrameHeight = "height";

}  // namespace

Keyboard& Keyboard::current() {
    return AppEnvironment::current().singleton<Keyboard>();
}

// On a 375 × 667 screen, the frame is (0, 451, 375, 216).
Rect Keyboard::frame() {
    const DeviceInfo& device = AppEnvironment::current().device();
    return Rect(0, device.screenHeight - kHeight, device.screenWidth, kHeight);
}

std::optional<Rect> Keyboard::endFrame(const Value& userInfo) {
    const Value* frame = userInfo.find(kKeyboardFrameEndUserInfoKey);
    // Returns nullopt when the frame entry is missing or when any of its four fields is missing.
    if (frame == nullptr) {
        return std::nullopt;
    }
    const Value* x = frame->find(kFrameX);
    const Value* y = frame->find(kFrameY);
    const Value* width = frame->find(kFrameWidth);
    const Value* height = frame->find(kFrameHeight);
    if (!x || !y || !width || !height) {
        return std::nullopt;
    }
    return Rect(x->doubleValue(), y->doubleValue(), width->doubleValue(), height->doubleValue());
}

// Expired entries are skipped here but are only removed by remove.
std::vector<std::shared_ptr<TextInput>> Keyboard::liveResponders() const {
    std::vector<std::shared_ptr<TextInput>> live;
    for (const auto& weak : responders_) {
        if (auto input = weak.lock()) {
            live.push_back(std::move(input));
        }
    }
    return live;
}

TextInput* Keyboard::firstResponderInWindowOf(const View& view) const {
    const Window* window = view.window();
    // A view outside any window has no first responder.
    if (window == nullptr) {
        return nullptr;
    }
    for (const auto& input : liveResponders()) {
        if (input->window() == window) {
            return input.get();
        }
    }
    return nullptr;
}

TextInput* Keyboard::firstResponder() const {
    const auto live = liveResponders();
    // The front is the live input that was added earliest.
    return live.empty() ? nullptr : live.front().get();
}

bool Keyboard::endEditing(const View& view, bool force) {
    for (const auto& input : liveResponders()) {
        // The first live responder that is the view itself or lies inside it decides the result.
        // When none is found, the result is true.
        if (input.get() == &view || input->isDescendantOf(view)) {
            return force ? input->resign(false, false) : input->resignFirstResponder();
        }
    }
    return true;
}

void Keyboard::add(TextInput& input) {
    // Removing first means an input that is added again moves to the end instead of being listed
    // twice. The input must be owned by a shared_ptr for shared_from_this to work.
    remove(input);
    responders_.push_back(std::static_pointer_cast<TextInput>(input.shared_from_this()));
}

void Keyboard::remove(const TextInput& input) {
    // Removing one input also drops every expired entry.
    std::erase_if(responders_, [&input](const std::weak_ptr<TextInput>& weak) {
        const auto live = weak.lock();
        return !live || live.get() == &input;
    });
}

void Keyboard::show() {
    // A hand-over to a new input while the keyboard is already up posts nothing.
    if (visible_) {
        return;
    }
    visible_ = true;
    post(kKeyboardWillShowNotification);
}

void Keyboard::hideIfUnused() {
    // Does nothing while the keyboard is hidden or while any input is still a first responder.
    if (!visible_ || !liveResponders().empty()) {
        return;
    }
    visible_ = false;
    post(kKeyboardWillHideNotification);
}

// userInfo holds the frame the keyboard has when up, from frame(), and kAnimationDuration.
void Keyboard::post(std::string_view name) const {
    const Rect end = frame();
    Value userInfo = Value::dictionary({
        {std::string(kKeyboardFrameEndUserInfoKey),
         Value::dictionary({{std::string(kFrameX), end.origin.x},
                            {std::string(kFrameY), end.origin.y},
                            {std::string(kFrameWidth), end.size.width},
                            {std::string(kFrameHeight), end.size.height}})},
        {std::string(kKeyboardAnimationDurationUserInfoKey), kAnimationDuration},
    });
    AppEnvironment::current().notificationCenter().post(std::string(name), nullptr, std::move(userInfo));
}

}  // namespace platform
