#pragma once

#include <signal.h>

namespace marlevo::console {

// While it lives, a read of the terminal (SIGTTIN) or a change of its settings (SIGTTOU) made
// from the background, where another process group (the shell) has the terminal, is refused
// instead of stopping the program: the call ends with EINTR and refused() says so. Stopped inside
// such a call, the program could not tell afterwards that it had been stopped and continued, and
// the call would go on as the shell left the terminal (a read waiting for a whole line). The
// system sends the signal to the whole process group, as it does for a call that stops. A program
// started with the signal ignored keeps it ignored, and the system then lets the call through.
// For the main thread, one at a time (the handler is process-wide).
class BackgroundRefusal {
public:
    // SIGTTIN or SIGTTOU.
    explicit BackgroundRefusal(int signal);
    ~BackgroundRefusal();
    BackgroundRefusal(const BackgroundRefusal&) = delete;
    BackgroundRefusal& operator=(const BackgroundRefusal&) = delete;

    // Whether a call was refused since this object was made.
    bool refused() const;

private:
    int signal_;
    struct sigaction previous_ {};
    bool installed_ = false;
};

}  // namespace marlevo::console
