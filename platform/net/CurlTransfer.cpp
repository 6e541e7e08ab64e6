#include "platform/net/CurlTransfer.h"

#include <curl/curl.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>

namespace platform::detail {

namespace {

constexpr long kMaxRedirects = 10;

// The calling thread's curl handle, made on first use and released when the thread ends.
struct ThreadHandle {
    CURL* curl = nullptr;
    ~ThreadHandle() {
        if (curl != nullptr) {
            curl_easy_cleanup(curl);
        }
    }
};
thread_local ThreadHandle threadHandle;

CURL* handleForThisThread() {
    if (threadHandle.curl == nullptr) {
        threadHandle.curl = curl_easy_init();
    } else {
        curl_easy_reset(threadHandle.curl);  // keeps the connection, DNS and TLS session caches
    }
    return threadHandle.curl;
}

struct HeaderListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using HeaderListHandle = std::unique_ptr<curl_slist, HeaderListDeleter>;

std::size_t appendToBody(char* data, std::size_t size, std::size_t count, void* body) {
    static_cast<std::string*>(body)->append(data, size * count);
    return size * count;
}

void initializeCurl() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

TransferResult performTransfer(const TransferRequest& request) {
    TransferResult result;
    initializeCurl();
    CURL* curl = handleForThisThread();
    if (curl == nullptr) {
        result.error = "libcurl could not make a handle";
        return result;
    }

    HeaderListHandle headers;
    auto addHeader = [&headers](const std::string& line) {
        // On success curl gives back the head of the list (new when the list was empty).
        curl_slist* head = curl_slist_append(headers.get(), line.c_str());
        if (head == nullptr) {
            return false;
        }
        (void)headers.release();
        headers.reset(head);
        return true;
    };
    bool headersMade = true;
    for (const auto& [name, value] : request.headers) {
        headersMade = headersMade && addHeader(name + ": " + value);
    }
    if (request.method == "POST") {
        headersMade = headersMade && addHeader("Expect:");  // send the body at once, no "100 Continue"
    }
    if (!headersMade) {
        result.error = "libcurl could not hold the headers";
        return result;
    }

    char errorText[CURL_ERROR_SIZE] = {};
    const double timeout = request.timeout > 0 ? request.timeout : 10;
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, kMaxRedirects);
    // "Without progress": the connection must be made within the time-out, and afterwards the
    // transfer must not go slower than one byte per second for that long.
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS,
                     std::max(1L, std::lround(std::min(timeout, 1e6) * 1000)));
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME,
                     std::max(1L, std::lround(std::ceil(std::min(timeout, 1e6)))));
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());
    if (request.method == "POST") {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.data());
    } else {
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    }
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, appendToBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &result.body);

    const CURLcode code = curl_easy_perform(curl);

    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.status);
    char* contentType = nullptr;
    if (curl_easy_getinfo(curl, CURLINFO_CONTENT_TYPE, &contentType) == CURLE_OK && contentType != nullptr) {
        result.contentType = contentType;
    }
    if (code == CURLE_OK) {
        result.outcome = TransferResult::Outcome::Completed;
    } else {
        result.outcome = code == CURLE_OPERATION_TIMEDOUT ? TransferResult::Outcome::TimedOut
                                                          : TransferResult::Outcome::Failed;
        result.error = errorText[0] != '\0' ? errorText : curl_easy_strerror(code);
    }
    // The handle outlives this call: it must not point at the stack or at the freed header list.
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
    return result;
}

}  // namespace platform::detail
