#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

// One HTTP exchange over libcurl, for the network classes of this folder (not for the app).

namespace platform::detail {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

struct TransferRequest {
    std::string method;  // "GET" or "POST"
    std::string url;     // curl fetches only http and https, redirects included
    HeaderList headers;
    std::string body;     // POST only
    double timeout = 10;  // seconds without progress, not a total
};

struct TransferResult {
    // Refused: never sent (the caller would not send it); performTransfer never gives it.
    enum class Outcome { Completed, TimedOut, Failed, Refused };
    Outcome outcome = Outcome::Failed;
    std::string error;                       // what went wrong when not completed (never the body)
    long status = 0;                         // of the last reply, 0 when none came
    std::optional<std::string> contentType;  // as the server sent it, parameters included
    std::string body;
};

// Runs the exchange on the calling thread; blocks until it ends. Each thread keeps one curl handle
// for its transfers (and its connection and TLS session caches), released when the thread ends.
// The first call in the process initialises libcurl (curl_global_init, once).
TransferResult performTransfer(const TransferRequest& request);

}  // namespace platform::detail
