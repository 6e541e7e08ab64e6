#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tools/demo-server/OperationEntry.h"

namespace marlevo::demo {

class AccountOperations;
class AppOperations;
class DeviceOperations;
class FeedbackOperations;
class NewsOperations;

// Answers the protocol: checks the envelope of a request (form body, operation code, service
// path, signature, token), runs the operation and wraps its keys in a reply with "STATE" and
// "MSG". Every request gets a JSON object back; bad input gets a non-zero "STATE". Requests may
// be answered on several threads at once.
class ProtocolHandler {
public:
    explicit ProtocolHandler(ServerState& state);
    ~ProtocolHandler();
    ProtocolHandler(const ProtocolHandler&) = delete;
    ProtocolHandler& operator=(const ProtocolHandler&) = delete;

    // The service posted to under that path, if any.
    static std::optional<Service> serviceForPath(const std::string& path);
    static const char* pathOf(Service service);

    // The reply body (JSON text). The client's address counts against the account budgets.
    std::string handle(Service service, const std::string& contentType, const std::string& body,
                       const std::string& baseUrl, const std::string& clientAddress);

    // The code and service of every operation answered.
    std::vector<std::pair<std::string, Service>> operations() const;

private:
    nlohmann::json answer(Service service, const std::string& contentType, const std::string& body,
                          const std::string& baseUrl, const std::string& clientAddress);
    std::optional<std::int64_t> loginOf(const OperationEntry& entry, const RequestFields& fields);

    ServerState& state_;
    std::unique_ptr<DeviceOperations> device_;
    std::unique_ptr<AccountOperations> account_;
    std::unique_ptr<NewsOperations> news_;
    std::unique_ptr<AppOperations> apps_;
    std::unique_ptr<FeedbackOperations> feedback_;
    std::vector<OperationEntry> table_;
};

}  // namespace marlevo::demo
