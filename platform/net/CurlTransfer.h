#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// One HTTP exchange over libcurl, for the network classes of this folder (not for the app).

struct curl_slist;

namespace platform::detail {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

// A request's header lines as libcurl takes them, made once and shared by every request that
// sends them: libcurl only reads them while a transfer runs.
class HeaderLines {
public:
    // "Name: value" lines, and for a POST the one that keeps curl from waiting for
    // "100 Continue"; nullptr when libcurl could not hold them.
    static std::shared_ptr<const HeaderLines> make(const HeaderList& headers, bool forPost);
    HeaderLines() = default;  // no lines
    ~HeaderLines();
    HeaderLines(const HeaderLines&) = delete;
    HeaderLines& operator=(const HeaderLines&) = delete;

    curl_slist* list() const { return list_; }

private:
    curl_slist* list_ = nullptr;
};

struct TransferRequest {
    std::string method;                          // "GET" or "POST"
    std::string url;                             // curl fetches only http and https, redirects included
    std::shared_ptr<const HeaderLines> headers;  // nullptr: the transfer fails at once
    std::string body;                            // POST only
    double timeout = 10;                         // seconds without progress
    double totalLimit = 60;                      // seconds for the whole exchange, on the loop's clock
    std::size_t maxBody = 0;                     // bytes of reply body at most; 0: no limit
};

struct TransferResult {
    // Refused: never sent (the caller would not send it); a transfer never gives it.
    // TimedOut: no progress for the time-out; OverTotalLimit: the whole exchange took too long.
    enum class Outcome { Completed, TimedOut, OverTotalLimit, Failed, Refused };
    Outcome outcome = Outcome::Failed;
    std::string error;                       // what went wrong when not completed (never the body)
    long status = 0;                         // of the last reply, 0 when none came
    std::optional<std::string> contentType;  // as the server sent it, parameters included
    std::string body;
};

// Runs the exchange on the loop's transfers (see TransferDriver) and calls done once, on the
// loop's thread, when it ends. A POST follows redirects only to the same scheme, host and port;
// any other redirect of a POST fails before anything is sent again. A body past maxBody fails
// the exchange at once, without reading on. If the loop ends first, done is never called.
// On the driver's loop thread only; done is never called inside this call.
class TransferDriver;
void startTransfer(TransferDriver& driver, TransferRequest request,
                   std::function<void(TransferResult&&)> done);

}  // namespace platform::detail
