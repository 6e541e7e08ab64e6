#pragma once

#include <termios.h>

namespace marlevo::console {

// The settings of a terminal as the program found them, put back on every way out: when this
// object goes, and when a signal ends the program (any signal whose default action ends it: a
// crash, an abort, SIGTERM, SIGQUIT, SIGHUP, SIGUSR1, SIGALRM, ...), after which the signal ends it
// as it would have. The line editor puts the terminal in raw mode while
// the prompt waits; without this, a program killed then would leave the shell without echo.
// One at a time (the signal handlers are process-wide).
class SavedTerminal {
public:
    explicit SavedTerminal(int fd);
    ~SavedTerminal();
    SavedTerminal(const SavedTerminal&) = delete;
    SavedTerminal& operator=(const SavedTerminal&) = delete;

    // Whether the settings could be read (the descriptor is a terminal).
    bool saved() const { return saved_; }
    // Puts the settings back while the program's process group has the terminal's foreground.
    // Returns false, having changed nothing, only when it finds the program in the background:
    // another group (the shell) has the terminal, and the change, refused, would have stopped
    // the program there (SIGTTOU) with no way to know it had been stopped and continued.
    bool putBackInForeground() const;

private:
    bool saved_ = false;
};

}  // namespace marlevo::console
