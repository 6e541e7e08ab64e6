/*
 * Sets the window's root view controller, makes the window key and visible, and finds the top
 * presented controller. Appearance transitions are sent only while visible_ is set. keyboard()
 * places a single reused keyboard view from the keyboard's on-screen frame each time it is called,
 * and hitTest tries that view before the window's own views.
 */
#include "platform/ui/Window.h"

#include <utility>

#include "platform/foundation/AppEnvironment.h"
#include "platform/foundation/BindWeak.h"
#include "platform/ui/Application.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/KeyboardView.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/ViewController.h"

namespace platform {

Window::~Window() = default;

void Window::setRootViewController(std::shared_ptr<ViewController> controller) {
    // Setting the same controller again does nothing. Otherwise, the leaving controller begins
    // disappearing and the new one begins appearing before the old views are removed, and then
    // both end; nothing is sent while the window is not visible.
    if (controller == rootViewController_) {
        return;
    }
    // The leaving controller is found before the swap, because after it topMostViewController
    // walks the new root.
    auto leaving = topMostViewController();
    auto oldRoot = std::exchange(rootViewController_, controller);
    if (visible_ && leaving) {
        leaving->beginAppearanceTransition(false, false);
    }
    if (controller) {
        const auto& view = controller->view();
        if (visible_) {
            controller->beginAppearanceTransition(true, false);
        }
        view->setFrame(ViewController::applicationFrame());
        addSubview(view);
    }
    // Everything the old root showed leaves the window: its view and those it presented.
    for (auto shown = oldRoot; shown; shown = shown->presentedViewController()) {
        // Only views still in this window are removed. Views that were never loaded are not forced
        // to load.
        if (shown->isViewLoaded() && shown->view()->superview() == this) {
            shown->view()->removeFromSuperview();
        }
    }
    if (visible_ && leaving) {
        leaving->endAppearanceTransition();
    }
    if (visible_ && controller) {
        controller->endAppearanceTransition();
    }
}

void Window::makeKeyAndVisible() {
    // The window is unhidden, and made key when an app environment exists, on every call. The
    // appearance transitions run only on the call that first makes it visible.
    setHidden(false);
    if (AppEnvironment::exists()) {
        // When the window cannot be locked through weakSelf, it is not made key.
        auto self = weakSelf(this).lock();
        if (self) {
            Application::shared().makeKeyWindow(self);
        }
    }
    if (visible_) {
        return;
    }
    visible_ = true;
    if (auto shown = topMostViewController()) {
        shown->beginAppearanceTransition(true, false);
        shown->endAppearanceTransition();
    }
}

bool Window::isKeyWindow() const {
    return AppEnvironment::exists() && Application::shared().keyWindow().get() == this;
}

std::shared_ptr<ViewController> Window::topMostViewController() const {
    // Follows presented controllers from the root to the last one, and returns null when there is
    // no root.
    auto shown = rootViewController_;
    while (shown) {
        auto presented = shown->presentedViewController();
        if (!presented) {
            break;
        }
        shown = presented;
    }
    return shown;
}

std::shared_ptr<KeyboardView> Window::keyboard() const {
    if (!AppEnvironment::exists()) {
        return nullptr;
    }
    // A keyboard view is returned only while some text input in this window is first responder.
    const TextInput* editing = Keyboard::current().firstResponderInWindowOf(*this);
    if (editing == nullptr) {
        return nullptr;
    }
    const Rect onScreen = Keyboard::frame();
    const Point origin = frame().origin;
    // The keyboard's screen frame is shifted by the window's origin; e.g. a keyboard at y 500 in a
    // window at y 20 sits at y 480.
    const Rect inWindow(onScreen.x() - origin.x, onScreen.y() - origin.y, onScreen.width(),
                        onScreen.height());
    const KeyboardView::Kind kind = KeyboardView::kindFor(editing->keyboardType());
    // The view is made once and reused, with its frame and kind updated on every call.
    if (!keyboard_) {
        keyboard_ = View::make<KeyboardView>(inWindow, kind);
    }
    keyboard_->setFrame(inWindow);
    keyboard_->setKind(kind);
    return keyboard_;
}

View* Window::hitTest(Point point) {
    if (!isHidden()) {
        // The keyboard is tested before the window's views, so a point inside it lands on the
        // keyboard. A hidden window skips this and leaves the test to View::hitTest.
        if (const auto shown = keyboard(); shown && shown->frame().contains(point)) {
            return shown.get();
        }
    }
    return View::hitTest(point);
}

}  // namespace platform
