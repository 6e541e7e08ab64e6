#include "tools/marlevo/SavedTerminal.h"

#include <signal.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <vector>

#include "tools/marlevo/BackgroundRefusal.h"

namespace marlevo::console {

namespace {

// The signals whose default action ends the program, each of which ends it with the terminal as
// it was: faults and an abort, a request to end (SIGTERM, SIGQUIT from Ctrl-\ ), a terminal gone
// (SIGHUP), the timers and limits, the user's and the real-time signals. SIGINT is the prompt's
// own; SIGKILL and SIGSTOP cannot be caught; SIGPIPE is ignored (a write to a closed connection
// fails instead). A signal the program was started with ignored (nohup, say) stays ignored.
constexpr std::array kFixedEndingSignals = {SIGSEGV, SIGABRT, SIGBUS,  SIGFPE,  SIGILL,    SIGTRAP, SIGSYS,
                                            SIGTERM, SIGQUIT, SIGHUP,  SIGUSR1, SIGUSR2,   SIGALRM, SIGVTALRM,
                                            SIGPROF, SIGXCPU, SIGXFSZ, SIGPOLL, SIGSTKFLT, SIGPWR};

std::vector<int> endingSignals() {
    std::vector<int> signals(kFixedEndingSignals.begin(), kFixedEndingSignals.end());
    for (int realTime = SIGRTMIN; realTime <= SIGRTMAX; ++realTime) {
        signals.push_back(realTime);
    }
    return signals;
}

// Read by the signal handler: written before the handlers are installed and after they are
// taken away.
int savedTerminalFd = -1;
struct termios savedTerminalSettings {};
// The handlers found where this one was installed, by signal number.
std::array<struct sigaction, NSIG> previousHandlers{};
std::array<bool, NSIG> handlerInstalled{};

// Only calls that are safe in a signal handler: tcsetattr and raise. The handler is installed
// with SA_RESETHAND, so the signal raised again (delivered once the handler returns) takes its
// default action and ends the program as it would have without the handler.
void restoreTerminalAndEnd(int signal) {
    if (savedTerminalFd >= 0) {
        ::tcsetattr(savedTerminalFd, TCSANOW, &savedTerminalSettings);
    }
    ::raise(signal);
}

}  // namespace

SavedTerminal::SavedTerminal(int fd) {
    if (savedTerminalFd >= 0 || ::tcgetattr(fd, &savedTerminalSettings) != 0) {
        return;
    }
    savedTerminalFd = fd;
    saved_ = true;
    struct sigaction action {};
    action.sa_handler = &restoreTerminalAndEnd;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (const int signal : endingSignals()) {
        const auto number = static_cast<std::size_t>(signal);
        if (::sigaction(signal, nullptr, &previousHandlers[number]) == 0 &&
            previousHandlers[number].sa_handler != SIG_IGN) {
            handlerInstalled[number] = ::sigaction(signal, &action, nullptr) == 0;
        }
    }
}

SavedTerminal::~SavedTerminal() {
    if (!saved_) {
        return;
    }
    for (const int signal : endingSignals()) {
        const auto number = static_cast<std::size_t>(signal);
        if (handlerInstalled[number]) {
            ::sigaction(signal, &previousHandlers[number], nullptr);
            handlerInstalled[number] = false;
        }
    }
    ::tcsetattr(savedTerminalFd, TCSADRAIN, &savedTerminalSettings);
    savedTerminalFd = -1;
}

bool SavedTerminal::putBackInForeground() const {
    if (!saved_) {
        return true;
    }
    const BackgroundRefusal refusal(SIGTTOU);
    while (::tcsetattr(savedTerminalFd, TCSADRAIN, &savedTerminalSettings) != 0 && errno == EINTR &&
           !refusal.refused()) {
    }
    return !refusal.refused();
}

}  // namespace marlevo::console
