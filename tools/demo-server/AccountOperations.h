#pragma once

#include <vector>

#include "tools/demo-server/OperationEntry.h"

namespace marlevo::demo {

// Accounts: SMS codes, registration, login, passwords, the phone number and the profile.
class AccountOperations {
public:
    explicit AccountOperations(ServerState& state) : state_(state) {}
    void addTo(std::vector<OperationEntry>& table);

private:
    nlohmann::json registerAccount(const OperationContext& context);
    nlohmann::json login(const OperationContext& context);
    nlohmann::json resetPassword(const OperationContext& context);
    nlohmann::json sendCode(const OperationContext& context);
    nlohmann::json changePassword(const OperationContext& context);
    nlohmann::json saveProfile(const OperationContext& context);
    nlohmann::json readProfile(const OperationContext& context);
    nlohmann::json changePhone(const OperationContext& context);

    // The account of a number that must be registered.
    std::int64_t existingUser(const std::string& phone);
    // Uses up the code, or refuses the request.
    void checkCode(const std::string& phone, const std::string& purpose, const RequestFields& fields);

    ServerState& state_;
};

}  // namespace marlevo::demo
