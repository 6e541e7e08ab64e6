#pragma once

#include <optional>
#include <vector>

#include "tools/demo-server/OperationEntry.h"

namespace marlevo::demo {

// Accounts: SMS codes, registration, login, passwords, the phone number and the profile. Codes
// sent, codes checked and passwords checked each take from the budgets of AccountLimits.
class AccountOperations {
public:
    explicit AccountOperations(ServerState& state);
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
    void checkCode(const std::string& phone, const std::string& purpose, const OperationContext& context);
    // Whether the password is the account's (false when there is no account, after the same work).
    bool checkPassword(const std::string& phone, std::optional<std::int64_t> user,
                       const std::string& password, const OperationContext& context);

    ServerState& state_;
};

}  // namespace marlevo::demo
