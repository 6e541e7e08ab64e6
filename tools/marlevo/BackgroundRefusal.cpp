#include "tools/marlevo/BackgroundRefusal.h"

namespace marlevo::console {

namespace {

// Set by the handler: the signal that refused a call.
volatile sig_atomic_t refusedBy = 0;

void noteRefusal(int signal) {
    refusedBy = signal;
}

}  // namespace

BackgroundRefusal::BackgroundRefusal(int signal) : signal_(signal) {
    if (::sigaction(signal, nullptr, &previous_) != 0 || previous_.sa_handler == SIG_IGN) {
        return;
    }
    refusedBy = 0;
    // Without SA_RESTART: the refused call ends with EINTR instead of being made again.
    struct sigaction note {};
    note.sa_handler = &noteRefusal;
    sigemptyset(&note.sa_mask);
    installed_ = ::sigaction(signal, &note, nullptr) == 0;
}

BackgroundRefusal::~BackgroundRefusal() {
    if (installed_) {
        ::sigaction(signal_, &previous_, nullptr);
    }
}

bool BackgroundRefusal::refused() const {
    return installed_ && refusedBy == signal_;
}

}  // namespace marlevo::console
