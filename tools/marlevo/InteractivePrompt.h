#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/foundation/ScopedTimer.h"

namespace marlevo::console {

class Console;

// The console at a terminal: a prompt with line editing and history (libedit) while the main loop
// runs the application. A watcher thread waits for keystrokes and hands each to the main loop,
// where libedit reads it; a whole line runs as a command. The screen is printed after each
// command, and again when it changes while the prompt waits (a reply arriving, a HUD hiding), but
// not for a banner turning its page or a progress bar moving alone; a text HUD that came and went
// between two looks prints its line.
//
// Keys are read as characters of the locale (UTF-8: see main), so Chinese is typed, erased,
// recalled and completed (the tab key) as whole characters. History is kept for the session only;
// a line that types into a secure field is not kept.
// One prompt at a time (libedit's line handler is process-wide).
class InteractivePrompt {
public:
    explicit InteractivePrompt(Console& console);
    ~InteractivePrompt();
    InteractivePrompt(const InteractivePrompt&) = delete;
    InteractivePrompt& operator=(const InteractivePrompt&) = delete;

    // Runs until quit, the end of input or Ctrl-C; the exit code (0, or 130 after Ctrl-C).
    int run();

private:
    static void lineHandler(char* line);
    // The tab key: a command's name at the start of the line, a file name after pick and snap,
    // else a text on screen.
    static char** complete(const char* text, int start, int end);

    void watchInput();
    void readKey();
    void runLine(const std::string& line);
    void refreshIfChanged();
    void stopWatching();

    Console& console_;
    std::thread watcher_;
    int wakePipe_[2] = {-1, -1};
    std::mutex mutex_;
    std::condition_variable keyRead_;
    bool keyPending_ = false;
    bool stopping_ = false;
    bool interrupted_ = false;
    // Set while a command runs.
    bool busy_ = false;
    // Set by the line handler for readKey.
    bool lineDone_ = false;
    std::unique_ptr<std::string> line_;
    // The exit status the app asked for when it ended the client.
    std::optional<int> endedStatus_;
    // Bound to `this`: the timer is this object's own member and goes with it.
    platform::ScopedTimer refreshTimer_;
};

}  // namespace marlevo::console
