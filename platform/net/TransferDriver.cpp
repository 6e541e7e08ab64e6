/*
 * Drives libcurl's multi interface from a run loop, one driver per loop. curl names the sockets to
 * watch through onSocket, kept as loop watches in sockets_, and says when to act through onTimer,
 * kept in timer_. socketReady and timerFired pass each event to curl_multi_socket_action;
 * collectFinished then takes each ended transfer out of transfers_ and calls its Done. A transfer
 * with an idle time-out is also watched through onProgress and checkIdle, which end it with
 * CURLE_OPERATION_TIMEDOUT when no byte moves for that long. Spare easy handles are kept for
 * reuse.
 */
#include "platform/net/TransferDriver.h"

#include <cstdint>
#include <mutex>
#include <utility>

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"

namespace platform::detail {

namespace {

constexpr const char* kAttachmentKey = "platform.net.TransferDriver";
// Handles given back beyond this many are freed instead of kept.
constexpr std::size_t kMaxSpareHandles = 8;
// An idle time-out is reached when less than this is left of it (the clock's rounding).
constexpr double kIdleSlack = 1e-6;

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
    // call_once runs the global libcurl setup once per process, even when drivers are made at the
    // same time on several loops' threads.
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
    // The callbacks find this driver through their data pointers.
    curl_multi_setopt(multi_, CURLMOPT_SOCKETDATA, this);
    curl_multi_setopt(multi_, CURLMOPT_TIMERFUNCTION, &TransferDriver::onTimer);
    curl_multi_setopt(multi_, CURLMOPT_TIMERDATA, this);
}

TransferDriver::~TransferDriver() {
    // Dropped transfers free their handles as their done callbacks go; they find the map empty.
    std::map<CURL*, std::unique_ptr<Transfer>> dropped = std::move(transfers_);
    transfers_.clear();
    for (auto& [easy, transfer] : dropped) {
        detach(easy);
    }
    dropped.clear();
    for (CURL* easy : spareHandles_) {
        curl_easy_cleanup(easy);
    }
    sockets_.clear();
    // Each transfer's easy handle was taken out of the multi handle above, before the multi handle
    // is freed here.
    if (multi_ != nullptr) {
        curl_multi_cleanup(multi_);
    }
    timer_.cancel();
}

CURL* TransferDriver::takeHandle() {
    if (spareHandles_.empty()) {
        // May return null when libcurl cannot make a handle; giveBack ignores null.
        return curl_easy_init();
    }
    CURL* easy = spareHandles_.back();
    spareHandles_.pop_back();
    return easy;
}

void TransferDriver::giveBack(CURL* easy, bool completed) {
    if (easy == nullptr) {
        return;
    }
    if (spareHandles_.size() >= kMaxSpareHandles) {
        curl_easy_cleanup(easy);
        return;
    }
    if (!completed) {
        curl_easy_reset(easy);  // keeps its buffers; forgets every option, pointer and callback
    }
    spareHandles_.push_back(easy);
}

bool TransferDriver::add(CURL* easy, Done done, double idleTimeout) {
    if (multi_ == nullptr) {
        return false;
    }
    auto transfer = std::make_unique<Transfer>();
    transfer->driver = this;
    transfer->easy = easy;
    transfer->done = std::move(done);
    if (idleTimeout > 0) {
        transfer->idleTimeout = idleTimeout;
        transfer->lastProgress = loop_.clock().now();
        curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &TransferDriver::onProgress);
        curl_easy_setopt(easy, CURLOPT_XFERINFODATA, transfer.get());
        curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    }
    if (curl_multi_add_handle(multi_, easy) != CURLM_OK) {
        // The progress callback's data points into transfer, which is freed on return, so the
        // callback is switched off again.
        curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 1L);
        return false;
    }
    if (idleTimeout > 0) {
        // The watch finds its transfer by easy handle, so once the transfer is gone it does
        // nothing.
        transfer->idle = loop_.afterAsWatch(idleTimeout, [this, easy] { checkIdle(easy); });
    }
    transfers_[easy] = std::move(transfer);
    return true;
}

void TransferDriver::remove(CURL* easy) {
    auto it = transfers_.find(easy);
    // An unknown handle is ignored; a removed transfer's Done goes with its entry without being
    // called.
    if (it == transfers_.end()) {
        return;
    }
    detach(easy);
    transfers_.erase(it);
}

void TransferDriver::detach(CURL* easy) {
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 1L);  // its entry, which the callback uses, goes next
    if (multi_ != nullptr) {
        curl_multi_remove_handle(multi_, easy);
    }
}

int TransferDriver::onProgress(void* data, curl_off_t, curl_off_t received, curl_off_t, curl_off_t sent) {
    auto& transfer = *static_cast<Transfer*>(data);
    long headerBytes = 0;
    curl_easy_getinfo(transfer.easy, CURLINFO_HEADER_SIZE, &headerBytes);
    // Header bytes count too, so a reply that is still sending headers is not idle. Only a change
    // in the total moves lastProgress.
    const curl_off_t moved = received + sent + headerBytes;
    if (moved != transfer.moved) {
        transfer.moved = moved;
        transfer.lastProgress = transfer.driver->loop_.clock().now();
    }
    return 0;
}

void TransferDriver::checkIdle(CURL* easy) {
    auto it = transfers_.find(easy);
    if (it == transfers_.end()) {
        return;
    }
    Transfer& transfer = *it->second;
    const double left = transfer.lastProgress + transfer.idleTimeout - loop_.clock().now();
    // Example: with a time-out of 30 s, last bytes at 12 s and the watch firing at 30 s, left is
    // 12 s, so a new watch waits 12 s more. A left of 1e-7 counts as reached.
    if (left > kIdleSlack) {
        // Bytes moved since the watch was set: it runs on from the last of them.
        transfer.idle = loop_.afterAsWatch(left, [this, easy] { checkIdle(easy); });
        return;
    }
    // Done is taken out before the entry is erased and called last, as it may add or remove
    // transfers.
    Done done = std::move(transfer.done);
    detach(easy);
    transfers_.erase(it);
    if (done) {
        done(CURLE_OPERATION_TIMEDOUT);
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
    // A watch whose setEvents fails is replaced, like a new socket.
    if (it != driver.sockets_.end() && it->second.setEvents(events)) {
        return 0;
    }
    // New, or a descriptor number curl closed without telling and opened again.
    driver.sockets_.erase(socket);
    FdWatch watch = driver.loop_.watchSocket(
        socket, events, [&driver, socket](FdEvents ready) { driver.socketReady(socket, ready); });
    if (!watch.isActive()) {
        return -1;  // curl fails the transfers on this socket
    }
    driver.sockets_.emplace(socket, std::move(watch));
    return 0;
}

int TransferDriver::onTimer(CURLM*, long timeoutMs, void* data) {
    auto& driver = *static_cast<TransferDriver*>(data);
    // A negative time-out removes the timer; otherwise milliseconds become seconds, 250 becoming
    // 0.25, and 0 asks for action at once.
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
    // Readiness is passed on as curl's select flags; curl then reads or writes the socket and may
    // call onSocket and onTimer again.
    int running = 0;
    curl_multi_socket_action(multi_, socket, flags, &running);
    collectFinished();
}

void TransferDriver::timerFired() {
    int running = 0;
    // CURL_SOCKET_TIMEOUT lets curl handle its time-outs across all its transfers.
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
        // A handle no longer in transfers_, because it was removed or timed out already, is
        // skipped.
        if (it == transfers_.end()) {
            continue;
        }
        Done done = std::move(it->second->done);
        detach(easy);
        transfers_.erase(it);
        if (done) {
            done(code);  // may start or stop other transfers
        }
    }
}

}  // namespace platform::detail
