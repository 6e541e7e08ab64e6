/*
 * Answers form-encoded protocol requests. The constructor fills one operation table from the
 * operation groups, and handle serializes what answer returns. answer parses the body and finds
 * the entry by its adapter code, then checks the request was posted to the entry's service path.
 * It then resolves the device from the signature when required, and the user from the token under
 * the entry's login rule. After calling the handler it stamps the state, a default message and the
 * code on the reply. RequestRefused becomes a reply with its own state and message; any other
 * exception is logged and answered with a generic server error.
 */
#include "tools/demo-server/ProtocolHandler.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <iostream>

#include "src/Protocol/ProtocolConstants.h"
#include "tools/demo-server/AccountOperations.h"
#include "tools/demo-server/AccountStore.h"
#include "tools/demo-server/AppOperations.h"
#include "tools/demo-server/DeviceOperations.h"
#include "tools/demo-server/FeedbackOperations.h"
#include "tools/demo-server/NewsOperations.h"
#include "tools/demo-server/ServerText.h"

namespace marlevo::demo {

using nlohmann::json;
using namespace marlevo::protocol;

namespace {

// The most characters read from the token and signature fields.
constexpr std::size_t kSecretLength = 128;

// Drops parameters after ';', trims trailing blanks and lowercases ASCII before comparing, so
// "Foo/Bar ; charset=utf-8" is compared as "foo/bar". An all-blank type becomes empty, since
// find_last_not_of returns npos and npos + 1 is 0.
bool isFormType(const std::string& contentType) {
    std::string type = contentType.substr(0, contentType.find(';'));
    type.erase(type.find_last_not_of(" \t") + 1);
    std::transform(type.begin(), type.end(), type.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return type == text::kFormContentType;
}

}  // namespace

ProtocolHandler::ProtocolHandler(ServerState& state)
    : state_(state),
      device_(std::make_unique<DeviceOperations>(state)),
      account_(std::make_unique<AccountOperations>(state)),
      news_(std::make_unique<NewsOperations>(state)),
      apps_(std::make_unique<AppOperations>(state)),
      feedback_(std::make_unique<FeedbackOperations>(state)) {
    // The order of these calls is the order of table_, which operations reports and find_if scans.
    // If a code appeared twice, the first entry would win.
    device_->addTo(table_);
    account_->addTo(table_);
    apps_->addTo(table_);
    news_->addTo(table_);
    feedback_->addTo(table_);
}

ProtocolHandler::~ProtocolHandler() = default;

// Paths must match exactly. Any other path gives nullopt.
std::optional<Service> ProtocolHandler::serviceForPath(const std::string& path) {
    for (Service service : {Service::General, Service::Device, Service::Account, Service::Apps}) {
        if (path == pathOf(service)) {
            return service;
        }
    }
    return std::nullopt;
}

const char* ProtocolHandler::pathOf(Service service) {
    switch (service) {
        case Service::General:
            return text::kPathGeneral;
        case Service::Device:
            return text::kPathDevice;
        case Service::Account:
            return text::kPathAccount;
        case Service::Apps:
            return text::kPathApps;
    }
    // Reached only for a value outside the enumerators.
    return text::kPathGeneral;
}

std::vector<std::pair<std::string, Service>> ProtocolHandler::operations() const {
    std::vector<std::pair<std::string, Service>> out;
    for (const OperationEntry& entry : table_) {
        out.emplace_back(entry.code, entry.service);
    }
    return out;
}

std::string ProtocolHandler::handle(Service service, const std::string& contentType, const std::string& body,
                                    const std::string& baseUrl, const std::string& clientAddress) {
    // Texts were checked as UTF-8 on the way in; replacing any stray byte keeps the reply whole.
    return answer(service, contentType, body, baseUrl, clientAddress)
        .dump(-1, ' ', false, json::error_handler_t::replace);
}

// Ignored never reads the token. An empty token is refused only under Required. A non-empty
// unknown token is refused as expired even under Optional.
std::optional<std::int64_t> ProtocolHandler::loginOf(const OperationEntry& entry,
                                                     const RequestFields& fields) {
    if (entry.login == Login::Ignored) {
        return std::nullopt;
    }
    const std::string token = fields.textOr(kFieldToken, kSecretLength, "");
    if (token.empty()) {
        if (entry.login == Login::Required) {
            throw RequestRefused(text::kStateNotLoggedIn, text::kMsgLoginNeeded);
        }
        return std::nullopt;
    }
    const auto user = state_.accounts.userForToken(token);
    if (!user) {
        throw RequestRefused(text::kStateNotLoggedIn, text::kMsgLoginExpired);
    }
    return user;
}

json ProtocolHandler::answer(Service service, const std::string& contentType, const std::string& body,
                             const std::string& baseUrl, const std::string& clientAddress) {
    // Declared outside the try so both catch blocks can echo the code when it has been read.
    std::string code;
    try {
        const auto fields = RequestFields::parseForm(body);
        // Parse failure and a wrong content type give the same refusal.
        if (!isFormType(contentType) || !fields) {
            throw RequestRefused(text::kStateBadRequest, text::kMsgNotForm);
        }
        code = fields->text(kFieldAdapter, 16);
        const auto entry = std::find_if(table_.begin(), table_.end(),
                                        [&](const OperationEntry& known) { return known.code == code; });
        if (entry == table_.end()) {
            throw RequestRefused(text::kStateBadRequest, text::kMsgUnknownOperation);
        }
        // A known code posted to the wrong path gets a message of its own, not the
        // unknown-operation one.
        if (entry->service != service) {
            throw RequestRefused(text::kStateBadRequest, text::kMsgWrongService);
        }
        // The device stays 0 and the user empty unless the checks below fill them.
        OperationContext context{*fields, baseUrl, 0, std::nullopt, clientAddress};
        if (entry->needsSignature) {
            const auto device =
                state_.accounts.deviceForSignature(fields->text(kFieldSignature, kSecretLength));
            if (!device) {
                throw RequestRefused(text::kStateUnknownDevice, text::kMsgUnknownDevice);
            }
            context.device = *device;
        }
        // Runs after the signature check, so an unknown device is reported before any login
        // problem.
        context.user = loginOf(*entry, *fields);

        json reply = entry->handler(context);
        // State and adapter are written after the handler, so they override anything it set. A
        // message the handler set is kept.
        reply[kReplyState] = text::kStateOk;
        if (!reply.contains(kReplyMsg)) {
            reply[kReplyMsg] = text::kMsgOk;
        }
        reply[kFieldAdapter] = code;
        return reply;
    } catch (const RequestRefused& refused) {
        json reply = {{kReplyState, refused.state()}, {kReplyMsg, refused.what()}};
        // The code is echoed only if the adapter field was read before the refusal.
        if (!code.empty()) {
            reply[kFieldAdapter] = code;
        }
        return reply;
    } catch (const std::exception& error) {
        // The message names what failed, never a field's value.
        std::cerr << "demo server: " << (code.empty() ? "request" : code) << " failed: " << error.what()
                  << "\n";
        // This reply carries no adapter code, even when one was read.
        return {{kReplyState, text::kStateRefused}, {kReplyMsg, text::kMsgServerError}};
    }
}

}  // namespace marlevo::demo
