#include "platform/net/CurlTransfer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "platform/foundation/BindWeak.h"
#include "platform/foundation/NumberText.h"
#include "platform/net/CurlUrlHandle.h"
#include "platform/net/HeaderText.h"
#include "platform/net/TransferDriver.h"

namespace platform::detail {

namespace {

// Body bytes taken in one turn of the loop; past it the transfer waits for the next turn, so that
// a large reply never holds the loop for long (first touches of fresh memory are slow).
constexpr std::size_t kMaxBodyBytesPerTurn = 128 * 1024;

long milliseconds(double seconds) {
    return std::max(1L, std::lround(std::min(seconds, 1e6) * 1000));
}

// scheme://host:port of a URL, the port spelled out; nullopt when it cannot be read.
std::optional<std::string> originOf(CURLU* url) {
    char* scheme = nullptr;
    char* host = nullptr;
    char* port = nullptr;
    std::optional<std::string> origin;
    if (curl_url_get(url, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
        curl_url_get(url, CURLUPART_HOST, &host, 0) == CURLUE_OK &&
        curl_url_get(url, CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) == CURLUE_OK) {
        std::string lowerHost(host);
        std::transform(lowerHost.begin(), lowerHost.end(), lowerHost.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        origin = std::string(scheme) + "://" + lowerHost + ":" + port;
    }
    curl_free(scheme);
    curl_free(host);
    curl_free(port);
    return origin;
}

// One exchange in flight: its easy handle and everything the handle points at.
class Exchange : public std::enable_shared_from_this<Exchange> {
public:
    Exchange(TransferRequest request, std::function<void(TransferResult&&)> done)
        : request_(std::move(request)), done_(std::move(done)) {}

    ~Exchange() {
        if (driver_ && easy_) {
            driver_->remove(easy_);
            driver_->giveBack(easy_, completed_);
        } else if (easy_) {
            curl_easy_cleanup(easy_);
        }
    }

    static void start(TransferDriver& driver, std::shared_ptr<Exchange> self) {
        Exchange& exchange = *self;
        exchange.driver_ = &driver;
        if (!exchange.configure()) {
            exchange.result_.error = "libcurl could not make a handle or hold the headers";
            auto done = std::move(exchange.done_);
            TransferResult result = std::move(exchange.result_);
            driver.post(
                [done = std::move(done), result = std::move(result)]() mutable { done(std::move(result)); });
            return;
        }
        CURL* easy = exchange.easy_;
        // The driver's done holds the exchange; the exchange dies once it has reported.
        std::shared_ptr<Exchange> owned = std::move(self);
        const bool added = exchange.driver_->add(
            easy,
            [owned](CURLcode code) mutable {
                owned->finish(code);
                owned.reset();  // the driver has removed the handle; it takes it back
            },
            exchange.idleTimeout());
        if (added && exchange.request_.totalLimit > 0) {
            exchange.overall_ = driver.loop().afterAsWatch(
                std::min(exchange.request_.totalLimit, 1e6),
                bindWeak(&exchange, [](Exchange& running) { running.totalLimitReached(); }));
        }
        if (!added) {
            exchange.result_.error = "libcurl refused the transfer";
            exchange.driver_ = nullptr;
            auto done = std::move(exchange.done_);
            driver.post([done = std::move(done), result = std::move(exchange.result_)]() mutable {
                done(std::move(result));
            });
        }
    }

private:
    double idleTimeout() const { return request_.timeout > 0 ? std::min(request_.timeout, 1e6) : 10; }

    bool configure() {
        easy_ = driver_->takeHandle();
        if (easy_ == nullptr) {
            return false;
        }
        if (!request_.headers) {
            return false;
        }
        // Every option is set, whatever its value: a handle may come with its last request's.
        CURL* curl = easy_;
        const double timeout = idleTimeout();
        curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText_);
        curl_easy_setopt(curl, CURLOPT_URL, request_.url.c_str());
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(curl, CURLOPT_MAXREDIRS, kMaxRedirects);
        // "Without progress": the connection must be made within the time-out, and no byte may
        // stand still for that long (the driver watches that).
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, milliseconds(timeout));
        // The limit of the whole exchange is the overall_ watch, on the loop's clock too.
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, 0L);
        curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE,
                         static_cast<curl_off_t>(request_.maxBody));  // 0: none
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, request_.headers->list());
        if (request_.method == "POST") {
            curl_easy_setopt(curl, CURLOPT_POST, 1L);
            curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE,
                             static_cast<curl_off_t>(request_.body.size()));
            curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request_.body.data());
        } else {
            curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
        }
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Exchange::onBody);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, this);
        curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &Exchange::onHeader);
        curl_easy_setopt(curl, CURLOPT_HEADERDATA, this);
        curl_easy_setopt(curl, CURLOPT_PRIVATE, this);
        return true;
    }

    static std::size_t onBody(char* data, std::size_t size, std::size_t count, void* self) {
        auto& exchange = *static_cast<Exchange*>(self);
        const std::size_t bytes = size * count;
        if (exchange.bytesThisTurn_ >= kMaxBodyBytesPerTurn) {
            exchange.resumeNextTurn();
            return CURL_WRITEFUNC_PAUSE;  // curl keeps these bytes and hands them over again
        }
        exchange.bytesThisTurn_ += bytes;
        if (exchange.request_.maxBody > 0 &&
            exchange.result_.body.size() + bytes > exchange.request_.maxBody) {
            exchange.tooLarge_ = true;
            return 0;  // curl stops the transfer
        }
        exchange.result_.body.append(data, bytes);
        return bytes;
    }

    void resumeNextTurn() {
        if (resumePosted_ || driver_ == nullptr) {
            return;
        }
        resumePosted_ = true;
        driver_->post([weak = weak_from_this()] {
            if (auto exchange = weak.lock(); exchange && exchange->easy_ != nullptr) {
                exchange->resumePosted_ = false;
                exchange->bytesThisTurn_ = 0;
                curl_easy_pause(exchange->easy_, CURLPAUSE_CONT);
            }
        });
    }

    static std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* self) {
        auto& exchange = *static_cast<Exchange*>(self);
        const std::size_t bytes = size * count;
        const std::string_view line(data, bytes);
        if (startsWithIgnoringCase(line, "HTTP/")) {
            const std::size_t space = line.find(' ');
            exchange.lineStatus_ = space == std::string_view::npos
                                       ? 0
                                       : std::atol(std::string(line.substr(space + 1, 3)).c_str());
        } else if (startsWithIgnoringCase(line, "content-length:")) {
            // Room for the whole body at once: growing it would copy what came so far, in one turn.
            const std::string length(trimmedHeaderText(line.substr(15)));
            char* end = nullptr;
            const unsigned long long declared = std::strtoull(length.c_str(), &end, 10);
            if (end != length.c_str() && *end == '\0' && declared <= exchange.request_.maxBody) {
                exchange.result_.body.reserve(static_cast<std::size_t>(declared));
            }
        } else if (exchange.request_.method == "POST" && exchange.lineStatus_ >= 300 &&
                   exchange.lineStatus_ < 400 && startsWithIgnoringCase(line, "location:")) {
            if (!exchange.isSameOrigin(std::string(trimmedHeaderText(line.substr(9))))) {
                exchange.refusedRedirect_ = true;
                return 0;  // curl stops before following: nothing is sent again
            }
        }
        return bytes;
    }

    bool isSameOrigin(const std::string& location) {
        char* effective = nullptr;
        curl_easy_getinfo(easy_, CURLINFO_EFFECTIVE_URL, &effective);
        CurlUrlHandle from(curl_url());
        CurlUrlHandle to(curl_url());
        if (!from || !to || effective == nullptr ||
            curl_url_set(from.get(), CURLUPART_URL, effective, 0) != CURLUE_OK ||
            curl_url_set(to.get(), CURLUPART_URL, effective, 0) != CURLUE_OK ||
            curl_url_set(to.get(), CURLUPART_URL, location.c_str(), 0) != CURLUE_OK) {
            return false;
        }
        const auto a = originOf(from.get());
        const auto b = originOf(to.get());
        return a && b && *a == *b;
    }

    // The whole exchange took longer than its limit, however steadily its bytes came.
    void totalLimitReached() {
        if (!done_ || driver_ == nullptr) {
            return;
        }
        // The driver's done callback owns this exchange: it goes with the transfer's removal.
        const std::shared_ptr<Exchange> keep = shared_from_this();
        driver_->remove(easy_);
        overTotalLimit_ = true;
        finish(CURLE_OPERATION_TIMEDOUT);
    }

    void finish(CURLcode code) {
        overall_.cancel();
        CURL* curl = easy_;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result_.status);
        char* contentType = nullptr;
        if (curl_easy_getinfo(curl, CURLINFO_CONTENT_TYPE, &contentType) == CURLE_OK &&
            contentType != nullptr) {
            result_.contentType = contentType;
        }
        if (tooLarge_ || code == CURLE_FILESIZE_EXCEEDED) {
            result_.outcome = TransferResult::Outcome::Failed;
            result_.error = "the reply is larger than " + std::to_string(request_.maxBody) + " bytes";
            result_.body.clear();
        } else if (refusedRedirect_) {
            result_.outcome = TransferResult::Outcome::Failed;
            result_.error = "a redirect of a form to another scheme, host or port was refused";
        } else if (code == CURLE_OK) {
            result_.outcome = TransferResult::Outcome::Completed;
            completed_ = true;
        } else if (overTotalLimit_) {
            result_.outcome = TransferResult::Outcome::OverTotalLimit;
            result_.error = "the whole request took longer than its limit of " +
                            NumberText::formatDouble(request_.totalLimit) + " s";
        } else {
            result_.outcome = code == CURLE_OPERATION_TIMEDOUT ? TransferResult::Outcome::TimedOut
                                                               : TransferResult::Outcome::Failed;
            result_.error = errorText_[0] != '\0' ? errorText_ : curl_easy_strerror(code);
        }
        auto done = std::move(done_);
        done(std::move(result_));
    }

    TransferRequest request_;
    std::function<void(TransferResult&&)> done_;
    TransferDriver* driver_ = nullptr;  // the loop's, which outlives every exchange it runs
    CURL* easy_ = nullptr;              // the driver's, given back when the exchange ends
    TransferResult result_;
    char errorText_[CURL_ERROR_SIZE] = {};
    long lineStatus_ = 0;
    std::size_t bytesThisTurn_ = 0;
    bool resumePosted_ = false;
    bool tooLarge_ = false;
    bool refusedRedirect_ = false;
    bool completed_ = false;  // curl completed the transfer: its handle can serve the next as it is
    bool overTotalLimit_ = false;
    ScopedTimer overall_;  // the limit of the whole exchange
};

}  // namespace

std::shared_ptr<const HeaderLines> HeaderLines::make(const HeaderList& headers, bool forPost) {
    auto lines = std::make_shared<HeaderLines>();
    auto add = [&lines](const std::string& line) {
        curl_slist* head = curl_slist_append(lines->list_, line.c_str());
        if (head == nullptr) {
            return false;
        }
        lines->list_ = head;
        return true;
    };
    for (const auto& [name, value] : headers) {
        if (!add(name + ": " + value)) {
            return nullptr;
        }
    }
    if (forPost && !add("Expect:")) {  // send the body at once, no "100 Continue"
        return nullptr;
    }
    return lines;
}

HeaderLines::~HeaderLines() {
    curl_slist_free_all(list_);
}

void startTransfer(TransferDriver& driver, TransferRequest request,
                   std::function<void(TransferResult&&)> done) {
    Exchange::start(driver, std::make_shared<Exchange>(std::move(request), std::move(done)));
}

}  // namespace platform::detail
