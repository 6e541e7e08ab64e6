#pragma once

#include <any>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "platform/foundation/JsonElement.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Value.h"

namespace platform {

struct BundleInfo;
struct DeviceInfo;
class RequestQueue;

namespace detail {
class HeaderLines;
struct TransferRequest;
struct TransferResult;
struct JudgedReply;
class ReplyJudge;
class TransferDriver;
}  // namespace detail

// Request fields, sorted by key as the wire needs them.
using FormFields = std::map<std::string, std::string>;
using HeaderFields = std::vector<std::pair<std::string, std::string>>;

// Why a request failed. The message is short and never holds a request or reply body.
struct HttpError {
    enum class Kind {
        Transport,   // no usable reply: connection refused or dropped, TLS, a refused redirect...
        TimedOut,    // no progress for the time-out, or the whole request past its total limit
        Status,      // a reply outside 200-299
        MediaType,   // a non-empty reply of a media type not accepted
        Decoding,    // a reply that is not JSON with an object or an array at the top
        RefusedUrl,  // not an http or https URL; nothing was sent
    };
    Kind kind = Kind::Transport;
    long status = 0;  // the reply's HTTP status, 0 when no reply came
    std::string message;

    static std::string_view kindName(Kind kind);
};

// One request, as its sender sees it. url, method and the state may be read from any thread.
class HttpOperation {
public:
    enum class State { Queued, Running, Finished };

    HttpOperation(std::string method, std::string url);
    ~HttpOperation();
    HttpOperation(const HttpOperation&) = delete;
    HttpOperation& operator=(const HttpOperation&) = delete;

    // Operations of this process made and not yet finished: queued, on the wire, or with a reply
    // not yet handed to its callback. One dropped unfinished (its loop gone) stops counting.
    static std::size_t unfinishedCount();

    const std::string& method() const { return method_; }
    // The URL requested: the path resolved against the manager's base, or the text as given when
    // it could not be resolved.
    const std::string& url() const { return url_; }
    // Finished just before its callback runs on the main loop.
    State state() const { return state_.load(); }
    // The reply's HTTP status once the operation is finished; 0 before, or when no reply came.
    long statusCode() const { return status_.load(); }

private:
    friend class HttpRequestManager;
    void finish();

    const std::string method_;
    const std::string url_;
    std::string logPath_;  // the URL's path alone, what the log shows; set before it is queued
    std::atomic<State> state_{State::Queued};
    std::atomic<long> status_{0};
};

// The app's HTTP client: requests relative to a base URL on a queue of width 4, replies judged as
// the server protocol needs and handed back on the main run loop.
//
// Transfers run on the main loop itself (libcurl's multi interface, its sockets watched by the
// loop): no request has a thread of its own, and connections are reused by later requests on the
// same loop. A reply body over 256 KiB is judged (JSON decoded) on a background thread, one for
// the loop, and handed back, so that the loop never stalls on it; smaller ones are judged in
// place. Callbacks, and whatever they keep alive, are released on the main loop's thread, and
// the judging thread is joined when the loop ends.
//
// Every request ends in exactly one call of its success or its failure callback (either may be
// empty), later, on the main loop given at creation, never inside the call that sent it. It runs
// even when the manager is gone by then; callbacks that must not keep an object alive capture a
// weak_ptr. Requests still queued when the manager goes are sent as places free up. When the main
// loop ends, transfers in flight are dropped at once and nothing runs. The manager is made and
// used on the main loop's thread.
//
// On the wire: only http and https (redirects too), certificate and host checks on, no cookies,
// the default headers on every request, a time-out of N seconds without progress besides a total
// time limit, a reply body of at most 32 MiB, and a form POST redirected only to the same scheme,
// host and port. The log shows method, URL path and outcome, never a body.
class HttpRequestManager {
public:
    using Success = std::function<void(const std::shared_ptr<HttpOperation>&, const std::optional<Value>&)>;
    using DataSuccess =
        std::function<void(const std::shared_ptr<HttpOperation>&, const std::vector<std::uint8_t>&)>;
    using Failure = std::function<void(const std::shared_ptr<HttpOperation>&, const HttpError&)>;
    // What the sender makes of a JSON reply, run where the reply is judged: on the judging thread
    // for a body over 256 KiB, else on the main loop's. It gets the root of the parsed reply (Missing
    // for an empty body), valid during the call, and holds data only, as what it returns does.
    using Decode = std::function<std::any(const JsonElement& root)>;
    using DecodedSuccess = std::function<void(const std::shared_ptr<HttpOperation>&, const std::any&)>;

    static constexpr double kDefaultTimeout = 10;
    static constexpr double kDefaultTotalTimeLimit = 60;
    static constexpr std::size_t kQueueWidth = 4;
    // Reply bodies larger than this fail the request; reading stops there.
    static constexpr std::size_t kMaxReplyBodyBytes = 32 * 1024 * 1024;
    // Reply bodies larger than this are judged away from the main loop's thread.
    static constexpr std::size_t kBackgroundJudgementBytes = 256 * 1024;

    // On the current environment: its main loop, and default headers from its bundle and device.
    static std::shared_ptr<HttpRequestManager> create(std::string_view baseURL);
    static std::shared_ptr<HttpRequestManager> create(std::string_view baseURL, RunLoop& mainLoop,
                                                      HeaderFields defaultHeaders);
    ~HttpRequestManager();
    HttpRequestManager(const HttpRequestManager&) = delete;
    HttpRequestManager& operator=(const HttpRequestManager&) = delete;

    // The base URL normalised by Url::normalizedBase; "" when none was given or it is not a URL
    // (then only absolute http and https URLs can be requested).
    const std::string& baseURL() const { return baseURL_; }
    const HeaderFields& defaultHeaders() const { return defaultHeaders_; }

    // Seconds without progress before a request fails; 10 by default: the request fails once no
    // byte of it has gone out or come in for that long (connecting included), measured on the
    // main loop's clock. Applies to requests sent afterwards. A value that is not positive is
    // refused with a log line.
    double timeoutInterval() const { return timeout_; }
    void setTimeoutInterval(double seconds);

    // Seconds a whole request may take, however steadily its reply comes; 60 by default. A reply
    // that trickles or never ends fails with a time-out once it is reached (measured on the main
    // loop's clock; the message names the limit). Applies to requests sent afterwards; a value that
    // is not positive is refused with a log line.
    double totalTimeLimit() const { return totalTimeLimit_; }
    void setTotalTimeLimit(double seconds);

    // Media types a non-empty JSON reply may have, compared in lower case and without parameters;
    // {"text/html"} by default.
    const std::set<std::string>& acceptableContentTypes() const { return *acceptableContentTypes_; }
    void setAcceptableContentTypes(const std::set<std::string>& types);

    // Width 4; suspend it to hold back requests not yet started.
    RequestQueue& operationQueue() { return *queue_; }

    // A form POST of the fields to the path resolved against the base URL. Success needs a status
    // in 200-299 and, for a non-empty body, an accepted media type; then an empty or all-white-space
    // body gives no value, and any other body must be JSON with an object or an array at the top
    // (its value). Anything else fails.
    std::shared_ptr<HttpOperation> POST(std::string_view path, const FormFields& fields, Success success,
                                        Failure failure);

    // The same POST, its reply handed to decode where it is judged and what that made to success.
    std::shared_ptr<HttpOperation> decodedPOST(std::string_view path, const FormFields& fields, Decode decode,
                                               DecodedSuccess success, Failure failure);

    // A GET of raw bytes: success for any status in 200-299 and any media type.
    std::shared_ptr<HttpOperation> GET(std::string_view path, DataSuccess success, Failure failure);

    // "k=v" pairs in the map's (byte) order joined by "&", keys and values percent-encoded: every
    // byte but A-Z a-z 0-9 - . _ ~ as %XX in upper case (space is %20); keys keep "[" and "]".
    static std::string formEncode(const FormFields& fields);

    // Accept-Language and User-Agent for the bundle and device.
    static HeaderFields defaultHeaders(const BundleInfo& bundle, const DeviceInfo& device);
    // "zh-CN;q=1, en;q=0.9": the first six languages, q from 1 down to 0.5.
    static std::string acceptLanguage(const std::vector<std::string>& languages);
    // "marlevo/1.0.0 (iPhone; iOS 8.4; Scale/2.00)", in printable ASCII (Latin letters lose
    // their accents; other characters are dropped).
    static std::string userAgent(const BundleInfo& bundle, const DeviceInfo& device);

private:
    // Turns a finished transfer into what its callbacks get. Holds data only: it runs, and is
    // released, on the judging thread for a large body, else on the main loop's thread.
    using Judgement = std::function<detail::JudgedReply(detail::TransferResult&&)>;
    // Logs the outcome, finishes the operation and calls one of its callbacks; holds them. Runs,
    // and is released, on the main loop's thread only.
    using Delivery = std::function<void(const std::shared_ptr<HttpOperation>&, const detail::JudgedReply&)>;

    // A path resolved against the base URL once, kept for the requests that follow.
    struct Target {
        std::optional<std::string> url;  // std::nullopt when it cannot be resolved
        bool isHttp = false;
        std::string logPath;
    };
    static constexpr std::size_t kMaxTargets = 256;

    HttpRequestManager(std::string_view baseURL, RunLoop& mainLoop, HeaderFields defaultHeaders);
    const Target& target(std::string_view path);
    std::shared_ptr<HttpOperation> send(std::string method, std::string_view path, std::string body,
                                        Judgement judgement, Delivery delivery);
    // The header lines of every request of a method, made once.
    std::shared_ptr<const detail::HeaderLines> headerLines(bool forPost);
    template <typename Payload>
    static Delivery delivery(
        std::function<void(const std::shared_ptr<HttpOperation>&, const Payload&)> success, Failure failure);

    std::string baseURL_;
    std::map<std::string, Target, std::less<>> targets_;
    HeaderFields defaultHeaders_;
    std::shared_ptr<const detail::HeaderLines> postHeaderLines_;
    std::shared_ptr<const detail::HeaderLines> getHeaderLines_;
    double timeout_ = kDefaultTimeout;
    double totalTimeLimit_ = kDefaultTotalTimeLimit;
    // Shared with the judgements of requests in flight, which keep the types they were sent with.
    std::shared_ptr<const std::set<std::string>> acceptableContentTypes_ =
        std::make_shared<const std::set<std::string>>(std::set<std::string>{"text/html"});
    RunLoop::Poster mainLoop_;
    std::weak_ptr<detail::TransferDriver> driver_;
    std::shared_ptr<RequestQueue> queue_;
    // The loop's: it judges large replies on its thread.
    std::weak_ptr<detail::ReplyJudge> judge_;
};

}  // namespace platform
