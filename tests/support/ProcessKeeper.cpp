/*
 * Runs a program under a forked keeper process that is a child subreaper, so everything the
 * program starts comes back to the keeper when its parent ends. startKept forks the keeper. keep()
 * sets up the signals, the descriptors and the program, polls waitpid until the program ends, then
 * signals whatever is left until nothing remains, and exits with the program's code. The SIGTERM
 * handler and the polling loops share only endAsked. processesCarrying is separate: it finds
 * processes by an environment entry in /proc.
 */
#include "tests/support/ProcessKeeper.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <fstream>

namespace testsupport {

namespace {

// How long what a program left behind has to end on SIGTERM before it gets SIGKILL.
constexpr long kEndRounds = 200;
// 200 rounds of 50 ms give the ten seconds of SIGTERM before SIGKILL.
constexpr long kEndRoundNanoseconds = 50'000'000;
// How often the keeper looks whether the program has ended or it was asked to end it.
constexpr long kWaitNanoseconds = 10'000'000;

// Written by the signal handler and read by the keeper's loops; volatile sig_atomic_t lets the
// loops see the handler's write.
volatile std::sig_atomic_t endAsked = 0;

void askToEnd(int) {
    endAsked = 1;
}

// The keeper's children, read from /proc, at most `capacity` of them.
int childrenOfThisProcess(pid_t* children, int capacity) {
    // Reads with open and read into a stack buffer, with no allocation. The file holds decimal
    // pids separated by spaces, so "12 34" gives {12, 34}. number and inNumber carry over between
    // reads, so a pid split across two reads is still whole.
    const int file = open("/proc/thread-self/children", O_RDONLY | O_CLOEXEC);
    if (file < 0) {
        return 0;
    }
    int count = 0;
    pid_t number = 0;
    bool inNumber = false;
    char buffer[512];
    for (ssize_t got; (got = read(file, buffer, sizeof buffer)) > 0;) {
        for (ssize_t i = 0; i < got; ++i) {
            if (buffer[i] >= '0' && buffer[i] <= '9') {
                number = number * 10 + (buffer[i] - '0');
                inNumber = true;
            } else if (inNumber) {
                if (count < capacity) {
                    children[count++] = number;
                }
                number = 0;
                inNumber = false;
            }
        }
    }
    // The last pid may have no separator after it.
    if (inNumber && count < capacity) {
        children[count++] = number;
    }
    close(file);
    return count;
}

// Makes `descriptor` (or /dev/null for -1) the descriptor `target`.
void place(int descriptor, int target, int nullFlags) {
    // If /dev/null cannot be opened, the target descriptor is left as it was.
    if (descriptor < 0) {
        descriptor = open("/dev/null", nullFlags);
    }
    if (descriptor >= 0 && descriptor != target) {
        dup2(descriptor, target);
    }
}

[[noreturn]] void keep(const KeptProgram& program, pid_t testProgram) {
    struct sigaction action {};
    action.sa_handler = askToEnd;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // If the test program ended before PR_SET_PDEATHSIG was set, no signal will come, so the
    // keeper acts as if it had been asked to end.
    if (getppid() != testProgram) {
        endAsked = 1;
    }
    prctl(PR_SET_CHILD_SUBREAPER, 1);

    // The three descriptors may be any of 0, 1 and 2 themselves: they are lifted above them first.
    const int input = program.input < 0 ? -1 : fcntl(program.input, F_DUPFD, 3);
    const int output = program.output < 0 ? -1 : fcntl(program.output, F_DUPFD, 3);
    const int error = program.error < 0 ? -1 : fcntl(program.error, F_DUPFD, 3);
    // This runs only after all three descriptors have been lifted, so a dup2 onto 0, 1 or 2 cannot
    // overwrite a source that is still needed.
    place(input, STDIN_FILENO, O_RDONLY);
    place(output, STDOUT_FILENO, O_WRONLY);
    place(error, STDERR_FILENO, O_WRONLY);
    // This also closes the lifted copies, which are no longer needed once they are placed; the
    // loop covers systems where close_range fails.
    if (close_range(3, ~0U, 0) != 0) {
        for (int fd = 3; fd < 65536; ++fd) {
            close(fd);
        }
    }

    // If an end was already asked for, child stays -1, the wait loop is skipped and the keeper
    // exits with 127 once the cleanup finds no children.
    pid_t child = -1;
    if (endAsked == 0) {
        child = fork();
    }
    // In the child, a failed chdir exits with 126 and a failed execve with 127; _exit leaves the
    // parent's atexit handlers and stdio buffers untouched.
    if (child == 0) {
        if (program.folder != nullptr && chdir(program.folder) != 0) {
            _exit(126);
        }
        execve(program.path, program.argv, program.envp);
        _exit(127);
    }
    int code = 127;
    bool killed = false;
    while (child > 0) {
        if (endAsked != 0 && !killed) {
            kill(child, SIGKILL);
            killed = true;
        }
        int status = 0;
        // waitpid(-1) also reaps orphans that came back to the keeper; only the program's own end
        // stops the loop. For example, a program killed by signal 9 gives code 137.
        const pid_t ended = waitpid(-1, &status, WNOHANG);
        if (ended == child) {
            code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            break;
        }
        if (ended < 0 && errno != EINTR) {
            break;
        }
        if (ended == 0) {
            const timespec pause{0, kWaitNanoseconds};
            nanosleep(&pause, nullptr);
        }
    }
    // Each round reaps zombies first, so they are not signalled, then lists what remains; it ends
    // as soon as there are no children left.
    for (long round = 0;; ++round) {
        while (waitpid(-1, nullptr, WNOHANG) > 0) {
        }
        pid_t left[256];
        const int count = childrenOfThisProcess(left, 256);
        if (count == 0) {
            break;
        }
        for (int i = 0; i < count; ++i) {
            kill(left[i], round < kEndRounds ? SIGTERM : SIGKILL);
        }
        const timespec pause{0, kEndRoundNanoseconds};
        nanosleep(&pause, nullptr);
    }
    _exit(code);
}

}  // namespace

// The pid is taken before the fork, so the keeper can tell whether its parent is still the test
// program. A failed fork returns -1.
pid_t startKept(const KeptProgram& program) {
    const pid_t testProgram = getpid();
    const pid_t keeper = fork();
    if (keeper == 0) {
        keep(program, testProgram);
    }
    return keeper;
}

std::vector<pid_t> processesCarrying(const std::string& variable, const std::string& value) {
    const std::string entry = variable + "=" + value;
    std::vector<pid_t> found;
    std::error_code error;
    // The error_code keeps a failing /proc listing from throwing. A process whose environ cannot
    // be read gives no lines and is skipped. Only an exact "variable=value" entry matches.
    for (const auto& process : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = process.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        std::ifstream in(process.path() / "environ", std::ios::binary);
        for (std::string item; std::getline(in, item, '\0');) {
            if (item == entry) {
                found.push_back(static_cast<pid_t>(std::stol(name)));
                break;
            }
        }
    }
    return found;
}

}  // namespace testsupport
