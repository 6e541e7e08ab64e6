/*
 * Sends GET and form-encoded POST requests relative to a base URL: each becomes a job on a
 * width-limited request queue, and the job starts a transfer on the loop's driver. The finished
 * transfer is judged into a status plus either an HttpError or a payload, inline or on the reply
 * judge when its body is large. A delivery then logs it, finishes the operation and calls the
 * success or failure callback. The manager caches resolved targets and header lines, while jobs
 * hold the driver and judge only weakly, so they can run and answer after the manager is gone.
 * Helpers make header values printable ASCII and check JSON replies, and a global counter tracks
 * operations not yet finished.
 */
#include "platform/net/HttpRequestManager.h"

#include <atomic>

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "platform/foundation/AppEnvironment.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/JsonDocument.h"
#include "platform/foundation/Log.h"
#include "platform/net/CurlTransfer.h"
#include "platform/net/ReplyJudge.h"
#include "platform/net/RequestQueue.h"
#include "platform/net/TransferDriver.h"
#include "platform/net/Url.h"

namespace platform {

using detail::JudgedReply;
using detail::TransferRequest;
using detail::TransferResult;

namespace {

// Each language after the first lowers q by 0.1, so the sixth gets 0.5 and no language reaches
// q=0.
constexpr std::size_t kMaxLanguages = 6;  // q = 1, 0.9, ... 0.5
constexpr const char* kFormContentType = "application/x-www-form-urlencoded";

// One ASCII letter per code point from U+00C0 to U+017F: '*' marks the ones written with two
// (kLatinPairs), '-' the ones dropped.
constexpr std::string_view kLatinLetters =
    "AAAAAA*CEEEEIIII"
    "DNOOOOOxOUUUUY**"   // U+00D0
    "aaaaaa*ceeeeiiii"   // U+00E0
    "dnooooo-ouuuuy*y"   // U+00F0
    "AaAaAaCcCcCcCcDd"   // U+0100
    "DdEeEeEeEeEeGgGg"   // U+0110
    "GgGgHhHhIiIiIiIi"   // U+0120
    "Ii**JjKkkLlLlLlL"   // U+0130
    "lLlNnNnNn*NnOoOo"   // U+0140
    "Oo**RrRrRrSsSsSs"   // U+0150
    "SsTtTtTtUuUuUuUu"   // U+0160
    "UuUuWwYyYZzZzZzs";  // U+0170
// The letters written for each code point marked '*' in kLatinLetters; appendAscii scans this list
// linearly.
constexpr std::pair<char32_t, std::string_view> kLatinPairs[] = {
    {0xC6, "AE"},  {0xDE, "TH"},  {0xDF, "ss"},  {0xE6, "ae"},  {0xFE, "th"},
    {0x132, "IJ"}, {0x133, "ij"}, {0x149, "'n"}, {0x152, "OE"}, {0x153, "oe"},
};

// Appends c to out as ASCII: printable ASCII as itself, U+00C0 to U+017F through the table at
// index c - 0xC0 (U+0100 gives 64, the first entry of the fifth row), anything else as nothing.
void appendAscii(std::string& out, char32_t c) {
    if (c >= 0x20 && c < 0x7F) {
        out += static_cast<char>(c);
        return;
    }
    if (c < 0xC0 || c > 0x17F) {
        return;  // control characters, symbols and every other script: dropped
    }
    // The range test above keeps the index within 0 to 191, the table's 12 rows of 16.
    const char letter = kLatinLetters[c - 0xC0];
    // A '*' code point writes the pair listed for it, and nothing if kLatinPairs lacks it.
    if (letter == '*') {
        for (const auto& [codePoint, letters] : kLatinPairs) {
            if (codePoint == c) {
                out += letters;
            }
        }
    } else if (letter != '-') {
        out += letter;
    }
}

// UTF-8 text as printable ASCII for a header value. Bytes that are not UTF-8 are dropped.
std::string asciiHeaderText(std::string_view text) {
    std::string out;
    // One UTF-8 sequence per step. The lead byte sets its length (0xxxxxxx 1, 110xxxxx 2, 1110xxxx
    // 3, 11110xxx 4); a stray continuation byte or any other lead gets 0.
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80           ? 1
                                   : (lead >> 5) == 0x6  ? 2
                                   : (lead >> 4) == 0xE  ? 3
                                   : (lead >> 3) == 0x1E ? 4
                                                         : 0;
        // A bad lead, or a sequence cut off by the end of the text, skips just that byte, so
        // decoding picks up again at the next one.
        if (length == 0 || i + length > text.size()) {
            ++i;
            continue;
        }
        // 0x7F >> length keeps the lead's payload bits: 0x1F for 2, 0x0F for 3, 0x07 for 4. For C3
        // A9: 0xC3 & 0x1F = 0x03, then (0x03 << 6) | 0x29 = 0xE9.
        char32_t c = length == 1 ? lead : lead & (0x7F >> length);
        bool valid = true;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            valid = valid && (next >> 6) == 0x2;
            c = (c << 6) | (next & 0x3F);
        }
        // A following byte that is not 10xxxxxx fails the sequence, but only the lead is skipped;
        // the bytes after it are tried as leads in turn.
        if (!valid) {
            ++i;
            continue;
        }
        appendAscii(out, c);
        i += length;
    }
    return out;
}

// Folds only A-Z, through unsigned char, so bytes above 0x7F pass unchanged.
std::string lowercase(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) {
        return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    });
    return out;
}

bool isJsonWhiteSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// "Text/HTML; charset=utf-8" -> "text/html".
std::string mediaTypeOf(std::string_view contentType) {
    // The text before the first ';' (all of it when there is none), trimmed and lower-cased, so
    // parameters and case never decide a match.
    std::string_view type = contentType.substr(0, contentType.find(';'));
    while (!type.empty() && (type.front() == ' ' || type.front() == '\t')) {
        type.remove_prefix(1);
    }
    while (!type.empty() && (type.back() == ' ' || type.back() == '\t')) {
        type.remove_suffix(1);
    }
    return lowercase(type);
}

// What POST and GET both refuse: no usable reply, or a status outside 200-299.
std::optional<HttpError> transferError(const TransferResult& result) {
    // The outcome is checked before the status. Timed-out and failed transfers keep whatever
    // status they got, a total-limit overrun is reported as TimedOut with the transfer's own
    // message, and a refused URL always reports 0.
    switch (result.outcome) {
        case TransferResult::Outcome::TimedOut:
            return HttpError{HttpError::Kind::TimedOut, result.status, "no progress within the time-out"};
        case TransferResult::Outcome::OverTotalLimit:
            return HttpError{HttpError::Kind::TimedOut, result.status, result.error};
        case TransferResult::Outcome::Failed:
            return HttpError{HttpError::Kind::Transport, result.status, result.error};
        case TransferResult::Outcome::Refused:
            return HttpError{HttpError::Kind::RefusedUrl, 0, result.error};
        case TransferResult::Outcome::Completed:
            break;
    }
    // Only a Completed transfer reaches this; a completed 304 or 404, for example, becomes a
    // Status error carrying that code.
    if (result.status < 200 || result.status > 299) {
        return HttpError{HttpError::Kind::Status, result.status,
                         "HTTP status " + std::to_string(result.status)};
    }
    return std::nullopt;
}

// What a JSON reply is refused for before its text is read: the transfer, or its media type.
std::optional<HttpError> jsonReplyError(const TransferResult& result,
                                        const std::set<std::string>& acceptable) {
    if (auto error = transferError(result)) {
        return error;
    }
    // An empty body needs no media type, so a completed 204 without Content-Type passes here and
    // is judged blank afterwards.
    if (!result.body.empty()) {
        if (!result.contentType) {
            return HttpError{HttpError::Kind::MediaType, result.status, "a reply body without a media type"};
        }
        // Normalised as setAcceptableContentTypes normalises, so "Application/JSON; charset=utf-8"
        // matches "application/json"; the type in the message is made printable ASCII.
        const std::string type = mediaTypeOf(*result.contentType);
        if (!acceptable.contains(type)) {
            return HttpError{HttpError::Kind::MediaType, result.status,
                             "media type \"" + asciiHeaderText(type) + "\" is not accepted"};
        }
    }
    return std::nullopt;
}

// True for an empty body too: all_of over no bytes holds.
bool isBlank(const std::string& body) {
    return std::all_of(body.begin(), body.end(), isJsonWhiteSpace);
}

HttpError notObjectOrArray(long status, std::string_view kind) {
    return HttpError{HttpError::Kind::Decoding, status,
                     "the reply is a JSON " + std::string(kind) + ", not an object or an array"};
}

// The reply judged as the server protocol needs it.
std::variant<std::optional<Value>, HttpError> judgeJsonReply(const TransferResult& result,
                                                             const std::set<std::string>& acceptable) {
    if (auto error = jsonReplyError(result, acceptable)) {
        return *error;
    }
    // A blank body is a success with no value, not a decoding error.
    if (isBlank(result.body)) {
        return std::optional<Value>();
    }
    std::optional<Value> value = Json::parse(result.body);
    if (!value) {
        return HttpError{HttpError::Kind::Decoding, result.status, "the reply is not JSON"};
    }
    // A bare number, string, bool or null parses but is refused as a Decoding error naming its
    // kind.
    if (!value->isDictionary() && !value->isArray()) {
        return notObjectOrArray(result.status, Value::kindName(value->kind()));
    }
    return value;
}

// The kind of Value a scalar decodes to.
Value::Kind scalarKind(const JsonElement& element) {
    switch (element.kind()) {
        case JsonElement::Kind::Bool:
            return Value::Kind::Bool;
        case JsonElement::Kind::Integer:
            return Value::Kind::Integer;
        case JsonElement::Kind::Real:
            return Value::Kind::Real;
        case JsonElement::Kind::Text:
            return Value::Kind::String;
        default:
            return Value::Kind::Null;
    }
}

// The same judgement, the parsed reply handed to the sender's decode step instead of made a Value.
std::variant<std::any, HttpError> decodeJsonReply(const TransferResult& result,
                                                  const std::set<std::string>& acceptable,
                                                  const HttpRequestManager::Decode& decode) {
    if (auto error = jsonReplyError(result, acceptable)) {
        return *error;
    }
    // decode is handed a default JsonElement for a blank body and must accept it; the std::any it
    // returns is delivered as the payload.
    if (isBlank(result.body)) {
        return decode(JsonElement());
    }
    // Parsed as a JsonDocument and handed to decode as its root element, not turned into a Value
    // as POST does.
    const std::optional<JsonDocument> document = JsonDocument::parse(result.body);
    if (!document) {
        return HttpError{HttpError::Kind::Decoding, result.status, "the reply is not JSON"};
    }
    const JsonElement root = document->root();
    if (!root.isObject() && !root.isArray()) {
        return notObjectOrArray(result.status, Value::kindName(scalarKind(root)));
    }
    return decode(root);
}

void logOutcome(const std::string& method, const std::string& path, long status,
                const std::optional<HttpError>& error) {
    // One line built in one buffer: every request writes it.
    std::string line;
    line.reserve(32 + method.size() + path.size());
    line.append("HTTP ").append(method).append(" ").append(path);
    if (!error) {
        char number[24];
        // to_chars writes no terminator, so only the digits up to end are appended; 24 bytes hold
        // any long.
        const auto end = std::to_chars(number, number + sizeof number, status).ptr;
        Log::info(line.append(": ").append(number, end));
        return;
    }
    line.append(" failed (").append(HttpError::kindName(error->kind));
    // A Status error's message already holds its code, and 0 means no reply came, so the code is
    // added only for other kinds with a reply, e.g. "(transport, HTTP 503)".
    if (error->status != 0 && error->kind != HttpError::Kind::Status) {
        line += ", HTTP " + std::to_string(error->status);
    }
    Log::warning(line + "): " + error->message);
}

}  // namespace

std::string_view HttpError::kindName(Kind kind) {
    switch (kind) {
        case Kind::Transport:
            return "transport";
        case Kind::TimedOut:
            return "time-out";
        case Kind::Status:
            return "status";
        case Kind::MediaType:
            return "media type";
        case Kind::Decoding:
            return "decoding";
        case Kind::RefusedUrl:
            return "refused URL";
    }
    // Reached only for a value outside the enumerators.
    return "unknown";
}

std::shared_ptr<HttpRequestManager> HttpRequestManager::create(std::string_view baseURL) {
    // Takes the main loop, bundle and device from the current app environment.
    AppEnvironment& environment = AppEnvironment::current();
    return create(baseURL, environment.mainLoop(),
                  defaultHeaders(environment.bundle(), environment.device()));
}

std::shared_ptr<HttpRequestManager> HttpRequestManager::create(std::string_view baseURL, RunLoop& mainLoop,
                                                               HeaderFields defaultHeaders) {
    return std::shared_ptr<HttpRequestManager>(
        new HttpRequestManager(baseURL, mainLoop, std::move(defaultHeaders)));
}

HttpRequestManager::HttpRequestManager(std::string_view baseURL, RunLoop& mainLoop,
                                       HeaderFields defaultHeaders)
    : defaultHeaders_(std::move(defaultHeaders)),
      mainLoop_(mainLoop.poster()),
      driver_(detail::TransferDriver::forLoop(mainLoop)),
      queue_(RequestQueue::create(kQueueWidth)),
      judge_(detail::ReplyJudge::forLoop(mainLoop)) {
    // An empty base URL, or one that does not normalise (which is logged), leaves baseURL_ as it
    // was; target() then resolves every path against it.
    if (!baseURL.empty()) {
        if (auto normalized = Url::normalizedBase(baseURL)) {
            baseURL_ = std::move(*normalized);
        } else {
            Log::error("HttpRequestManager: the base URL is not a URL; only absolute URLs can be requested");
        }
    }
}

// Requests still queued go out as places free up; the running ones keep the queue alive.
HttpRequestManager::~HttpRequestManager() {
    // Once the driver has expired, every job returns at once without running, so the queue is left
    // as it is.
    if (!driver_.expired()) {
        queue_->setSuspended(false);
    }
}

void HttpRequestManager::setTotalTimeLimit(double seconds) {
    // The negated test refuses zero, negatives and NaN alike, and the previous limit stays.
    if (!(seconds > 0)) {
        Log::error("HttpRequestManager: refused a total time limit of " + std::to_string(seconds) + " s");
        return;
    }
    totalTimeLimit_ = seconds;
}

void HttpRequestManager::setTimeoutInterval(double seconds) {
    if (!(seconds > 0)) {
        Log::error("HttpRequestManager: refused a time-out of " + std::to_string(seconds) + " s");
        return;
    }
    timeout_ = seconds;
}

void HttpRequestManager::setAcceptableContentTypes(const std::set<std::string>& types) {
    // Each type is normalised like a reply's media type, so entries differing only in case or
    // parameters collapse into one.
    std::set<std::string> accepted;
    for (const std::string& type : types) {
        accepted.insert(mediaTypeOf(type));
    }
    // A new set replaces the shared one instead of changing it, so requests already sent keep
    // judging against the set they captured.
    acceptableContentTypes_ = std::make_shared<const std::set<std::string>>(std::move(accepted));
}

std::shared_ptr<HttpOperation> HttpRequestManager::POST(std::string_view path, const FormFields& fields,
                                                        Success success, Failure failure) {
    return send(
        "POST", path, formEncode(fields),
        [acceptable = acceptableContentTypes_](TransferResult&& result) {
            JudgedReply judged{result.status, {}};
            auto outcome = judgeJsonReply(result, *acceptable);
            // The two alternatives map onto the reply's outcome: a Value, possibly empty, or an
            // HttpError.
            if (auto* value = std::get_if<std::optional<Value>>(&outcome)) {
                judged.outcome = std::move(*value);
            } else {
                judged.outcome = std::get<HttpError>(std::move(outcome));
            }
            return judged;
        },
        delivery<std::optional<Value>>(std::move(success), std::move(failure)));
}

std::shared_ptr<HttpOperation> HttpRequestManager::decodedPOST(std::string_view path,
                                                               const FormFields& fields, Decode decode,
                                                               DecodedSuccess success, Failure failure) {
    return send(
        "POST", path, formEncode(fields),
        [acceptable = acceptableContentTypes_, decode = std::move(decode)](TransferResult&& result) {
            JudgedReply judged{result.status, {}};
            auto outcome = decodeJsonReply(result, *acceptable, decode);
            if (auto* decoded = std::get_if<std::any>(&outcome)) {
                judged.outcome = std::move(*decoded);
            } else {
                judged.outcome = std::get<HttpError>(std::move(outcome));
            }
            return judged;
        },
        delivery<std::any>(std::move(success), std::move(failure)));
}

namespace {
// Counts operations made but not yet finished, across every manager and thread.
std::atomic<std::size_t> unfinishedOperations{0};
}  // namespace

HttpOperation::HttpOperation(std::string method, std::string url)
    : method_(std::move(method)), url_(std::move(url)) {
    // Counted from construction, so a refused request stays counted until its posted delivery
    // finishes it.
    ++unfinishedOperations;
}

HttpOperation::~HttpOperation() {
    // An operation destroyed unfinished, such as one whose job found the loop gone, still leaves
    // the count; a finished one has already left it.
    if (state_.load() != State::Finished) {
        --unfinishedOperations;
    }
}

std::size_t HttpOperation::unfinishedCount() {
    return unfinishedOperations.load();
}

void HttpOperation::finish() {
    // exchange lets only the first call, from any thread, decrement; later calls and the
    // destructor do nothing.
    if (state_.exchange(State::Finished) != State::Finished) {
        --unfinishedOperations;
    }
}

std::shared_ptr<HttpOperation> HttpRequestManager::GET(std::string_view path, DataSuccess success,
                                                       Failure failure) {
    return send(
        "GET", path, {},
        [](TransferResult&& result) {
            JudgedReply judged{result.status, {}};
            if (auto error = transferError(result)) {
                judged.outcome = std::move(*error);
            } else {
                // GET hands over the body of any 2xx reply as bytes, whatever its media type; no
                // JSON judgement applies.
                judged.outcome = std::vector<std::uint8_t>(result.body.begin(), result.body.end());
            }
            return judged;
        },
        delivery<std::vector<std::uint8_t>>(std::move(success), std::move(failure)));
}

std::shared_ptr<HttpOperation> HttpRequestManager::send(std::string method, std::string_view path,
                                                        std::string body, Judgement judgement,
                                                        Delivery delivery) {
    // resolved refers into the target cache and is read only here, before another target() call
    // could clear it.
    const Target& resolved = target(path);
    // A path that does not resolve stays the operation's URL, so its failure still names it.
    auto operation = std::make_shared<HttpOperation>(method, resolved.url.value_or(std::string(path)));
    operation->logPath_ = resolved.logPath;
    // Refused before the queue, yet the judgement still runs on a Refused result, so the failure
    // takes the same delivery and log; it is posted to the main loop rather than delivered here.
    if (!resolved.url || !resolved.isHttp) {
        TransferResult refused;
        refused.outcome = TransferResult::Outcome::Refused;
        refused.error = resolved.url ? "only http and https URLs are fetched" : "not a URL";
        mainLoop_.post(
            [operation, judgement = std::move(judgement), delivery = std::move(delivery),
             refused = std::move(refused)]() mutable { delivery(operation, judgement(std::move(refused))); });
        return operation;
    }
    // Only POST gets the header lines that carry the form Content-Type.
    const bool isPost = method == "POST";
    // The time-out, total limit and body cap are copied now, so later setter calls affect only
    // later requests.
    TransferRequest request{std::move(method), *resolved.url,   headerLines(isPost), std::move(body),
                            timeout_,          totalTimeLimit_, kMaxReplyBodyBytes};
    // The job holds no reference to the manager: it runs, and answers, after the manager is gone.
    queue_->add([operation, request = std::move(request), judgement = std::move(judgement),
                 delivery = std::move(delivery), driver = driver_,
                 judge = judge_](RequestQueue::Ended ended) mutable {
        auto running = driver.lock();
        if (!running) {
            return;  // the loop is gone: nothing can run or answer
        }
        // Running is set only when the queue lets the job start.
        operation->state_ = HttpOperation::State::Running;
        detail::startTransfer(
            *running, std::move(request),
            [operation, judgement = std::move(judgement), delivery = std::move(delivery), judge,
             ended = std::move(ended)](TransferResult&& result) mutable {
                // The queue place is freed as soon as the transfer ends, before judging, so
                // judging a large body does not hold back the next request.
                ended();
                // Bodies above kBackgroundJudgementBytes are judged on the reply judge and
                // delivered from its second callback; smaller ones, or any once the judge is gone,
                // are judged right here.
                if (result.body.size() > kBackgroundJudgementBytes) {
                    if (auto away = judge.lock()) {
                        away->judge(
                            [judgement = std::move(judgement), result = std::move(result)]() mutable {
                                return judgement(std::move(result));
                            },
                            [operation, delivery = std::move(delivery)](const JudgedReply& reply) {
                                delivery(operation, reply);
                            });
                        return;
                    }
                }
                delivery(operation, judgement(std::move(result)));
            });
    });
    return operation;
}

std::shared_ptr<const detail::HeaderLines> HttpRequestManager::headerLines(bool forPost) {
    std::shared_ptr<const detail::HeaderLines>& lines = forPost ? postHeaderLines_ : getHeaderLines_;
    if (!lines) {  // made on first use, and again after libcurl could not hold them
        HeaderFields headers = defaultHeaders_;
        if (forPost) {
            headers.emplace_back("Content-Type", kFormContentType);
        }
        // One cached set per method: the POST set adds the form Content-Type to the defaults.
        lines = detail::HeaderLines::make(headers, forPost);
    }
    return lines;
}

const HttpRequestManager::Target& HttpRequestManager::target(std::string_view path) {
    // Looked up by path text, so a path used again reuses its resolved URL and log path.
    if (auto it = targets_.find(path); it != targets_.end()) {
        return it->second;
    }
    if (targets_.size() >= kMaxTargets) {
        targets_.clear();  // paths made from data; the app's own few come back at once
    }
    Target made;
    made.url = Url::resolve(baseURL_, path);
    // isHttp is false whenever resolution failed; send() checks url first to tell "not a URL" from
    // a refused scheme.
    made.isHttp = made.url && Url::isHttp(*made.url);
    // logPath is what logOutcome writes in place of the full URL.
    made.logPath = Url::path(made.url.value_or(std::string(path)));
    return targets_.emplace(std::string(path), std::move(made)).first->second;
}

template <typename Payload>
HttpRequestManager::Delivery HttpRequestManager::delivery(
    std::function<void(const std::shared_ptr<HttpOperation>&, const Payload&)> success, Failure failure) {
    return [success = std::move(success), failure = std::move(failure)](
               const std::shared_ptr<HttpOperation>& operation, const JudgedReply& reply) {
        // The outcome holds an HttpError or the Payload this delivery was made for, as the
        // matching judgement sets it.
        const HttpError* error = std::get_if<HttpError>(&reply.outcome);
        logOutcome(operation->method(), operation->logPath_, reply.status,
                   error ? std::optional<HttpError>(*error) : std::nullopt);
        operation->status_ = reply.status;
        // finish() runs before the callbacks, so unfinishedCount() already leaves this operation
        // out when they run.
        operation->finish();
        if (error) {
            // Missing callbacks are allowed: the reply is still logged and the operation finished.
            if (failure) {
                failure(operation, *error);
            }
        } else if (success) {
            success(operation, std::get<Payload>(reply.outcome));
        }
    };
}

std::string HttpRequestManager::formEncode(const FormFields& fields) {
    // Each field adds its key, its value, '=' and '&': {a:b, c:d} reserves 8 for "a=b&c=d", which
    // is 7.
    std::size_t plain = 0;  // the size when nothing needs escaping, room enough most of the time
    for (const auto& [key, value] : fields) {
        plain += key.size() + value.size() + 2;
    }
    std::string body;
    body.reserve(plain);
    for (const auto& [key, value] : fields) {
        if (!body.empty()) {
            body += '&';
        }
        // A key keeps its brackets ("LIST[0]"), as the server reads them.
        Url::appendPercentEncoded(body, key, "[]");
        body += '=';
        // Values are encoded with no extra characters kept as they are.
        Url::appendPercentEncoded(body, value);
    }
    return body;
}

HeaderFields HttpRequestManager::defaultHeaders(const BundleInfo& bundle, const DeviceInfo& device) {
    HeaderFields headers;
    // Accept-Language is left out when no language is preferred; User-Agent is always sent.
    if (std::string languages = acceptLanguage(device.preferredLanguages); !languages.empty()) {
        headers.emplace_back("Accept-Language", std::move(languages));
    }
    headers.emplace_back("User-Agent", userAgent(bundle, device));
    return headers;
}

std::string HttpRequestManager::acceptLanguage(const std::vector<std::string>& languages) {
    std::string header;
    for (std::size_t i = 0; i < languages.size() && i < kMaxLanguages; ++i) {
        char quality[16];
        // "%0.1g" prints 1 for the first language and 0.9, 0.8 and so on after it, giving "en;q=1,
        // fr;q=0.9".
        std::snprintf(quality, sizeof quality, "%0.1g", 1.0 - 0.1 * static_cast<double>(i));
        if (!header.empty()) {
            header += ", ";
        }
        header += languages[i] + ";q=" + quality;
    }
    // The whole header is reduced to printable ASCII, so a tag's other characters are dropped
    // instead of reaching the header.
    return asciiHeaderText(header);
}

std::string HttpRequestManager::userAgent(const BundleInfo& bundle, const DeviceInfo& device) {
    // Falls back to the bundle identifier when there is no executable name.
    const std::string& name = bundle.executableName.empty() ? bundle.identifier : bundle.executableName;
    char scale[32];
    // Always two decimals: a scale of 2 gives "Scale/2.00".
    std::snprintf(scale, sizeof scale, "%0.2f", device.screenScale);
    return asciiHeaderText(name + "/" + bundle.version + " (" + device.model + "; iOS " +
                           device.systemVersion + "; Scale/" + scale + ")");
}

}  // namespace platform
