#pragma once

#include <memory>

namespace platform {
class Button;
}

namespace marlevo {

// A navigation bar button of the detail screens (search, share): 44 x 44 points, its picture 10
// points right of its centre. The picture lies in the button, so that the taps made on it reach the
// button.
class DetailBarButton {
public:
    static constexpr double kSide = 44;
    static constexpr double kPictureShift = 10;

    static std::shared_ptr<platform::Button> make(const char* picture);
};

}  // namespace marlevo
