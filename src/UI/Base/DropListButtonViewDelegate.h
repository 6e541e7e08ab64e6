#pragma once

namespace platform {
class Button;
}

namespace marlevo {

// What a drop-down button list tells its delegate. The one method is optional: the
// default does nothing.
class DropListButtonViewDelegate {
public:
    virtual ~DropListButtonViewDelegate() = default;

    // A row was tapped; the button is that row (tag 100 + row index).
    virtual void dropListSelectCurrentCell(platform::Button& /*button*/) {}
};

}  // namespace marlevo
