#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/net/HttpRequestManager.h"

namespace marlevo {

// Every request the client sends, one row each. KVR2108 has two rows: the profile screen sends it
// with the token only when logged in and listens for failures; the Mine tab and the feedback screen
// send "" when logged out and do not.
enum class OperationId {
    MT1001,
    MT1002,
    KVR2101,
    KVR2102,
    KVR2103,
    KVR2104,
    KVR2105,
    KVR2107,
    KVR2108,
    KVR2108Profile,
    KVR2109,
    KVR3101,
    KVR3102,
    KVR3103,
    KVR3105,
    KVR3106,
    KVR3107,
    KVR3108,
    KVR3109,
    KVR3111,
    KVR3112,
    KVR3113,
    KVR4101,
    KVR4103,
    KVR4105,
    KVR4107,
    KVR4108,
    KVR4109,
    KVR4110,
    KVR4111,
    KVR4112,
    KVR4113,
    KVR4115,
    KVR4116,
    KVR4117,
    KVR4118,
    KVR7101,
    KVR7102,
};

// The service an operation is posted to, named by its key in URL_Config.plist.
enum class ServiceKey { General, Device, Account, Apps };

// How the request is sent: the device requests by their own methods, the others through a wrapper
// that either ignores failures or reports them.
enum class WrapperForm { OwnMethod, Success, SuccessFailure };

// Whether the sender of a catalogue request hears a failed transfer: as its row's wrapper says, or
// always (a screen that ends its loading state or takes back a pending row whatever happens).
enum class FailureReport { ByRow, Always };

// Whether and how "TOKEN" goes with the request.
enum class TokenRule {
    TokenOrEmpty,       // the login token, "" when logged out
    TokenWhenLoggedIn,  // the login token, no field when logged out
    None,               // never
};

// One field a sender may set, after "ADAPTER".
struct OperationField {
    const char* name;
    const char* defaultValue = nullptr;  // sent when the sender gives no value
    bool omitWhenEmpty = false;          // an empty value is not sent at all
};

// The catalogue of server operations: one table, and the one place where request fields are put
// together from a sender's values and the login token.
class ServerOperation {
public:
    OperationId id;
    const char* code;
    ServiceKey service;
    WrapperForm wrapper;
    TokenRule token;
    std::vector<OperationField> fields;

    static const std::vector<ServerOperation>& table();
    static const ServerOperation& find(OperationId id);
    // The URL_Config.plist key of the service's path.
    static const char* configKey(ServiceKey service);

    // "ADAPTER", then the sender's values (a field left out is absent, unless the table gives it a
    // default), then "TOKEN" by the operation's rule. std::nullopt (and a log line naming the field)
    // when the values hold a field the operation does not have.
    static std::optional<platform::FormFields> request(OperationId id, const platform::FormFields& values,
                                                       const std::optional<std::string>& token);
};

}  // namespace marlevo
