#pragma once

#include <string>
#include <utility>

#include "src/Protocol/ProtocolConstants.h"
#include "src/UI/Base/ServerCall.h"

namespace marlevo {

// The user's favourites: an app ("KVR3112") or an article ("KVR4108") added ("TYPE" "A") or
// removed ("B"). The reply is judged by the screen's failure policy and handed to the screen, which
// shows the new state.
class FavouriteService {
public:
    enum class Item { App, Article };

    static constexpr char kAdd[] = "A";
    static constexpr char kRemove[] = "B";

    // handler(screen, outcome) runs while the screen lives (at once when nothing went out).
    template <typename Screen, typename Handler>
    static void setFavourite(Screen* screen, Item item, const std::string& id, bool add, FailurePolicy policy,
                             Handler handler) {
        ServerCall::send(screen, item == Item::App ? OperationId::KVR3112 : OperationId::KVR4108,
                         {{protocol::kFieldObjId, id}, {protocol::kFieldType, add ? kAdd : kRemove}}, policy,
                         std::move(handler));
    }
};

}  // namespace marlevo
