/*
 * Sends the app's form POST requests to service paths named in the URL configuration and reads the
 * state of their replies. General requests all pass through the private send, which holds them
 * back while the network is unreachable or the device has no signature, stamps the signature,
 * resolves the path, and reduces the failure callback to a flag or to nothing. Catalogue requests
 * first pass through sendCatalogue, which builds their fields from the operation table and decides
 * whether failures are reported. Device registration and the update check go through sendDevice to
 * the common adapter instead, with full failure callbacks posted to the main loop. Once
 * managerReachability has run, reachability changes suspend or resume the client's queue.
 */
#include "src/Core/Net/ManagerHttpBase.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <limits>

#include "platform/foundation/AppEnvironment.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NumberText.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/Reachability.h"
#include "platform/net/RequestQueue.h"
#include "src/Core/State/ManagerGlobeUntil.h"
#include "src/Core/State/SaveDataInKeychain.h"
#include "src/Core/State/UrlConfig.h"
#include "src/Protocol/ProtocolConstants.h"

namespace marlevo {

using namespace protocol;
using platform::FormFields;
using platform::HttpError;
using platform::HttpOperation;
using platform::Log;
using platform::Reachability;
using platform::ReachabilityStatus;
using platform::Value;

namespace {

// True for a decimal number with nothing around it but white space: sign, digits with an optional
// point, an optional exponent.
bool isNumericText(std::string_view text) {
    std::size_t i = 0;
    const auto skipSpace = [&] {
        while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) {
            ++i;
        }
    };
    const auto digits = [&] {
        const std::size_t start = i;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
            ++i;
        }
        return i - start;
    };
    skipSpace();
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        ++i;
    }
    // Digits before and after the point count together, so "5." and ".5" pass, but a lone "." or
    // "+" has a mantissa of 0 and fails.
    std::size_t mantissa = digits();
    if (i < text.size() && text[i] == '.') {
        ++i;
        mantissa += digits();
    }
    if (mantissa == 0) {
        return false;
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
            ++i;
        }
        // An exponent marker needs at least one digit after it: "1e" and "1e+" fail, "1e5" passes.
        if (digits() == 0) {
            return false;
        }
    }
    skipSpace();
    // Anything left after the trailing space, as in "12abc", fails. An empty or all-space text has
    // already failed with a mantissa of 0.
    return i == text.size();
}

std::optional<std::int64_t> truncated(double value) {
    // 2^63 as a double; anything at or past it does not fit.
    constexpr double kLimit = 9223372036854775808.0;
    // NaN and infinities are refused. The range is [-2^63, 2^63), so -9223372036854775808.0 fits
    // while 9223372036854775808.0 does not.
    if (!std::isfinite(value) || value >= kLimit || value < -kLimit) {
        return std::nullopt;
    }
    // The cast drops the fraction toward zero: 2.9 gives 2 and -2.9 gives -2.
    return static_cast<std::int64_t>(value);
}

ManagerGlobeUntil& state() {
    return ManagerGlobeUntil::sharedManager();
}

void postToMainLoop(std::function<void()> task) {
    platform::AppEnvironment::current().mainLoop().post(std::move(task));
}

}  // namespace

// The base URL is read once here, and an empty base is used when there is none. The client accepts
// kReplyMediaType as its only content type.
ManagerHttpBase::ManagerHttpBase() {
    client_ = platform::HttpRequestManager::create(state().baseUrl().value_or(""));
    client_->setTimeoutInterval(kTimeout);
    client_->setAcceptableContentTypes({kReplyMediaType});
}

ManagerHttpBase& ManagerHttpBase::sharedManager() {
    return platform::AppEnvironment::current().singleton<ManagerHttpBase>();
}

std::optional<std::string> ManagerHttpBase::kvrMtAdapter() const {
    return UrlConfig::value(kConfigAdapter);
}

std::optional<std::string> ManagerHttpBase::commonAdapter() const {
    return UrlConfig::value(kConfigCommonAdapter);
}

std::optional<std::string> ManagerHttpBase::kvrcommonAdapter() const {
    return UrlConfig::value(kConfigKvrCommonAdapter);
}

std::optional<std::string> ManagerHttpBase::kvrAppAdapter() const {
    return UrlConfig::value(kConfigKvrAppAdapter);
}

void ManagerHttpBase::managerReachability() {
    // The handler holds the client weakly, so a status change after the client is gone only logs.
    // An unreachable status suspends the client's operation queue, so queued requests wait; a
    // reachable one resumes it.
    std::weak_ptr<platform::HttpRequestManager> weakClient = client_;
    Reachability& reachability = Reachability::shared();
    reachability.setStatusChangeHandler([weakClient](ReachabilityStatus status) {
        const bool reachable = platform::isReachable(status);
        if (status == ReachabilityStatus::ReachableViaWiFi) {
            Log::info(kLogWifi);
        } else if (status == ReachabilityStatus::ReachableViaWWAN) {
            Log::info(kLog3g);
        } else {
            Log::info(kLogNoConnection);
        }
        if (auto client = weakClient.lock()) {
            client->operationQueue().setSuspended(!reachable);
        }
    });
    reachability.start();
}

bool ManagerHttpBase::isStop() const {
    return !Reachability::shared().isReachable();
}

// Each public pair posts to one service path key. The overload without a failure callback passes
// no failure and reportsFailure false, so failures stay silent. The other passes the flag
// callback.
ManagerHttpBase::Operation ManagerHttpBase::parameters(FormFields& fields, Success success) {
    return send(kConfigAdapter, fields, std::move(success), {}, false);
}

ManagerHttpBase::Operation ManagerHttpBase::parameters(FormFields& fields, Success success,
                                                       FailureFlag failure) {
    return send(kConfigAdapter, fields, std::move(success), std::move(failure), true);
}

ManagerHttpBase::Operation ManagerHttpBase::commonParameters(FormFields& fields, Success success) {
    return send(kConfigKvrCommonAdapter, fields, std::move(success), {}, false);
}

ManagerHttpBase::Operation ManagerHttpBase::commonParameters(FormFields& fields, Success success,
                                                             FailureFlag failure) {
    return send(kConfigKvrCommonAdapter, fields, std::move(success), std::move(failure), true);
}

ManagerHttpBase::Operation ManagerHttpBase::appParameters(FormFields& fields, Success success) {
    return send(kConfigKvrAppAdapter, fields, std::move(success), {}, false);
}

ManagerHttpBase::Operation ManagerHttpBase::appParameters(FormFields& fields, Success success,
                                                          FailureFlag failure) {
    return send(kConfigKvrAppAdapter, fields, std::move(success), std::move(failure), true);
}

ManagerHttpBase::Operation ManagerHttpBase::send(const char* pathKey, FormFields& fields, Success success,
                                                 FailureFlag failure, bool reportsFailure) {
    // Wraps a plain POST as the Post step. Capturing success by reference holds because the inner
    // send calls post, if at all, before it returns.
    return send(
        pathKey, fields,
        [this, &success](const std::string& path, const FormFields& sent,
                         platform::HttpRequestManager::Failure adapted) {
            return client_->POST(path, sent, std::move(success), std::move(adapted));
        },
        std::move(failure), reportsFailure);
}

ManagerHttpBase::Operation ManagerHttpBase::send(const char* pathKey, FormFields& fields, const Post& post,
                                                 FailureFlag failure, bool reportsFailure) {
    // Nothing goes out, and nothing is called back, until the network is known to be there.
    if (isStop()) {
        return nullptr;
    }
    const std::optional<std::string>& signature = state().signature();
    // Without a signature the request is dropped and no callback runs, even when failures are
    // reported.
    if (!signature) {
        Log::warning("request not sent: the device is not registered yet");
        return nullptr;
    }
    // The signature, replacing any the sender put there.
    fields[kFieldSignature] = *signature;
    // The service path, read now.
    const std::optional<std::string> path = UrlConfig::value(pathKey);
    if (!path) {
        logMissingPath(pathKey);
        // A missing path does report the failure, posted to the main loop so the callback never
        // runs inside the sender's own call.
        if (reportsFailure && failure) {
            postToMainLoop([failure] { failure(true); });
        }
        return nullptr;
    }
    // The sender's success callback as it is; the failure reduced to the flag, or to nothing.
    platform::HttpRequestManager::Failure adapted;
    // When failures are not reported, the client still gets a do-nothing failure callback rather
    // than an empty one.
    if (reportsFailure && failure) {
        adapted = [failure](const Operation&, const HttpError&) { failure(true); };
    } else {
        adapted = [](const Operation&, const HttpError&) {};
    }
    // The queued operation.
    return post(*path, fields, std::move(adapted));
}

ManagerHttpBase::Operation ManagerHttpBase::request(OperationId id, const FormFields& values, Success success,
                                                    FailureFlag failure, FailureReport report) {
    return sendCatalogue(
        id, values,
        [this, &success](const std::string& path, const FormFields& sent,
                         platform::HttpRequestManager::Failure adapted) {
            // The reply as a Value of the rows the page allows; an empty body gives none.
            auto decode = pageDecode(sent, [](const platform::JsonElement& root, const PageLimit& page) {
                return std::any(root.exists() ? std::optional<Value>(page.value(root))
                                              : std::optional<Value>());
            });
            // The client runs decode on the parsed body, and the std::any it returns is read back
            // here as the same optional type.
            return client_->decodedPOST(
                path, sent, std::move(decode),
                [success = std::move(success)](const Operation& operation, const std::any& reply) {
                    // An empty success callback is allowed; the decoded reply is then dropped.
                    if (success) {
                        success(operation, std::any_cast<const std::optional<Value>&>(reply));
                    }
                },
                std::move(adapted));
        },
        std::move(failure), report);
}

ManagerHttpBase::Operation ManagerHttpBase::decodedRequest(
    OperationId id, const FormFields& values, PageDecode decode,
    platform::HttpRequestManager::DecodedSuccess success, FailureFlag failure, FailureReport report) {
    return sendCatalogue(
        id, values,
        [this, &decode, &success](const std::string& path, const FormFields& sent,
                                  platform::HttpRequestManager::Failure adapted) {
            // decode and success are moved out of the captured references. Post runs at most once
            // per send, so each is moved at most once.
            return client_->decodedPOST(path, sent, pageDecode(sent, std::move(decode)), std::move(success),
                                        std::move(adapted));
        },
        std::move(failure), report);
}

platform::HttpRequestManager::Decode ManagerHttpBase::pageDecode(const FormFields& sent, PageDecode decode) {
    // The operation name used in logs comes from the adapter field of the sent form, empty when
    // absent. The page limit is also worked out from the sent fields, before any reply arrives.
    const auto adapter = sent.find(kFieldAdapter);
    return [page = PageLimit::forRequest(sent),
            operation = adapter == sent.end() ? std::string() : adapter->second,
            decode = std::move(decode)](const platform::JsonElement& root) {
        // page.logDropped sees every reply before the caller's decoder does.
        page.logDropped(operation, root);
        return decode(root, page);
    };
}

ManagerHttpBase::Operation ManagerHttpBase::sendCatalogue(OperationId id, const FormFields& values,
                                                          const Post& post, FailureFlag failure,
                                                          FailureReport report) {
    const ServerOperation& operation = ServerOperation::find(id);
    // Operations marked OwnMethod are logged and refused; nothing is sent.
    if (operation.wrapper == WrapperForm::OwnMethod) {
        Log::error(std::string(operation.code) + " is sent by its own method, not as a catalogue request");
        return nullptr;
    }
    std::optional<FormFields> fields = ServerOperation::request(id, values, state().token());
    // No fields means the catalogue refused the values: nothing is sent and no callback runs.
    if (!fields) {
        return nullptr;
    }
    // Failures reach the caller when the operation's wrapper is SuccessFailure or the caller asked
    // for Always. Otherwise the failure callback is dropped before send.
    const bool reportsFailure =
        operation.wrapper == WrapperForm::SuccessFailure || report == FailureReport::Always;
    return send(ServerOperation::configKey(operation.service), *fields, post,
                reportsFailure ? std::move(failure) : FailureFlag{}, reportsFailure);
}

ManagerHttpBase::Operation ManagerHttpBase::rigisterAppSuccess(Success success, Failure failure) {
    platform::AppEnvironment& environment = platform::AppEnvironment::current();
    const platform::DeviceInfo& device = environment.device();

    // The stored device identifier, or the vendor identifier stored now.
    std::string identifier;
    // A stored identifier wins; an empty stored text counts as none.
    const SaveDataInKeychain::ShowResult stored = SaveDataInKeychain::lookup(kKeychainUuid);
    if (stored.object) {
        if (const std::string* text = (*stored.object)[kKeychainUuid].asString()) {
            identifier = *text;
        }
    }
    if (identifier.empty()) {
        identifier = device.vendorIdentifier;
        if (stored.lookup == SaveDataInKeychain::Lookup::Unavailable) {
            // The stored one may still be there once the keychain can be read again: keep it.
            Log::warning("device identifier not readable from the keychain; not replacing it");
        } else if (!identifier.empty()) {
            // The vendor identifier is saved only when the keychain could be read and the
            // identifier is not empty, so an empty identifier is never stored.
            SaveDataInKeychain::save(kKeychainUuid, Value::dictionary({{kKeychainUuid, identifier}}));
        }
    }

    // The screen in whole points, width first.
    char screen[64];
    // snprintf cuts the text to fit the 64-byte buffer rather than overflowing it. The same text
    // fills both the screen and resolution fields.
    std::snprintf(screen, sizeof screen, kScreenFormat, device.screenWidth, device.screenHeight);

    // The fields, to the device service.
    const FormFields values{
        {kFieldModel, device.localizedModel},
        {kFieldOs, device.systemName},
        {kFieldOsVersion, device.systemVersion},
        {kFieldScreen, screen},
        {kFieldResolution, screen},
        {kFieldUqid, identifier},
        {kFieldTVersion, environment.bundle().version},
    };
    // The registration request is built with no token, unlike catalogue requests, which pass the
    // state's token.
    return sendDevice(ServerOperation::request(OperationId::MT1001, values, std::nullopt), std::move(success),
                      std::move(failure));
}

ManagerHttpBase::Operation ManagerHttpBase::rigisterTestingUpdate(Success success, Failure failure) {
    // Without a signature, the failure callback gets a Transport error on the main loop with an
    // empty placeholder operation, unlike general requests, which are dropped silently.
    const std::optional<std::string>& signature = state().signature();
    if (!signature) {
        Log::warning("update check not sent: the device is not registered yet");
        if (failure) {
            auto operation = std::make_shared<HttpOperation>("POST", "");
            postToMainLoop([failure, operation] {
                failure(operation, HttpError{HttpError::Kind::Transport, 0, "the device is not registered"});
            });
        }
        return nullptr;
    }
    const FormFields values{
        {kFieldVersion, platform::AppEnvironment::current().bundle().version},
        {kFieldSignature, *signature},
    };
    // Here the signature goes into the fields before the catalogue builds the request, rather than
    // being stamped by send.
    return sendDevice(ServerOperation::request(OperationId::MT1002, values, std::nullopt), std::move(success),
                      std::move(failure));
}

ManagerHttpBase::Operation ManagerHttpBase::sendDevice(const std::optional<FormFields>& fields,
                                                       Success success, Failure failure) {
    if (!fields) {
        // The catalogue refused the fields (and said why): an empty request is never posted.
        if (failure) {
            auto operation = std::make_shared<HttpOperation>("POST", "");
            postToMainLoop([failure, operation] {
                failure(operation,
                        HttpError{HttpError::Kind::Transport, 0, "the request fields were refused"});
            });
        }
        return nullptr;
    }
    // Device requests go to the common adapter path, read again on each call. When it is missing,
    // the failure callback gets a RefusedUrl error.
    const std::optional<std::string> path = commonAdapter();
    if (!path) {
        logMissingPath(kConfigCommonAdapter);
        if (failure) {
            auto operation = std::make_shared<HttpOperation>("POST", "");
            postToMainLoop([failure, operation] {
                failure(operation, HttpError{HttpError::Kind::RefusedUrl, 0, "no service path"});
            });
        }
        return nullptr;
    }
    // Unlike send, this path posts without checking reachability and passes the caller's failure
    // callback through unchanged.
    return client_->POST(*path, *fields, std::move(success), std::move(failure));
}

void ManagerHttpBase::logMissingPath(const char* pathKey) {
    // Each missing key is logged once per manager; insert reports false for a key already seen.
    if (missingPathsLogged_.insert(pathKey).second) {
        Log::error(std::string(kUrlConfigName) + "." + kUrlConfigType + " has no " + pathKey +
                   ": requests to that service are not sent");
    }
}

// A missing or null state counts as success (0). A boolean maps true to 1 and false to 0, and
// integers pass through.
std::optional<std::int64_t> ManagerHttpBase::replyState(const Value& reply) {
    const Value* state = reply.find(kReplyState);
    if (state == nullptr || state->isNull()) {
        return 0;
    }
    if (const bool* flag = state->asBool()) {
        return *flag ? 1 : 0;
    }
    if (const std::int64_t* integer = state->asInteger()) {
        return *integer;
    }
    if (const double* real = state->asReal()) {
        // A real is truncated toward zero, so 0.5 reads as 0 (success). A non-finite or
        // out-of-range real gives none.
        return truncated(*real);
    }
    if (const std::string* text = state->asString()) {
        // A text counts only when it is wholly numeric: " 2 " gives 2, while "2x" gives none.
        if (isNumericText(*text)) {
            return truncated(platform::NumberText::leadingDouble(*text));
        }
    }
    // Any other kind, such as an array, a dictionary or non-numeric text, gives none, which
    // isSuccessReply treats as failure.
    return std::nullopt;
}

bool ManagerHttpBase::isSuccessReply(const std::optional<Value>& reply) {
    // Success needs a present dictionary whose state reads exactly 0; a state of none never equals
    // 0.
    return reply && reply->isDictionary() && replyState(*reply) == 0;
}

std::string ManagerHttpBase::replyText(const Value& field) {
    // Only text and number fields give text; booleans, null, arrays and dictionaries give an empty
    // string.
    if (field.isString() || field.isInteger() || field.isReal()) {
        return field.stringValue();
    }
    return {};
}

std::optional<std::string> ManagerHttpBase::keptText(const Value& reply, std::string_view key) {
    const std::string* text = reply[key].asString();
    // Empty or non-text values count as absent.
    if (text == nullptr || text->empty()) {
        return std::nullopt;
    }
    // A text longer than kMaxKeptTextBytes is refused whole rather than cut.
    if (text->size() > kMaxKeptTextBytes) {
        Log::warning("reply refused: its " + std::string(key) + " is " + std::to_string(text->size()) +
                     " bytes long, more than the " + std::to_string(kMaxKeptTextBytes) + " kept");
        return std::nullopt;
    }
    return *text;
}

}  // namespace marlevo
