#pragma once

namespace platform {

class ProgressHUD;

// Told once when a HUD has finished hiding (and left its view, when it removes itself).
class ProgressHUDDelegate {
public:
    virtual ~ProgressHUDDelegate() = default;

    virtual void hudWasHidden(ProgressHUD&) {}
};

}  // namespace platform
