#include "tools/marlevo/PromptSignals.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace marlevo::console {

namespace {

// Written by the handler: made before the handlers are installed, closed after they are gone.
// The second gets a byte for each SIGCONT only, and the third for each SIGINT only, for a wait
// that takes nothing else.
int signalPipe[2] = {-1, -1};
int continuedPipe[2] = {-1, -1};
int interruptPipe[2] = {-1, -1};
// Counted by the handler: the SIGCONTs that arrived, and how many had when the last SIGTSTP did;
// the SIGINTs that arrived.
volatile sig_atomic_t continuedCount = 0;
volatile sig_atomic_t continuedAtStop = 0;
volatile sig_atomic_t interruptCount = 0;

// Reads what the pipe holds, without waiting.
void drain(int fd) {
    unsigned char bytes[64];
    while (::read(fd, bytes, sizeof bytes) > 0) {
    }
}

// Only a write and a count, which are safe in a signal handler; errno is kept for the code it
// interrupted.
void forwardSignal(int signal) {
    const int savedErrno = errno;
    const auto byte = static_cast<unsigned char>(signal);
    if (signal == SIGCONT) {
        continuedCount = continuedCount + 1;
        [[maybe_unused]] const auto woken = ::write(continuedPipe[1], &byte, 1);
    } else if (signal == SIGTSTP) {
        continuedAtStop = continuedCount;
    } else if (signal == SIGINT) {
        // Counted before it is written for next() to give.
        interruptCount = interruptCount + 1;
        [[maybe_unused]] const auto woken = ::write(interruptPipe[1], &byte, 1);
    }
    [[maybe_unused]] const auto written = ::write(signalPipe[1], &byte, 1);
    errno = savedErrno;
}

void closePipes() {
    for (int* pipe : {signalPipe, continuedPipe, interruptPipe}) {
        for (int i = 0; i < 2; ++i) {
            if (pipe[i] >= 0) {
                ::close(pipe[i]);
                pipe[i] = -1;
            }
        }
    }
}

}  // namespace

PromptSignals::PromptSignals() {
    if (signalPipe[0] >= 0) {
        return;
    }
    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0 ||
        ::pipe2(continuedPipe, O_CLOEXEC | O_NONBLOCK) != 0 ||
        ::pipe2(interruptPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        closePipes();
        return;
    }
    takenInterrupts_ = interruptCount;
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
    closePipes();
}

int PromptSignals::fd() const {
    return signalPipe[0];
}

std::optional<int> PromptSignals::next() {
    unsigned char byte = 0;
    if (!installed_ || ::read(signalPipe[0], &byte, 1) != 1) {
        return std::nullopt;
    }
    if (byte == SIGINT) {
        takenInterrupts_ = takenInterrupts_ + 1;
    }
    return byte;
}

bool PromptSignals::interruptWaiting() const {
    return installed_ && interruptCount != takenInterrupts_;
}

bool PromptSignals::waitForInput(int fd) {
    for (;;) {
        if (installed_) {
            drain(interruptPipe[0]);
        }
        if (interruptWaiting()) {
            return false;
        }
        // A Ctrl-C after the look above leaves a byte in its pipe, which ends the wait.
        pollfd fds[2] = {{fd, POLLIN, 0}, {installed_ ? interruptPipe[0] : -1, POLLIN, 0}};
        const int ready = ::poll(fds, 2, -1);
        if (ready < 0 && errno != EINTR) {
            return true;  // the read says what is wrong
        }
        if (ready > 0 && fds[0].revents != 0 && !interruptWaiting()) {
            return true;
        }
    }
}

bool PromptSignals::continuedSinceStop() const {
    return continuedCount != continuedAtStop;
}

void PromptSignals::stopProgram() {
    if (continuedSinceStop()) {
        return;
    }
    // The whole job, as Ctrl-Z stops it: a script that started the program stops with it, and its
    // shell takes the terminal back once it has. Were this program to stop alone, a shell whose
    // fg came first (the job had been stopped already) would never continue it.
    struct sigaction stop {};
    stop.sa_handler = SIG_DFL;
    sigemptyset(&stop.sa_mask);
    struct sigaction own {};
    ::sigaction(SIGTSTP, &stop, &own);
    ::kill(0, SIGTSTP);
    ::sigaction(SIGTSTP, &own, nullptr);
}

void PromptSignals::waitUntilContinued() {
    waitForContinueAfter(continuedAtStop);
}

int PromptSignals::continues() const {
    return continuedCount;
}

void PromptSignals::waitForContinueAfter(int continues) {
    while (installed_ && continuedCount == continues) {
        pollfd continued{continuedPipe[0], POLLIN, 0};
        ::poll(&continued, 1, -1);
        drain(continuedPipe[0]);
    }
}

void PromptSignals::answerContinues() {
    answeredContinues_ = continuedCount;
}

bool PromptSignals::takeUnansweredContinue() {
    const bool unanswered = continuedCount != answeredContinues_;
    answeredContinues_ = continuedCount;
    return unanswered;
}

}  // namespace marlevo::console
