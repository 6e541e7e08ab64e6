/*
 * Adds device registration and the update check to the operation table; both handlers work on the
 * shared ServerState.
 */
#pragma once

#include <vector>

#include "tools/demo-server/OperationEntry.h"

namespace marlevo::demo {

// Device registration and the update check.
class DeviceOperations {
public:
    explicit DeviceOperations(ServerState& state) : state_(state) {}
    void addTo(std::vector<OperationEntry>& table);

private:
    nlohmann::json registerDevice(const OperationContext& context);
    nlohmann::json checkUpdate(const OperationContext& context);

    // Held by reference, so the state must outlive this object.
    ServerState& state_;
};

}  // namespace marlevo::demo
