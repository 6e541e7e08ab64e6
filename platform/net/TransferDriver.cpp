#include "platform/net/TransferDriver.h"

#include <cstdint>
#include <mutex>
#include <utility>

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"

namespace platform::detail {

namespace {

constexpr const char* kAttachmentKey = "platform.net.TransferDriver";
constexpr std::size_t kMaxSpareHandles = 8;

FdEvents watchedEvents(int what) {
    switch (what) {
        case CURL_POLL_IN:
            return FdEvents::Readable;
        case CURL_POLL_OUT:
            return FdEvents::Writable;
        case CURL_POLL_INOUT:
            return FdEvents::Readable | FdEvents::Writable;
        default:
            return FdEvents::None;
    }
}

}  // namespace

void initializeCurl() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::shared_ptr<TransferDriver> TransferDriver::forLoop(RunLoop& loop) {
    return std::static_pointer_cast<TransferDriver>(
        loop.attachment(kAttachmentKey, [&loop] { return std::make_shared<TransferDriver>(loop); }));
}

TransferDriver::TransferDriver(RunLoop& loop) : loop_(loop), poster_(loop.poster()) {
    initializeCurl();
    multi_ = curl_multi_init();
    if (multi_ == nullptr) {
        Log::error("HTTP: libcurl's multi handle could not be made; requests will fail");
        return;
    }
    curl_multi_setopt(multi_, CURLMOPT_SOCKETFUNCTION, &TransferDriver::onSocket);
    curl_multi_setopt(multi_, CURLMOPT_SOCKETDATA, this);
    curl_multi_setopt(multi_, CURLMOPT_TIMERFUNCTION, &TransferDriver::onTimer);
    curl_multi_setopt(multi_, CURLMOPT_TIMERDATA, this);
}

TransferDriver::~TransferDriver() {
    // Dropped transfers free their handles as their done callbacks go; they find the map empty.
    std::map<CURL*, Done> dropped = std::move(transfers_);
    transfers_.clear();
    if (multi_ != nullptr) {
        for (auto& [easy, done] : dropped) {
            curl_multi_remove_handle(multi_, easy);
        }
    }
    dropped.clear();
    for (CURL* easy : spareHandles_) {
        curl_easy_cleanup(easy);
    }
    sockets_.clear();
    if (multi_ != nullptr) {
        curl_multi_cleanup(multi_);
    }
    timer_.cancel();
}

CURL* TransferDriver::takeHandle() {
    if (spareHandles_.empty()) {
        return curl_easy_init();
    }
    CURL* easy = spareHandles_.back();
    spareHandles_.pop_back();
    return easy;
}

void TransferDriver::giveBack(CURL* easy) {
    if (easy == nullptr) {
        return;
    }
    if (spareHandles_.size() >= kMaxSpareHandles) {
        curl_easy_cleanup(easy);
        return;
    }
    curl_easy_reset(easy);  // keeps its buffers; forgets every option, pointer and callback
    spareHandles_.push_back(easy);
}

bool TransferDriver::add(CURL* easy, Done done) {
    if (multi_ == nullptr || curl_multi_add_handle(multi_, easy) != CURLM_OK) {
        return false;
    }
    transfers_[easy] = std::move(done);
    return true;
}

void TransferDriver::remove(CURL* easy) {
    if (transfers_.erase(easy) > 0) {
        curl_multi_remove_handle(multi_, easy);
    }
}

int TransferDriver::onSocket(CURL*, curl_socket_t socket, int what, void* data, void*) {
    auto& driver = *static_cast<TransferDriver*>(data);
    if (what == CURL_POLL_REMOVE) {
        driver.sockets_.erase(socket);  // may be the watch whose callback is running: that is safe
        return 0;
    }
    const FdEvents events = watchedEvents(what);
    auto it = driver.sockets_.find(socket);
    if (it != driver.sockets_.end() && it->second.setEvents(events)) {
        return 0;
    }
    // New, or a descriptor number curl closed without telling and opened again.
    driver.sockets_.erase(socket);
    FdWatch watch = driver.loop_.watch(
        socket, events, [&driver, socket](FdEvents ready) { driver.socketReady(socket, ready); });
    if (!watch.isActive()) {
        return -1;  // curl fails the transfers on this socket
    }
    driver.sockets_.emplace(socket, std::move(watch));
    return 0;
}

int TransferDriver::onTimer(CURLM*, long timeoutMs, void* data) {
    auto& driver = *static_cast<TransferDriver*>(data);
    if (timeoutMs < 0) {
        driver.timer_.cancel();
        return 0;
    }
    // curl measures its time-outs on the system clock, so this is real time even when the loop
    // runs on the manual clock. Setting it costs no system call: the loop's next wait ends by it.
    driver.timer_ =
        driver.loop_.afterRealTime(static_cast<double>(timeoutMs) / 1000, [&driver] { driver.timerFired(); });
    return 0;
}

void TransferDriver::socketReady(curl_socket_t socket, FdEvents ready) {
    int flags = 0;
    if (has(ready, FdEvents::Readable)) {
        flags |= CURL_CSELECT_IN;
    }
    if (has(ready, FdEvents::Writable)) {
        flags |= CURL_CSELECT_OUT;
    }
    if (has(ready, FdEvents::Error)) {
        flags |= CURL_CSELECT_ERR;
    }
    int running = 0;
    curl_multi_socket_action(multi_, socket, flags, &running);
    collectFinished();
}

void TransferDriver::timerFired() {
    int running = 0;
    curl_multi_socket_action(multi_, CURL_SOCKET_TIMEOUT, 0, &running);
    collectFinished();
}

void TransferDriver::collectFinished() {
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
        if (message->msg != CURLMSG_DONE) {
            continue;
        }
        CURL* easy = message->easy_handle;
        const CURLcode code = message->data.result;
        auto it = transfers_.find(easy);
        if (it == transfers_.end()) {
            continue;
        }
        Done done = std::move(it->second);
        transfers_.erase(it);
        curl_multi_remove_handle(multi_, easy);
        if (done) {
            done(code);  // may start or stop other transfers
        }
    }
}

}  // namespace platform::detail
