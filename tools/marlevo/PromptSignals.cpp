#include "tools/marlevo/PromptSignals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace marlevo::console {

namespace {

// Written by the handler: made before the handlers are installed, closed after they are gone.
int signalPipe[2] = {-1, -1};
// Counted by the handler: the SIGCONTs that arrived, and how many had when the last SIGTSTP did.
volatile sig_atomic_t continuedCount = 0;
volatile sig_atomic_t continuedAtStop = 0;

// Only a write and a count, which are safe in a signal handler; errno is kept for the code it
// interrupted.
void forwardSignal(int signal) {
    const int savedErrno = errno;
    if (signal == SIGCONT) {
        continuedCount = continuedCount + 1;
    } else if (signal == SIGTSTP) {
        continuedAtStop = continuedCount;
    }
    const auto byte = static_cast<unsigned char>(signal);
    [[maybe_unused]] const auto written = ::write(signalPipe[1], &byte, 1);
    errno = savedErrno;
}

void closePipe() {
    for (int& fd : signalPipe) {
        if (fd >= 0) {
            ::close(fd);
            fd = -1;
        }
    }
}

}  // namespace

PromptSignals::PromptSignals() {
    if (signalPipe[0] >= 0 || ::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        return;
    }
    struct sigaction action {};
    action.sa_handler = &forwardSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
        ::sigaction(kSignals[i], &action, &previous_[i]);
    }
    installed_ = true;
}

PromptSignals::~PromptSignals() {
    if (!installed_) {
        return;
    }
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
        ::sigaction(kSignals[i], &previous_[i], nullptr);
    }
    closePipe();
}

int PromptSignals::fd() const {
    return signalPipe[0];
}

std::optional<int> PromptSignals::next() {
    unsigned char byte = 0;
    if (!installed_ || ::read(signalPipe[0], &byte, 1) != 1) {
        return std::nullopt;
    }
    return byte;
}

bool PromptSignals::continuedSinceStop() const {
    return continuedCount != continuedAtStop;
}

void PromptSignals::stopProgram() {
    if (continuedSinceStop()) {
        return;
    }
    struct sigaction stop {};
    stop.sa_handler = SIG_DFL;
    sigemptyset(&stop.sa_mask);
    struct sigaction own {};
    ::sigaction(SIGTSTP, &stop, &own);
    ::raise(SIGTSTP);
    ::sigaction(SIGTSTP, &own, nullptr);
}

}  // namespace marlevo::console
