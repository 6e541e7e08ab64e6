#pragma once

#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/foundation/Value.h"
#include "platform/net/HttpRequestManager.h"
#include "src/Core/Net/ServerOperation.h"
#include "tests/support/TestEnvironment.h"
#include "tools/demo-server/DemoServer.h"

namespace demotest {

// One raw HTTP exchange, for what the client's own HTTP stack does not show.
struct RawReply {
    int status = 0;
    std::string contentType;
    std::string body;
};

// A demo server started in-process on 127.0.0.1 and a free port, reached through the client's own
// HTTP client (which takes only "text/html" JSON replies) on the test environment's loop. By
// default on a fresh in-memory database with the sample data of the source tree.
class DemoServerHarness {
public:
    explicit DemoServerHarness(testsupport::TestEnvironment& environment,
                               std::filesystem::path dataDir = marlevo::demo::ServerOptions::defaultDataDir(),
                               bool memory = true);
    // With the test's own options (limits, clock, public address); the port is always a free one.
    DemoServerHarness(testsupport::TestEnvironment& environment, marlevo::demo::ServerOptions options);
    ~DemoServerHarness();

    marlevo::demo::DemoServer& server() { return *server_; }
    std::string baseUrl() const { return server_->baseUrl(); }

    // The service path of URL_Config.plist the client posts the operation to.
    static std::string pathOf(marlevo::ServiceKey service);
    static std::string pathOf(marlevo::OperationId id);

    // Posts the form through the client's HTTP client; the decoded reply, or std::nullopt (with a
    // test failure) when the client refused the reply.
    std::optional<platform::Value> post(const std::string& path, const platform::FormFields& fields);
    // The operation's request as the client builds it, plus "SIGNATURE", to its service path.
    std::optional<platform::Value> send(marlevo::OperationId id, const platform::FormFields& values,
                                        const std::optional<std::string>& token = std::nullopt);

    // Raw exchanges.
    RawReply rawPost(const std::string& path, const std::string& contentType, const std::string& body);
    RawReply rawGet(const std::string& target);

    // Registers a device ("MT1001") and keeps its signature for send().
    std::string registerDevice(const std::string& uqid = "demo-test-device");
    const std::string& signature() const { return signature_; }
    void setSignature(std::string signature) { signature_ = std::move(signature); }

    // The last SMS code sent to the number; "" when none.
    std::string lastCode(const std::string& phone);
    // Registers an account with an SMS code; its token.
    std::string createAccount(const std::string& phone, const std::string& password);

private:
    testsupport::TestEnvironment& environment_;
    std::unique_ptr<marlevo::demo::DemoServer> server_;
    std::shared_ptr<platform::HttpRequestManager> client_;
    std::string signature_;
    std::mutex codesMutex_;
    std::map<std::string, std::string> codes_;
};

// Options for an in-memory server on the sample data of the source tree.
marlevo::demo::ServerOptions memoryOptions();

// A wall clock for the server that the test moves forward.
class SteppedClock {
public:
    marlevo::demo::WallClock clock() const {
        return [offset = offset_] {
            return std::chrono::system_clock::now() + std::chrono::seconds(offset->load());
        };
    }
    void advance(std::chrono::seconds by) { *offset_ += by.count(); }

private:
    std::shared_ptr<std::atomic<std::int64_t>> offset_ = std::make_shared<std::atomic<std::int64_t>>(0);
};

// "STATE" of a reply as an integer (absent: 0).
std::int64_t stateOf(const platform::Value& reply);
// The text under the key ("" when absent).
std::string textOf(const platform::Value& reply, const std::string& key);

}  // namespace demotest
