/*
 * Runs the program under test in one of two ways. runProgram starts it under a process keeper with
 * three pipes, then polls them together until both outputs close or the limit passes, and finally
 * reaps it. TerminalMarlevo instead forks it onto a pseudo-terminal, writes keys to the master
 * side and reads everything back into output_ and a TerminalScreen. Both ways build argv and envp
 * with childEnvironment and pointersTo, and both collect the exit status with reap. Successive
 * waitFor calls share mark_, so each one searches only past the previous match.
 */
#include "tests/tools/marlevo/MarlevoProgram.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "tests/support/ProcessKeeper.h"
#include "tests/tools/marlevo/TerminalScreen.h"

// This process's variables, walked by childEnvironment.
extern char** environ;

namespace marlevo::console::programtest {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// How long typing waits for the echo of a key before it types the next.
constexpr int kEchoWaitMilliseconds = 1000;
// How long a paste waits for the program to take more before it gives up.
constexpr int kPasteWaitMilliseconds = 30000;

// The environment of a child: this process's with the changes made.
std::vector<std::string> childEnvironment(const EnvironmentChanges& changes) {
    std::vector<std::string> variables;
    // Each inherited variable whose name appears in changes is dropped here; the non-empty changes
    // are then added, so {"HOME": ""} removes HOME and {"HOME": "/tmp"} replaces it.
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string_view variable(*entry);
        const std::string name(variable.substr(0, variable.find('=')));
        if (changes.count(name) == 0) {
            variables.emplace_back(variable);
        }
    }
    for (const auto& [name, value] : changes) {
        if (!value.empty()) {
            variables.push_back(name + "=" + value);
        }
    }
    return variables;
}

// The pointers point into the strings' own buffers and end with a null, as execve needs, so texts
// must outlive them and must not change size.
std::vector<char*> pointersTo(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts) {
        pointers.push_back(text.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

int exitCodeOf(int status) {
    // A child killed by SIGKILL (9) reports 137, as a shell would.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

int millisecondsUntil(Clock::time_point end) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    // The result is clamped to zero, because a negative poll timeout would mean waiting forever.
    return left < 0 ? 0 : static_cast<int>(left);
}

Clock::time_point after(double seconds) {
    // Fractional seconds are kept, so 0.5 means half a second from now.
    return Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

// Waits for the child, ending it with the signal once the end has passed.
int reap(pid_t pid, Clock::time_point end, int ending = SIGKILL) {
    int status = 0;
    for (;;) {
        // With WNOHANG, a result of 0 means the child is still running.
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            return exitCodeOf(status);
        }
        // waitpid failed, for instance because the child was already reaped.
        if (done < 0) {
            return -1;
        }
        // Once the deadline has passed, the child gets the signal and is then waited for without a
        // limit.
        if (Clock::now() >= end) {
            ::kill(pid, ending);
            ::waitpid(pid, &status, 0);
            return exitCodeOf(status);
        }
        // The child's end has no descriptor to wait on here: look again shortly.
        ::poll(nullptr, 0, 10);
    }
}

}  // namespace

fs::path marlevoProgram() {
    // Another build of the program (an earlier one, say) may be tried with the same tests.
    const char* other = std::getenv("MARLEVO_PROGRAM_UNDER_TEST");
    return other != nullptr && *other != '\0' ? fs::path(other) : fs::path(MARLEVO_PROGRAM);
}

fs::path sourceFolder() {
    return MARLEVO_SOURCE_DIR;
}

fs::path buildFolder() {
    return MARLEVO_BUILD_DIR;
}

ProgramResult runMarlevo(const std::vector<std::string>& arguments, const fs::path& folder,
                         const std::string& input, double limitSeconds, const EnvironmentChanges& changes) {
    return runProgram(marlevoProgram(), arguments, folder, input, limitSeconds, changes);
}

// Reads stdout and stderr while feeding stdin, all through one poll, so a child that fills one
// pipe while the test is writing another cannot stall both sides.
ProgramResult runProgram(const fs::path& program, const std::vector<std::string>& arguments,
                         const fs::path& folder, const std::string& input, double limitSeconds,
                         const EnvironmentChanges& changes) {
    ProgramResult result;
    int in[2];
    int out[2];
    int err[2];
    // If any pipe cannot be made, the result goes back with code still -1.
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) {
        return result;
    }
    std::vector<std::string> argv = {program.string()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<std::string> envp = childEnvironment(changes);
    std::vector<char*> argPointers = pointersTo(argv);
    std::vector<char*> envPointers = pointersTo(envp);
    // Under a keeper: what the program starts (a script's server, its private session) ends with it.
    testsupport::KeptProgram kept;
    kept.path = argPointers[0];
    kept.argv = argPointers.data();
    kept.envp = envPointers.data();
    kept.input = in[0];
    kept.output = out[1];
    kept.error = err[1];
    kept.folder = folder.c_str();
    const pid_t pid = testsupport::startKept(kept);
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    if (pid < 0) {
        ::close(in[1]);
        ::close(out[0]);
        ::close(err[0]);
        return result;
    }
    const Clock::time_point end = after(limitSeconds);
    std::size_t written = 0;
    int inFd = in[1];
    // Empty input is closed at once, so the program reads end-of-file immediately. Otherwise stdin
    // is non-blocking, so a full pipe never stalls the loop.
    if (input.empty()) {
        ::close(inFd);
        inFd = -1;
    } else {
        ::fcntl(inFd, F_SETFL, O_NONBLOCK);
    }
    bool outOpen = true;
    bool errOpen = true;
    while ((outOpen || errOpen) && Clock::now() < end) {
        pollfd fds[3] = {
            {outOpen ? out[0] : -1, POLLIN, 0}, {errOpen ? err[0] : -1, POLLIN, 0}, {inFd, POLLOUT, 0}};
        // EINTR just goes round the loop again.
        if (::poll(fds, 3, millisecondsUntil(end)) < 0 && errno != EINTR) {
            break;
        }
        char buffer[4096];
        for (int i = 0; i < 2; ++i) {
            if (fds[i].revents == 0) {
                continue;
            }
            const ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
            // A hang-up also sets revents, and the read that then returns 0 (or fails) marks the
            // stream closed.
            if (got > 0) {
                (i == 0 ? result.out : result.err).append(buffer, static_cast<std::size_t>(got));
            } else {
                (i == 0 ? outOpen : errOpen) = false;
            }
        }
        if (inFd >= 0 && fds[2].revents != 0) {
            const ssize_t put = ::write(inFd, input.data() + written, input.size() - written);
            if (put > 0) {
                written += static_cast<std::size_t>(put);
            }
            // A partial write advances written. Closing once everything is sent gives the program
            // end-of-file, and a failed write closes stdin as well.
            if (put < 0 || written == input.size()) {
                ::close(inFd);
                inFd = -1;
            }
        }
    }
    if (inFd >= 0) {
        ::close(inFd);
    }
    ::close(out[0]);
    ::close(err[0]);
    // The keeper ends the program on SIGTERM, then what it started.
    result.code = reap(pid, end, SIGTERM);
    return result;
}

// An empty folder means the child stays in the current directory.
TerminalMarlevo::TerminalMarlevo(const std::vector<std::string>& arguments, const EnvironmentChanges& changes)
    : TerminalMarlevo(marlevoProgram(), arguments, changes, fs::path()) {}

TerminalMarlevo::TerminalMarlevo(const fs::path& program, const std::vector<std::string>& arguments,
                                 const EnvironmentChanges& changes, const fs::path& folder) {
    std::vector<std::string> argv = {program.string()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<std::string> envp = childEnvironment(changes);
    std::vector<char*> argPointers = pointersTo(argv);
    std::vector<char*> envPointers = pointersTo(envp);
    // Wide enough that no screen line wraps.
    winsize size{};
    size.ws_row = 60;
    size.ws_col = 250;
    // The screen is made at the size the program is told, so TerminalScreen lays out rows as the
    // program expects.
    screen_ = std::make_unique<TerminalScreen>(size.ws_row, size.ws_col);
    // forkpty makes the pseudo-terminal's slave side the child's controlling terminal and standard
    // streams; terminal_ receives the master.
    pid_ = ::forkpty(&terminal_, nullptr, nullptr, &size);
    // In the child, exit code 126 means the folder could not be entered and 127 means execve
    // failed.
    if (pid_ == 0) {
        if (!folder.empty() && ::chdir(folder.c_str()) != 0) {
            ::_exit(126);
        }
        ::execve(argPointers[0], argPointers.data(), envPointers.data());
        ::_exit(127);
    }
    if (pid_ > 0) {
        ::fcntl(terminal_, F_SETFD, FD_CLOEXEC);
    }
}

TerminalMarlevo::~TerminalMarlevo() {
    // pid_ is -1 after waitForExit or hangUp, so only a program still running is killed and reaped
    // here.
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    if (terminal_ >= 0) {
        ::close(terminal_);
    }
}

void TerminalMarlevo::typeBytes(std::string_view bytes) {
    for (const char byte : bytes) {
        [[maybe_unused]] const ssize_t written = ::write(terminal_, &byte, 1);
        ::tcdrain(terminal_);
    }
}

void TerminalMarlevo::typeCharacters(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size()) {
        const auto lead = static_cast<unsigned char>(text[at]);
        // The length comes from the UTF-8 lead byte: 资 starts with 0xE8, which gives 3 bytes.
        // substr clamps a cut-off character at the end.
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        const std::string_view character = text.substr(at, length);
        [[maybe_unused]] const ssize_t written = ::write(terminal_, character.data(), character.size());
        // The program echoes a key it has read: the next goes after that echo (or a second).
        readSome(kEchoWaitMilliseconds);
        at += length;
    }
}

void TerminalMarlevo::paste(std::string_view bytes, std::size_t chunk) {
    const int flags = ::fcntl(terminal_, F_GETFL);
    ::fcntl(terminal_, F_SETFL, flags | O_NONBLOCK);
    std::size_t at = 0;
    while (at < bytes.size()) {
        pollfd fd{terminal_, POLLIN | POLLOUT, 0};
        if (::poll(&fd, 1, kPasteWaitMilliseconds) <= 0) {
            break;  // the program takes nothing more
        }
        // readSome(0) returns false only once the terminal is closed.
        if ((fd.revents & POLLIN) != 0 && !readSome(0)) {
            break;
        }
        if ((fd.revents & (POLLHUP | POLLERR)) != 0) {
            break;  // the program has ended
        }
        if ((fd.revents & POLLOUT) != 0) {
            const ssize_t written = ::write(terminal_, bytes.data() + at, std::min(chunk, bytes.size() - at));
            if (written > 0) {
                at += static_cast<std::size_t>(written);
            } else if (written < 0 && errno != EAGAIN && errno != EINTR) {
                break;
            }
        }
    }
    ::fcntl(terminal_, F_SETFL, flags);
}

void TerminalMarlevo::signal(int number) {
    if (pid_ > 0) {
        ::kill(pid_, number);
    }
}

termios TerminalMarlevo::settings() const {
    // If tcgetattr fails, the zeroed settings are returned.
    termios settings{};
    ::tcgetattr(terminal_, &settings);
    return settings;
}

void TerminalMarlevo::setSettings(const termios& settings) {
    ::tcsetattr(terminal_, TCSANOW, &settings);
}

void TerminalMarlevo::resize(int rows, int columns) {
    // What was printed before is shown at the old size first.
    readSome(0);
    // The screen is resized before the ioctl, so output written in answer to SIGWINCH plays at the
    // new size.
    screen_->resize(rows, columns);
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    ::ioctl(terminal_, TIOCSWINSZ, &size);
}

std::vector<std::string> TerminalMarlevo::screenRows() const {
    return screen_->rows();
}

bool TerminalMarlevo::readSome(int waitMilliseconds) {
    pollfd fd{terminal_, POLLIN, 0};
    // Nothing arriving within the wait still counts as success.
    if (::poll(&fd, 1, waitMilliseconds) <= 0) {
        return true;
    }
    char buffer[4096];
    const ssize_t got = ::read(terminal_, buffer, sizeof buffer);
    // A read of 0, or an error, means the program's side of the terminal is gone.
    if (got <= 0) {
        return false;
    }
    output_.append(buffer, static_cast<std::size_t>(got));
    // Every chunk is also played into the screen, so screenRows covers all output read, whichever
    // method read it.
    screen_->play(std::string_view(buffer, static_cast<std::size_t>(got)));
    return true;
}

bool TerminalMarlevo::waitFor(std::string_view text, double limitSeconds) {
    const Clock::time_point end = after(limitSeconds);
    for (;;) {
        // The search starts at mark_: for output "ab ab", two waits for "ab" succeed and a third
        // waits for more.
        if (const std::size_t found = output_.find(text, mark_); found != std::string::npos) {
            mark_ = found + text.size();
            return true;
        }
        if (Clock::now() >= end || !readSome(millisecondsUntil(end))) {
            // A last look after the limit or a closed terminal; a match found here does not move
            // the mark.
            return output_.find(text, mark_) != std::string::npos;
        }
    }
}

int TerminalMarlevo::waitForExit(double limitSeconds) {
    // A second call returns the saved status.
    if (pid_ <= 0) {
        return status_;
    }
    const Clock::time_point end = after(limitSeconds);
    // Output is drained until the terminal closes or the limit passes, so the program is never
    // blocked on a full terminal and all it printed lands in output_. reap then kills it at once
    // if the limit has passed.
    while (Clock::now() < end && readSome(millisecondsUntil(end))) {
    }
    status_ = reap(pid_, end);
    pid_ = -1;
    return status_;
}

int TerminalMarlevo::hangUp(double limitSeconds) {
    if (terminal_ >= 0) {
        ::close(terminal_);
        terminal_ = -1;
    }
    if (pid_ <= 0) {
        return status_;
    }
    status_ = reap(pid_, after(limitSeconds));
    pid_ = -1;
    return status_;
}

std::string withoutTerminalControls(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // A CSI sequence runs to its final byte in '@'..'~'; setting i to j lets the loop's ++i
        // skip that byte, so "\033[2Jab" gives "ab". An unterminated sequence drops the rest of
        // the text, and other ESC sequences are kept.
        if (c == '\033' && i + 1 < text.size() && text[i + 1] == '[') {
            std::size_t j = i + 2;
            while (j < text.size() && !(text[j] >= '@' && text[j] <= '~')) {
                ++j;
            }
            i = j;
            continue;
        }
        if (c == '\r' || c == '\a') {
            continue;
        }
        out += c;
    }
    return out;
}

}  // namespace marlevo::console::programtest
