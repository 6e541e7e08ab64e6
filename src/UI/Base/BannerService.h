#pragma once

#include <memory>
#include <vector>

#include "src/Core/Model/AdDATAS.h"
#include "src/Core/Model/AdModel.h"
#include "src/Protocol/ProtocolConstants.h"
#include "src/UI/Base/ServerCall.h"

namespace marlevo {

// The banner advertisements of a tab ("KVR4111"), asked for by the tab's screen with its place
// ("TYPE": "0" Home, "1" News, "2" Apps). The banners reach the screen only when the reply is
// accepted; anything else changes nothing and shows nothing.
class BannerService {
public:
    using Banners = std::vector<std::shared_ptr<AdDATAS>>;

    // take(screen, banners) runs while the screen lives.
    template <typename Screen, typename Take>
    static void requestAd(Screen* screen, const char* place, Take take) {
        ServerCall::send(screen, OperationId::KVR4111, {{protocol::kFieldType, place}}, FailurePolicy::Silent,
                         [take = std::move(take)](Screen& self, const ReplyOutcome& outcome) {
                             if (const auto ads = outcome.record<AdModel>()) {
                                 take(self, ads->dATAS());
                             }
                         });
    }
};

}  // namespace marlevo
