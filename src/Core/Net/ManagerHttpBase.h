#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "platform/foundation/Value.h"
#include "platform/net/HttpRequestManager.h"
#include "src/Core/Net/PageLimit.h"
#include "src/Core/Net/ServerOperation.h"

namespace marlevo {

// The app's one server client. Every request is a form POST to the base URL plus a service path
// from URL_Config.plist, carrying the device signature; screens hand their fields to one of the
// wrappers (or name an operation of the catalogue) and get the reply on the main loop.
// Used on the main thread. Request bodies, the token and the signature are never logged.
class ManagerHttpBase {
public:
    using Operation = std::shared_ptr<platform::HttpOperation>;
    using Success = platform::HttpRequestManager::Success;
    // The wrappers' failure callback: one flag, always true.
    using FailureFlag = std::function<void(bool)>;
    // The device requests' failure callback: the operation and the error.
    using Failure = platform::HttpRequestManager::Failure;
    // What a sender makes of the reply to a catalogue request where it is judged: the parsed reply
    // and the rows its request's page allows.
    using PageDecode = std::function<std::any(const platform::JsonElement& root, const PageLimit& page)>;

    static constexpr double kTimeout = 10.0;

    // Made over the shared state's base URL, with a 10 s time-out and replies accepted only as
    // "text/html".
    ManagerHttpBase();

    static ManagerHttpBase& sharedManager();

    // Service paths, read from URL_Config.plist on every call; none when the file or key is missing.
    std::optional<std::string> kvrMtAdapter() const;
    std::optional<std::string> commonAdapter() const;
    std::optional<std::string> kvrcommonAdapter() const;
    std::optional<std::string> kvrAppAdapter() const;

    // Starts watching the network: the request queue runs while it is reachable and is held back
    // while it is not.
    void managerReachability();
    // True while requests must not be sent: the network has not been reported reachable.
    bool isStop() const;

    // The wrappers. Each sends nothing and calls nothing (null result) while isStop() or while no
    // signature is held. Otherwise it puts the signature under "SIGNATURE" into the fields, posts
    // them to its service (general, account, apps) and returns the queued operation. A missing
    // service path sends nothing either, and calls the failure callback where there is one.
    // The forms without a failure callback end silently on a failure.
    Operation parameters(platform::FormFields& fields, Success success);
    Operation parameters(platform::FormFields& fields, Success success, FailureFlag failure);
    Operation commonParameters(platform::FormFields& fields, Success success);
    Operation commonParameters(platform::FormFields& fields, Success success, FailureFlag failure);
    Operation appParameters(platform::FormFields& fields, Success success);
    Operation appParameters(platform::FormFields& fields, Success success, FailureFlag failure);

    // An operation of the catalogue, built from the sender's values and the current token and sent
    // through its own wrapper (the failure callback is not used by the forms that ignore failures,
    // unless the sender asks to hear failures always: then the wrapper's reporting form is used).
    // Null when nothing was sent: as the wrapper, or when the values do not fit the operation.
    // A reply's "DATAS" keeps the rows the request's page allows (PageLimit); the rows past them
    // are dropped with a log line naming the operation.
    Operation request(OperationId id, const platform::FormFields& values, Success success,
                      FailureFlag failure = {}, FailureReport report = FailureReport::ByRow);
    // The same request, its reply handed to decode where it is judged (on the judging thread for
    // a large one) with the page's limit, and what that made to success.
    Operation decodedRequest(OperationId id, const platform::FormFields& values, PageDecode decode,
                             platform::HttpRequestManager::DecodedSuccess success, FailureFlag failure = {},
                             FailureReport report = FailureReport::ByRow);

    // The device registration "MT1001" and the update check "MT1002", to the device service. Both
    // are queued whatever the network's state; the callbacks go to the HTTP client unchanged.
    Operation rigisterAppSuccess(Success success, Failure failure);
    Operation rigisterTestingUpdate(Success success, Failure failure);

    // "STATE" of a reply: absent or null reads 0, true/false 1/0, a number or numeric text is
    // truncated to an integer; none for any other value (which is not a success).
    static std::optional<std::int64_t> replyState(const platform::Value& reply);
    // True for a reply object whose "STATE" reads 0.
    static bool isSuccessReply(const std::optional<platform::Value>& reply);
    // A reply field shown as text ("MSG", versions, dates): a text as it is, a number in decimal,
    // "" for anything else.
    static std::string replyText(const platform::Value& field);

    // The longest text the client keeps from a reply to send back later (signature, token, ids).
    static constexpr std::size_t kMaxKeptTextBytes = 1024;
    // A reply field the client keeps and sends again: a non-empty text of at most
    // kMaxKeptTextBytes bytes; none otherwise (a longer one with a log line that names the key,
    // never the value), and the reply then counts as a failure.
    static std::optional<std::string> keptText(const platform::Value& reply, std::string_view key);

    platform::HttpRequestManager& client() { return *client_; }

private:
    // Posts the fields to a service path with the failure callback it is given.
    using Post = std::function<Operation(const std::string& path, const platform::FormFields& fields,
                                         platform::HttpRequestManager::Failure failure)>;

    Operation send(const char* pathKey, platform::FormFields& fields, Success success, FailureFlag failure,
                   bool reportsFailure);
    Operation send(const char* pathKey, platform::FormFields& fields, const Post& post, FailureFlag failure,
                   bool reportsFailure);
    Operation sendCatalogue(OperationId id, const platform::FormFields& values, const Post& post,
                            FailureFlag failure, FailureReport report);
    // Posts to the device service; refused fields or a missing path fail through the callback,
    // later.
    Operation sendDevice(const std::optional<platform::FormFields>& fields, Success success, Failure failure);
    // One log line per missing key.
    void logMissingPath(const char* pathKey);
    // The decode of a reply to the fields sent: the rows past their page's limit logged, then the
    // reply and the limit handed to decode.
    static platform::HttpRequestManager::Decode pageDecode(const platform::FormFields& sent,
                                                           PageDecode decode);

    std::shared_ptr<platform::HttpRequestManager> client_;
    std::set<std::string> missingPathsLogged_;
};

}  // namespace marlevo
