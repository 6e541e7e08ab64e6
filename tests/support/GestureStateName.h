#pragma once

#include "platform/ui/GestureRecognizer.h"

namespace testsupport {

// A recogniser's state as the gesture tests write it in their expected sequences.
inline const char* name(platform::GestureState state) {
    using platform::GestureState;
    switch (state) {
        case GestureState::Possible:
            return "possible";
        case GestureState::Began:
            return "began";
        case GestureState::Changed:
            return "changed";
        case GestureState::Ended:
            return "ended";
        case GestureState::Cancelled:
            return "cancelled";
        case GestureState::Failed:
            return "failed";
    }
    return "?";
}

}  // namespace testsupport
