/*
 * Runs a demo server inside the test process and talks to it the way the client does. Each harness
 * owns one server and one HTTP client bound to the server's base URL. post() turns the client's
 * asynchronous callbacks into a blocking call by spinning the test environment's loop. send()
 * builds an operation's form with the client's own request builder and adds the signature that
 * registerDevice() keeps, so registerDevice() comes before the other operations. SMS codes reach a
 * mutex-guarded map through a server callback, and lastCode() reads that map, which lets
 * createAccount() chain the code request and the registration.
 */
#include "tests/tools/demo-server/DemoServerHarness.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include "platform/foundation/RunLoop.h"
#include "src/Core/State/UrlConfig.h"
#include "src/Protocol/ProtocolConstants.h"

namespace demotest {

using marlevo::OperationId;
using marlevo::ServerOperation;
using marlevo::ServiceKey;
namespace protocol = marlevo::protocol;

// Port 0 asks for any free port. The constructors below overwrite dataDir and memory whenever a
// test passes its own.
marlevo::demo::ServerOptions memoryOptions() {
    marlevo::demo::ServerOptions options;
    options.port = 0;
    options.dataDir = marlevo::demo::ServerOptions::defaultDataDir();
    options.memory = true;
    return options;
}

DemoServerHarness::DemoServerHarness(testsupport::TestEnvironment& environment, std::filesystem::path dataDir,
                                     bool memory)
    : DemoServerHarness(environment, [&] {
          marlevo::demo::ServerOptions options = memoryOptions();
          options.dataDir = std::move(dataDir);
          options.memory = memory;
          return options;
      }()) {}

DemoServerHarness::DemoServerHarness(testsupport::TestEnvironment& environment,
                                     marlevo::demo::ServerOptions options)
    : environment_(environment) {
    // Forced to 0 even when a test's own options name a port, so harnesses never compete for a
    // fixed one.
    options.port = 0;
    server_ = std::make_unique<marlevo::demo::DemoServer>(
        options, [this](const std::string& phone, const std::string& code) {
            std::lock_guard lock(codesMutex_);
            codes_[phone] = code;
        });
    server_->start();
    // Created after start(), so the base URL it is bound to is that of the running server.
    client_ = platform::HttpRequestManager::create(server_->baseUrl());
}

DemoServerHarness::~DemoServerHarness() {
    // The client is released first, so nothing of it is still in use while the server stops.
    client_.reset();
    server_->stop();
}

std::string DemoServerHarness::pathOf(ServiceKey service) {
    // An empty path when the URL configuration has no entry for the service.
    return marlevo::UrlConfig::value(ServerOperation::configKey(service)).value_or("");
}

std::string DemoServerHarness::pathOf(OperationId id) {
    return pathOf(ServerOperation::find(id).service);
}

std::optional<platform::Value> DemoServerHarness::post(const std::string& path,
                                                       const platform::FormFields& fields) {
    // The handlers write these locals by reference. post() does not return before one handler has
    // set done, unless the wait gives up.
    bool done = false;
    std::optional<platform::Value> reply;
    std::string failure;
    client_->POST(
        path, fields,
        [&](const std::shared_ptr<platform::HttpOperation>&, const std::optional<platform::Value>& value) {
            reply = value;
            done = true;
        },
        [&](const std::shared_ptr<platform::HttpOperation>&, const platform::HttpError& error) {
            failure = std::string(platform::HttpError::kindName(error.kind)) + ": " + error.message;
            done = true;
        });
    // The loop runs until a handler fires or the limit of 30 given to runUntil passes. A timeout
    // leaves the request unanswered and reports a failure.
    if (!environment_.loop().runUntil([&] { return done; }, 30)) {
        ADD_FAILURE() << "no reply from the demo server";
        return std::nullopt;
    }
    // When the error handler ran, reply stays empty, so the nullopt returned below comes with the
    // recorded failure.
    if (!failure.empty()) {
        ADD_FAILURE() << "the client refused the reply: " << failure;
    } else if (!reply || !reply->isDictionary()) {
        ADD_FAILURE() << "the reply is not a JSON object";
        return std::nullopt;
    }
    return reply;
}

std::optional<platform::Value> DemoServerHarness::send(OperationId id, const platform::FormFields& values,
                                                       const std::optional<std::string>& token) {
    auto fields = ServerOperation::request(id, values, token);
    if (!fields) {
        ADD_FAILURE() << "the client refuses these values for " << ServerOperation::find(id).code;
        return std::nullopt;
    }
    // MT1001 is what registerDevice() sends to obtain a signature, so it is the one operation
    // posted without one.
    if (id != OperationId::MT1001) {
        (*fields)[protocol::kFieldSignature] = signature_;
    }
    return post(pathOf(id), *fields);
}

RawReply DemoServerHarness::rawPost(const std::string& path, const std::string& contentType,
                                    const std::string& body) {
    // A fresh httplib connection to the server's port bypasses the client's HTTP stack, so any
    // content type and status can be seen. The path gets a leading slash here, whereas rawGet()
    // takes its target as given.
    httplib::Client client("127.0.0.1", server_->port());
    const auto result = client.Post(("/" + path).c_str(), body, contentType.c_str());
    if (!result) {
        ADD_FAILURE() << "no reply to the raw POST";
        // An empty RawReply has status 0 and an empty content type and body.
        return {};
    }
    return {result->status, result->get_header_value("Content-Type"), result->body};
}

RawReply DemoServerHarness::rawGet(const std::string& target) {
    httplib::Client client("127.0.0.1", server_->port());
    const auto result = client.Get(target.c_str());
    if (!result) {
        ADD_FAILURE() << "no reply to the raw GET";
        return {};
    }
    return {result->status, result->get_header_value("Content-Type"), result->body};
}

std::string DemoServerHarness::registerDevice(const std::string& uqid) {
    const auto reply = send(OperationId::MT1001, {{protocol::kFieldModel, "iPhone"},
                                                  {protocol::kFieldOs, "iPhone OS"},
                                                  {protocol::kFieldOsVersion, "8.1"},
                                                  {protocol::kFieldScreen, "320,568"},
                                                  {protocol::kFieldResolution, "320,568"},
                                                  {protocol::kFieldUqid, uqid},
                                                  {protocol::kFieldTVersion, "1.0.0"}});
    // With no reply the signature is cleared, so every later send() posts an empty signature.
    signature_ = reply ? textOf(*reply, protocol::kFieldSignature) : "";
    EXPECT_FALSE(signature_.empty());
    return signature_;
}

std::string DemoServerHarness::lastCode(const std::string& phone) {
    std::lock_guard lock(codesMutex_);
    const auto found = codes_.find(phone);
    return found != codes_.end() ? found->second : "";
}

std::string DemoServerHarness::createAccount(const std::string& phone, const std::string& password) {
    // This request has to make the server emit a code for the phone. The constructor's callback
    // stores that code before KVR2101 reads it through lastCode().
    const auto sent =
        send(OperationId::KVR2104, {{protocol::kFieldType, "1"}, {protocol::kFieldPhone, phone}});
    EXPECT_TRUE(sent && stateOf(*sent) == 0);
    const auto registered = send(OperationId::KVR2101, {{protocol::kFieldPhone, phone},
                                                        {protocol::kFieldCode, lastCode(phone)},
                                                        {protocol::kFieldPassword, password}});
    std::string token = registered ? textOf(*registered, protocol::kFieldToken) : "";
    EXPECT_FALSE(token.empty());
    return token;
}

std::int64_t stateOf(const platform::Value& reply) {
    const platform::Value* state = reply.find(protocol::kReplyState);
    // A reply without STATE reads as 0, the same value createAccount() checks for.
    return state != nullptr ? state->integerValue() : 0;
}

std::string textOf(const platform::Value& reply, const std::string& key) {
    const platform::Value* value = reply.find(key);
    return value != nullptr ? value->stringValue() : "";
}

}  // namespace demotest
