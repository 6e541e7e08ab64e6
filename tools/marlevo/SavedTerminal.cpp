#include "tools/marlevo/SavedTerminal.h"

#include <signal.h>
#include <unistd.h>

#include <array>

namespace marlevo::console {

namespace {

// The signals that end the program with the terminal as it was: faults, an abort, and a request
// to end (SIGTERM) or a terminal gone (SIGHUP).
constexpr std::array<int, 7> kEndingSignals = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGTERM, SIGHUP};

// Read by the signal handler: written before the handlers are installed and after they are
// taken away.
int savedTerminalFd = -1;
struct termios savedTerminalSettings {};
std::array<struct sigaction, kEndingSignals.size()> previousHandlers{};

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
    for (std::size_t i = 0; i < kEndingSignals.size(); ++i) {
        ::sigaction(kEndingSignals[i], &action, &previousHandlers[i]);
    }
}

SavedTerminal::~SavedTerminal() {
    if (!saved_) {
        return;
    }
    for (std::size_t i = 0; i < kEndingSignals.size(); ++i) {
        ::sigaction(kEndingSignals[i], &previousHandlers[i], nullptr);
    }
    ::tcsetattr(savedTerminalFd, TCSADRAIN, &savedTerminalSettings);
    savedTerminalFd = -1;
}

}  // namespace marlevo::console
