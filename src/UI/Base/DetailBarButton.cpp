/*
 * Makes a kSide-square button and centres the fitted picture kPictureShift right of its middle;
 * with 44 and 10, the picture's centre is (32, 22).
 */
#include "src/UI/Base/DetailBarButton.h"

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"

namespace marlevo {

std::shared_ptr<platform::Button> DetailBarButton::make(const char* picture) {
    auto button = platform::View::make<platform::Button>(platform::Rect(0, 0, kSide, kSide));
    auto shown = platform::View::make<platform::ImageView>(platform::Picture::named(picture));
    shown->sizeToFit();
    const platform::Rect bounds = button->bounds();
    shown->setCenter(platform::Point(bounds.midX() + kPictureShift, bounds.midY()));
    button->addSubview(shown);
    return button;
}

}  // namespace marlevo
