#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "platform/ui/Picture.h"

namespace platform {
class Button;
class ImageView;
class TextField;
class View;
}  // namespace platform

namespace marlevo {

// The looks the account screens share: their text fields on the stretchable "intPutBg" with the
// text starting 8 points in, their buttons' stretchable backgrounds, and their check boxes, plain
// buttons whose selected state is their value with a tick image laid over their centre.
class AccountScreenStyle {
public:
    static constexpr char kFieldBackground[] = "intPutBg";
    static constexpr double kCaps = 6;
    static constexpr double kTextInset = 8;
    static constexpr char kBoxImage[] = "fxk";
    static constexpr char kBoxTickedImage[] = "fxk_choose";

    // The resource image stretched with caps of 6 points; none when it is missing.
    static std::optional<platform::Picture> stretched(std::string_view name);
    // The field background and an empty left view 8 x 1, shown always.
    static void styleField(platform::TextField& field);
    // The image, in its own size, at the centre of the box; the view laid over it.
    static std::shared_ptr<platform::ImageView> layImage(platform::Button& box, std::string_view name);
    // A check box's tick image, unticked, laid over the box.
    static std::shared_ptr<platform::ImageView> layTick(platform::Button& box);
    // Shows the tick image ticked or unticked.
    static void showTick(platform::ImageView& tick, bool ticked);
    // The field takes the focus once its screen's view is in the window (a screen coming on
    // screen is put there after its will-appear).
    static void focusWhenShown(const std::shared_ptr<platform::TextField>& field);
    // Moves the view so that its top is at y; its left edge, width and height stay.
    static void moveTop(platform::View& view, double y);
};

}  // namespace marlevo
