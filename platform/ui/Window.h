#pragma once

#include "platform/ui/View.h"

namespace platform {

// The top of a view tree on screen. Views inside a window are laid out and can be hit.
class Window : public View {
public:
    using View::View;
};

}  // namespace platform
