#pragma once

#include <signal.h>

#include <array>
#include <optional>

namespace marlevo::console {

// The signals the prompt answers, taken out of the signal handler: each one that arrives is
// written to a pipe, whose reading end the main loop watches (fd) and reads (next). They are
// Ctrl-C (SIGINT), Ctrl-Z (SIGTSTP), the shell's fg after it (SIGCONT) and a window that changed
// its size (SIGWINCH). The handlers that were there before are put back when this object goes.
// One at a time (the handlers are process-wide).
class PromptSignals {
public:
    PromptSignals();
    ~PromptSignals();
    PromptSignals(const PromptSignals&) = delete;
    PromptSignals& operator=(const PromptSignals&) = delete;

    // Whether the pipe and the handlers are in place.
    bool installed() const { return installed_; }
    // Readable while a signal waits to be taken.
    int fd() const;
    // The next signal that arrived, without waiting.
    std::optional<int> next();
    // Whether a Ctrl-C arrived that next() has not given yet.
    bool interruptWaiting() const;
    // Waits until the descriptor has something to read (true), or a Ctrl-C waits to be taken
    // (false): for a read that a Ctrl-C ends before its answer on the main loop.
    bool waitForInput(int fd);
    // Whether the program was continued (SIGCONT) since the last Ctrl-Z arrived: the shell's fg
    // came before the Ctrl-Z was answered, so the rest of the job runs again already.
    bool continuedSinceStop() const;
    // Stops the program's job (its process group) as Ctrl-Z does by default; returns once it is
    // continued (at once when nobody could continue it: a stop without a job-control shell is
    // ignored by the system; and at once when it was continued since the last Ctrl-Z).
    void stopProgram();
    // Waits, without stopping, until the program is continued after the last Ctrl-Z (at once
    // when it has been): for a job stopped already, whose shell has the terminal.
    void waitUntilContinued();
    // How many times the program was continued (SIGCONT) so far.
    int continues() const;
    // Waits, without stopping, until the program has been continued more than that many times.
    void waitForContinueAfter(int continues);
    // Counts every SIGCONT so far as answered: called once a Ctrl-Z has been answered.
    void answerContinues();
    // Whether a SIGCONT came that no answer to a Ctrl-Z took, and counts it as answered: the
    // program was stopped some other way (a Ctrl-Z that the system dropped because fg came before
    // the program ran again, a SIGSTOP, a SIGTTOU) and the terminal was someone else's meanwhile.
    bool takeUnansweredContinue();

private:
    static constexpr std::array<int, 4> kSignals = {SIGINT, SIGTSTP, SIGCONT, SIGWINCH};

    std::array<struct sigaction, kSignals.size()> previous_{};
    bool installed_ = false;
    sig_atomic_t answeredContinues_ = 0;
    // The Ctrl-Cs next() has given.
    sig_atomic_t takenInterrupts_ = 0;
};

}  // namespace marlevo::console
