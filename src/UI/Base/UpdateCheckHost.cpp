/*
 * Finds the update-check host by casting the running application's delegate; the result is nullptr
 * when the delegate does not implement UpdateCheckHost.
 */
#include "src/UI/Base/UpdateCheckHost.h"

#include "platform/ui/Application.h"
#include "platform/ui/ApplicationDelegate.h"

namespace marlevo {

std::shared_ptr<UpdateCheckHost> UpdateCheckHost::current() {
    return std::dynamic_pointer_cast<UpdateCheckHost>(platform::Application::shared().delegate());
}

}  // namespace marlevo
