#pragma once

#include "platform/ui/View.h"

namespace platform {

// The picture of the on-screen keyboard: rows of letter keys in a phone layout, shift and delete
// beside the last letter row, then "123", a space bar and return, on a light grey ground. It
// draws itself in its bounds (the keyboard's height, the screen's width) and takes no touches;
// the renderer puts it over a window's content while a field of that window is first
// responder, outside any view tree.
class KeyboardView : public View {
public:
    explicit KeyboardView(Rect frame = {});

    void draw(Painter& painter) const override;
};

}  // namespace platform
