/*
 * Returns the appearance kept as a singleton of the current app environment, or one process-wide
 * static object when no environment exists.
 */
#include "platform/ui/NavigationBarAppearance.h"

#include "platform/foundation/AppEnvironment.h"

namespace platform {

NavigationBarAppearance& NavigationBarAppearance::shared() {
    if (AppEnvironment::exists()) {
        return AppEnvironment::current().singleton<NavigationBarAppearance>();
    }
    static NavigationBarAppearance withoutEnvironment;
    return withoutEnvironment;
}

}  // namespace platform
