/*
 * Static styling helpers for the account screens, with no state of their own. Pictures are
 * stretched with 6-point caps, text fields get that background and an empty 8-point left view so
 * their text starts inset, and images are laid at the centre of a button without taking its
 * touches. A check box pairs layTick, which lays the unticked image once, with showTick, which
 * later swaps that same image view's picture. focusWhenShown posts the focus change to a later
 * turn of the main loop instead of making it at once.
 */
#include "src/UI/User/AccountScreenStyle.h"

#include "platform/foundation/AppEnvironment.h"
#include "platform/foundation/BindWeak.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TextField.h"

namespace marlevo {

std::optional<platform::Picture> AccountScreenStyle::stretched(std::string_view name) {
    auto picture = platform::Picture::named(name);
    if (!picture) {
        return std::nullopt;
    }
    // The same 6-point cap on all four edges, so the corners keep their size and only the middle
    // stretches.
    return picture->stretchable(platform::EdgeInsets{kCaps, kCaps, kCaps, kCaps});
}

void AccountScreenStyle::styleField(platform::TextField& field) {
    field.setBackground(stretched(kFieldBackground));
    // Only this view's 8-point width moves the text in. The Always mode keeps that inset while the
    // field is being edited too.
    field.setLeftView(platform::View::make<platform::View>(platform::Rect(0, 0, kTextInset, 1)));
    field.setLeftViewMode(platform::TextFieldViewMode::Always);
}

std::shared_ptr<platform::ImageView> AccountScreenStyle::layImage(platform::Button& box,
                                                                  std::string_view name) {
    auto image = platform::View::make<platform::ImageView>(platform::Picture::named(name));
    image->sizeToFit();
    // The box's bounds, not its frame: the image becomes the box's subview, so its centre is set
    // in the box's own coordinates.
    const platform::Rect bounds = box.bounds();
    image->setCenter(platform::Point(bounds.midX(), bounds.midY()));
    // Touches on the image pass through to the button under it, so the box still toggles.
    image->setUserInteractionEnabled(false);
    box.addSubview(image);
    return image;
}

std::shared_ptr<platform::ImageView> AccountScreenStyle::layTick(platform::Button& box) {
    return layImage(box, kBoxImage);
}

void AccountScreenStyle::showTick(platform::ImageView& tick, bool ticked) {
    tick.setImage(platform::Picture::named(ticked ? kBoxTickedImage : kBoxImage));
}

void AccountScreenStyle::focusWhenShown(const std::shared_ptr<platform::TextField>& field) {
    // Posted rather than called, so it runs after the current turn has put the screen in the
    // window. It is bound weakly to the field, so a field that is gone by then is skipped.
    platform::AppEnvironment::current().mainLoop().post(
        platform::bindWeak(field, [](platform::TextField& shown) { shown.becomeFirstResponder(); }));
}

void AccountScreenStyle::moveTop(platform::View& view, double y) {
    const platform::Rect frame = view.frame();
    view.setFrame(platform::Rect(frame.minX(), y, frame.width(), frame.height()));
}

}  // namespace marlevo
