/*
 * Helpers on a request context: one refuses with a not-logged-in reply when no user is set. The
 * others build absolute image and page URLs from baseUrl, percent-encoding the name or id.
 */
#include "tools/demo-server/OperationContext.h"

#include "tools/demo-server/ServerText.h"
#include "tools/demo-server/WebText.h"

namespace marlevo::demo {

std::int64_t OperationContext::requireUser() const {
    if (!user) {
        throw RequestRefused(text::kStateNotLoggedIn, text::kMsgLoginNeeded);
    }
    return *user;
}

std::string OperationContext::imageUrl(const std::string& name) const {
    return baseUrl + text::kImagesFolder + WebText::percentEncode(name);
}

std::string OperationContext::pageUrl(const char* page, const std::string& id) const {
    return baseUrl + page + text::kPageIdQuery + WebText::percentEncode(id);
}

}  // namespace marlevo::demo
