#pragma once

#include <memory>
#include <string>

namespace marlevo {

// What a screen may ask of whoever runs the update check (the application's delegate): a check in
// a mode ("A" by hand, "B" the silent launch check). Screens reach it only through this.
class UpdateCheckHost {
public:
    virtual ~UpdateCheckHost() = default;

    virtual void checkUpdate(const std::string& mode) = 0;

    // The running application's delegate when it checks for updates, else nullptr.
    static std::shared_ptr<UpdateCheckHost> current();
};

}  // namespace marlevo
