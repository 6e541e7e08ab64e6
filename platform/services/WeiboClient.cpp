/*
 * Gives each app environment its own WeiboClient through the environment's singleton store.
 */
#include "platform/services/WeiboClient.h"

#include "platform/foundation/AppEnvironment.h"

namespace platform {

WeiboClient& WeiboClient::shared() {
    return AppEnvironment::current().singleton<WeiboClient>();
}

}  // namespace platform
