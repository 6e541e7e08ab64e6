#include "tools/marlevo/InteractivePrompt.h"

#include <editline/readline.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <set>
#include <vector>

#include "platform/foundation/AppEnvironment.h"
#include "platform/foundation/RunLoop.h"
#include "tools/marlevo/CommandParser.h"
#include "tools/marlevo/CommandSupport.h"
#include "tools/marlevo/Console.h"

namespace marlevo::console {

namespace {

constexpr const char* kPrompt = "marlevo> ";
constexpr const char* kGreeting = "Type help for the commands, quit to end.\n";
// How often the waiting prompt looks for a changed screen, in seconds.
constexpr double kRefreshInterval = 0.25;
// Clears the line the prompt is on.
constexpr const char* kClearLine = "\r\033[K";

// The exit code after Ctrl-C.
constexpr int kInterruptedExitCode = 130;

InteractivePrompt* activePrompt = nullptr;
// Ctrl-C writes a byte here; the watcher thread hands it to the main loop.
int interruptPipe[2] = {-1, -1};

void onInterrupt(int) {
    const char byte = 0;
    [[maybe_unused]] const auto written = ::write(interruptPipe[1], &byte, 1);
}

// What the tab key completes to: made for each completion, read by nextCandidate.
std::vector<std::string> candidates;

// The texts of a screen a command may name: the words of its lines, without the brackets and
// marks around them ("[资讯 #1]" gives 资讯) and without tags.
std::set<std::string> screenWords(const std::string& screen) {
    std::set<std::string> words;
    std::string word;
    auto take = [&] {
        if (!word.empty() && word.front() != '#' && word != "*" && word != "==" && word != ">") {
            words.insert(word);
        }
        word.clear();
    };
    for (const char c : screen) {
        if (std::strchr(" \t\n[]<>()!|", c) != nullptr) {
            take();
        } else {
            word += c;
        }
    }
    take();
    return words;
}

char* nextCandidate(const char* text, int state) {
    static std::size_t next = 0;
    if (state == 0) {
        next = 0;
    }
    const std::string_view prefix(text);
    while (next < candidates.size()) {
        const std::string& candidate = candidates[next++];
        if (candidate.compare(0, prefix.size(), prefix) == 0) {
            return ::strdup(candidate.c_str());
        }
    }
    return nullptr;
}

}  // namespace

InteractivePrompt::InteractivePrompt(Console& console) : console_(console) {}

InteractivePrompt::~InteractivePrompt() {
    stopWatching();
    if (activePrompt == this) {
        rl_callback_handler_remove();
        activePrompt = nullptr;
    }
}

void InteractivePrompt::lineHandler(char* line) {
    if (activePrompt == nullptr) {
        std::free(line);
        return;
    }
    activePrompt->lineDone_ = true;
    activePrompt->line_ = line ? std::make_unique<std::string>(line) : nullptr;
    std::free(line);
}

int InteractivePrompt::run() {
    if (::pipe(wakePipe_) != 0 || ::pipe(interruptPipe) != 0) {
        std::cerr << "marlevo: cannot watch the terminal\n";
        return 2;
    }
    activePrompt = this;
    // Ctrl-C ends the session through the main loop, which puts the terminal back first.
    rl_catch_signals = 0;
    rl_attempted_completion_function = &InteractivePrompt::complete;
    struct sigaction interrupt {};
    interrupt.sa_handler = &onInterrupt;
    struct sigaction previous {};
    ::sigaction(SIGINT, &interrupt, &previous);
    console_.settle();
    console_.printScreen();
    console_.output() << kGreeting << std::flush;
    rl_callback_handler_install(kPrompt, &InteractivePrompt::lineHandler);
    refreshTimer_ = mainLoop().every(kRefreshInterval, [this] { refreshIfChanged(); });
    watcher_ = std::thread([this] { watchInput(); });
    mainLoop().run();
    refreshTimer_.cancel();
    stopWatching();
    rl_callback_handler_remove();
    ::sigaction(SIGINT, &previous, nullptr);
    for (int& fd : interruptPipe) {
        ::close(fd);
        fd = -1;
    }
    activePrompt = nullptr;
    return interrupted_ ? kInterruptedExitCode : endedStatus_.value_or(0);
}

char** InteractivePrompt::complete(const char* text, int start, int /*end*/) {
    if (activePrompt == nullptr) {
        return nullptr;
    }
    const std::string line(rl_line_buffer != nullptr ? rl_line_buffer : "");
    const std::string command = line.substr(0, line.find(' '));
    candidates.clear();
    if (start == 0 || line.find_first_not_of(' ') >= static_cast<std::size_t>(start)) {
        candidates = CommandParser::names();
    } else if (command == "pick" || command == "snap") {
        // File names, as the line editor completes them itself.
        rl_attempted_completion_over = 0;
        return nullptr;
    } else {
        const std::set<std::string> words = screenWords(activePrompt->console_.screenText());
        candidates.assign(words.begin(), words.end());
    }
    rl_attempted_completion_over = 1;
    return rl_completion_matches(text, &nextCandidate);
}

void InteractivePrompt::watchInput() {
    const platform::RunLoop::Poster poster = mainLoop().poster();
    for (;;) {
        pollfd fds[3] = {{STDIN_FILENO, POLLIN, 0}, {wakePipe_[0], POLLIN, 0}, {interruptPipe[0], POLLIN, 0}};
        if (::poll(fds, 3, -1) < 0) {
            continue;
        }
        if (fds[1].revents != 0) {
            return;
        }
        if (fds[2].revents != 0) {
            char byte = 0;
            [[maybe_unused]] const auto got = ::read(interruptPipe[0], &byte, 1);
            poster.post([this] {
                interrupted_ = true;
                std::cout << "\n" << std::flush;
                mainLoop().quit();
            });
            continue;
        }
        if (fds[0].revents == 0) {
            continue;
        }
        std::unique_lock lock(mutex_);
        keyPending_ = true;
        if (!poster.post([this] { readKey(); })) {
            return;
        }
        keyRead_.wait(lock, [this] { return !keyPending_ || stopping_; });
        if (stopping_) {
            return;
        }
    }
}

void InteractivePrompt::readKey() {
    lineDone_ = false;
    rl_callback_read_char();
    if (lineDone_) {
        lineDone_ = false;
        rl_callback_handler_remove();
        if (!line_) {
            // The end of input (Ctrl-D on an empty line).
            std::cout << "\n" << std::flush;
            mainLoop().quit();
        } else {
            runLine(*line_);
        }
    }
    std::lock_guard lock(mutex_);
    keyPending_ = false;
    keyRead_.notify_all();
}

void InteractivePrompt::runLine(const std::string& line) {
    // The command prints the screen itself; the loop it runs must not print it as well.
    busy_ = true;
    const CommandParser::Result parsed = CommandParser::parse(line);
    if (!parsed.command) {
        console_.output() << "error: " << parsed.error << "\n" << std::flush;
    } else {
        if (parsed.command->kind != Command::Kind::Nothing &&
            !console_.typesIntoSecureField(*parsed.command)) {
            add_history(line.c_str());
        }
        const Console::Outcome outcome = console_.execute(*parsed.command);
        if (!outcome.ok) {
            console_.output() << "error: " << outcome.error << "\n" << std::flush;
        }
        if (outcome.quit) {
            endedStatus_ = outcome.ended;
            mainLoop().quit();
            return;
        }
    }
    busy_ = false;
    rl_callback_handler_install(kPrompt, &InteractivePrompt::lineHandler);
}

void InteractivePrompt::refreshIfChanged() {
    if (busy_) {
        return;
    }
    // A banner turning its page or a download's bar moving alone prints nothing; a text HUD that
    // came and went between two looks still prints its line.
    const bool changed = console_.screenChanged();
    if (!changed && !console_.hasShownHuds()) {
        return;
    }
    std::cout << kClearLine << std::flush;
    if (changed) {
        console_.printScreen();
    } else {
        console_.printShownHuds();
    }
    rl_forced_update_display();
}

void InteractivePrompt::stopWatching() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        keyRead_.notify_all();
    }
    if (wakePipe_[1] >= 0) {
        const char byte = 0;
        [[maybe_unused]] const auto written = ::write(wakePipe_[1], &byte, 1);
    }
    if (watcher_.joinable()) {
        watcher_.join();
    }
    for (int& fd : wakePipe_) {
        if (fd >= 0) {
            ::close(fd);
            fd = -1;
        }
    }
}

}  // namespace marlevo::console
