#pragma once

#include <curl/curl.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/foundation/FdWatch.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/ScopedTimer.h"

// Included only by the network classes of this folder, never by a public header: it brings in
// libcurl.

namespace platform::detail {

// libcurl's multi interface driven by a run loop: every socket of every transfer is an FdWatch of
// the loop, and curl's timer is a real-time call of the loop (RunLoop::afterRealTime: the loop's
// own wait deadline, no descriptor of its own), so transfers run on the loop's thread with no
// thread of their own. Connections, DNS answers and TLS sessions are kept in the
// multi handle and reused by later transfers of the same loop.
//
// One driver per loop (forLoop), made on first use and destroyed with the loop: transfers still
// running then are dropped without their done callback. Loop thread only.
class TransferDriver {
public:
    // Called once, on the loop's thread, when the transfer ends, with curl's result.
    using Done = std::function<void(CURLcode)>;

    static std::shared_ptr<TransferDriver> forLoop(RunLoop& loop);

    explicit TransferDriver(RunLoop& loop);
    ~TransferDriver();
    TransferDriver(const TransferDriver&) = delete;
    TransferDriver& operator=(const TransferDriver&) = delete;

    // An easy handle to configure, from the handles finished transfers gave back (their buffers
    // are kept: a fresh handle costs more than the rest of a small request); nullptr when curl
    // cannot make one. A handle given back as completed keeps the options its last transfer set,
    // so the caller sets every option it relies on, whatever its value.
    CURL* takeHandle();
    // Gives a handle back once its transfer is over (removed, or its done callback ran). Unless
    // curl completed its transfer, it is reset first: one cut short may leave state behind.
    void giveBack(CURL* easy, bool completed);

    // Starts a configured easy handle; the caller keeps owning it and must not free it before done
    // runs or remove() returns. False (and done is never called) when curl refused it.
    //
    // With an idle time-out (seconds, positive), the transfer ends with CURLE_OPERATION_TIMEDOUT
    // once none of its bytes (sent or received, headers included) has moved for that long,
    // measured on the loop's clock from the start or the last byte. (curl's own low-speed check
    // averages over several seconds and ends a transfer seconds late.) The driver owns the
    // handle's progress callback.
    bool add(CURL* easy, Done done, double idleTimeout = 0);
    // Stops a transfer without calling its done; the handle can be freed afterwards.
    void remove(CURL* easy);
    // Runs the task in a later turn of the loop (dropped once the loop is gone).
    void post(RunLoop::Task task) const { poster_.post(std::move(task)); }
    // Transfers running now.
    std::size_t count() const { return transfers_.size(); }
    RunLoop& loop() const { return loop_; }

private:
    // A transfer running: its done callback and the watch over its progress.
    struct Transfer {
        TransferDriver* driver = nullptr;
        CURL* easy = nullptr;
        Done done;
        double idleTimeout = 0;   // 0: not watched
        curl_off_t moved = 0;     // bytes seen moving, both ways, headers included
        double lastProgress = 0;  // when they last moved, on the loop's clock
        ScopedTimer idle;
    };

    static int onProgress(void* transfer, curl_off_t, curl_off_t received, curl_off_t, curl_off_t sent);
    void checkIdle(CURL* easy);
    // Takes the handle out of the multi handle; its entry stays until the caller erases it.
    void detach(CURL* easy);
    static int onSocket(CURL* easy, curl_socket_t socket, int what, void* driver, void* socketData);
    static int onTimer(CURLM* multi, long timeoutMs, void* driver);
    void socketReady(curl_socket_t socket, FdEvents ready);
    void timerFired();
    void collectFinished();

    RunLoop& loop_;
    RunLoop::Poster poster_;
    CURLM* multi_ = nullptr;
    ScopedTimer timer_;  // curl's one timer
    std::map<curl_socket_t, FdWatch> sockets_;
    std::map<CURL*, std::unique_ptr<Transfer>> transfers_;
    std::vector<CURL*> spareHandles_;
};

// curl_global_init, once per process.
void initializeCurl();

}  // namespace platform::detail
