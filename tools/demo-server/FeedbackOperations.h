#pragma once

#include <vector>

#include "tools/demo-server/OperationEntry.h"

namespace marlevo::demo {

// The feedback conversation with the assistant 小马. It belongs to the device that signs the
// requests, not to a login.
class FeedbackOperations {
public:
    explicit FeedbackOperations(ServerState& state) : state_(state) {}
    void addTo(std::vector<OperationEntry>& table);

private:
    nlohmann::json conversation(const OperationContext& context);
    nlohmann::json send(const OperationContext& context);

    ServerState& state_;
};

}  // namespace marlevo::demo
