#pragma once

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <string>

#include "tools/demo-server/OperationContext.h"

namespace marlevo::demo {

// The service path an operation is posted to.
enum class Service { General, Device, Account, Apps };

// What the server asks of "TOKEN": nothing (the field is not read), a known token when one is
// given ("" or no field: nobody), or a known token.
enum class Login { Ignored, Optional, Required };

// One operation the server answers: its code, where it is posted, whether it must carry a known
// "SIGNATURE", what it asks of "TOKEN", and the handler that makes the reply's own keys.
struct OperationEntry {
    std::string code;
    Service service;
    bool needsSignature;
    Login login;
    std::function<nlohmann::json(const OperationContext&)> handler;
};

}  // namespace marlevo::demo
