#pragma once

#include <string>
#include <utility>

#include "src/Protocol/ProtocolConstants.h"
#include "src/UI/Base/ServerCall.h"

namespace marlevo {

// A reader's reaction to an article ("KVR4101"): a like ("TYPE" "A") or a dislike ("B"). A refusal
// shows its "MSG" and a failed transfer "请求失败"; the screen gets the outcome and, once accepted,
// counts the reaction it reads back under "TYPE".
class ReactionService {
public:
    static constexpr char kLike[] = "A";
    static constexpr char kDislike[] = "B";

    // handler(screen, outcome) runs while the screen lives (at once when nothing went out).
    template <typename Screen, typename Handler>
    static void react(Screen* screen, const std::string& articleId, const std::string& type,
                      Handler handler) {
        ServerCall::send(screen, OperationId::KVR4101,
                         {{protocol::kFieldObjId, articleId}, {protocol::kFieldType, type}},
                         FailurePolicy::ShowRefusalOrFailed, std::move(handler));
    }
};

}  // namespace marlevo
