#pragma once

#include <histedit.h>

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/FdWatch.h"
#include "platform/foundation/ScopedTimer.h"
#include "tools/marlevo/LineLayout.h"
#include "tools/marlevo/PromptSignals.h"
#include "tools/marlevo/SavedTerminal.h"

namespace marlevo::console {

class CapturedEditorOutput;
class Console;

// The console at a terminal: a prompt with line editing and history (libedit) while the main loop
// runs the application. A watcher thread waits for keystrokes and hands the main loop the turn to
// read them; the prompt reads what the terminal has and gives libedit one character at a time,
// and a whole line runs as a command. The screen is printed after each command, and again when it
// changes while the prompt waits (a reply arriving, a HUD hiding), but not for a banner turning
// its page or a progress bar moving alone; a text HUD that came and went between two looks prints
// its line.
//
// Keys are read as characters of the locale (UTF-8: see main), so Chinese is typed, erased,
// recalled and completed (the tab key) as whole characters. History is kept for the session only;
// a line that types into a secure field is not kept. A line longer than kMaxLineBytes is refused
// with one line saying so; the rest of it, up to its end, is dropped (a paste goes nowhere else),
// unless one key made it too long (a count given with Esc), which has no rest to drop.
//
// Ctrl-C drops the line being typed and gives a new prompt; while a command runs it ends a wait
// early. Ctrl-R searches the history back as keys are typed: Enter runs the line found at once,
// and Ctrl-C drops it as at the prompt (the search reads its keys inside the one key that started
// it, and a Ctrl-C ends that read). quit, or Ctrl-D on an empty line, ends the session. Ctrl-Z stops the
// client's job with the terminal as the shell had it; when the shell has taken the terminal back already (a
// script that started the client stops first), the terminal is the shell's to set and the client waits for
// fg; when fg came first, nothing stops. After fg, and after the window changed its size, the prompt and its
// line are drawn again. A reprint of the screen clears every row the line takes first. A line with wide
// characters that takes more than one row is drawn whole after each key (libedit's own changes to it go
// wrong). Keys typed while a command runs wait for the next prompt. The terminal's settings are put back on
// every way out (SavedTerminal).
//
// libedit is driven through its own interface (histedit.h), which reads the line it edits afresh
// every time. Its readline layer keeps a pointer into a conversion buffer that it moves as a line
// grows, and writes through the old pointer once a line passes about a thousand bytes.
class InteractivePrompt {
public:
    // The longest line the prompt takes, in bytes of UTF-8.
    static constexpr std::size_t kMaxLineBytes = 4096;

    explicit InteractivePrompt(Console& console);
    ~InteractivePrompt();
    InteractivePrompt(const InteractivePrompt&) = delete;
    InteractivePrompt& operator=(const InteractivePrompt&) = delete;

    // Runs until quit or the end of input; the exit code (0, or the one the app ended with).
    int run();

private:
    static char* promptText(EditLine* editLine);
    // libedit's source of characters: the next one of what the prompt read from the terminal.
    static int nextCharacter(EditLine* editLine, wchar_t* character);
    // The tab key: a command's name at the start of the line, a file name after pick and snap,
    // else a text on screen.
    static unsigned char complete(EditLine* editLine, int key);
    // The tab key after pick and snap: the file name typed, from its first character (see
    // FileNameCompletion).
    unsigned char completeFileName(const std::string& typed);
    // The candidates on a line under the prompt's, and the prompt again.
    unsigned char listCandidates(const std::vector<std::string>& candidates);
    static InteractivePrompt& of(EditLine* editLine);

    void watchInput();
    // Reads what the terminal has and hands it to libedit (or drops it) up to its end.
    void readKeys();
    // Reads what the terminal has into input_, waiting for it when asked to; false at its end.
    bool readTerminal(bool wait);
    // One key to libedit, and what its line then is: a command, the end of input, or too long.
    void editOneKey();
    // The keys libedit put back to read again (the key that ended a search, to act after it), into
    // input_ ahead of what the terminal gave.
    void takePushedKeys();
    // What libedit drew for a key, or the line drawn whole where libedit's drawing goes wrong.
    void showEditedLine(CapturedEditorOutput& drawing, const LineLayout& shownBefore, bool wideBefore,
                        bool ended);
    // Drops the rest of a refused line, up to and with its end, from input_.
    void dropRefusedLine();
    // A new, empty line at a new prompt.
    void startLine();
    // Raw mode, an empty line and the prompt; and back to the terminal as the commands have it.
    void showPrompt();
    void hidePrompt();
    void runLine(const std::string& line);
    // Reads what was typed while a command ran, before the terminal goes back to raw mode.
    void takeTypedAhead();
    // Answers the signals that arrived (see PromptSignals).
    void takeSignals();
    // Ctrl-C: a new prompt, or at a command, the end of its wait.
    void interrupt();
    // Ctrl-Z: the terminal as the shell had it, the client stopped; then resume.
    void suspend();
    // Whether another process group (a shell) has the terminal's foreground.
    static bool shellHasTerminal();
    // After fg: raw mode, and the prompt and its line again.
    void resume();
    // The window changed its size: the prompt and its line again, laid out for the new width.
    void resize();
    // The prompt and its line as they are on the terminal, at the width libedit knows.
    LineLayout lineLayout() const;
    // Clears the rows the prompt and its line take as laid out, leaving the cursor at the first
    // one's start.
    void clearLine(const LineLayout& layout);
    // Moves the cursor after the line's last character.
    void moveToLineEnd();
    void refreshIfChanged();
    void stopWatching();

    Console& console_;
    // Made and ended by run().
    EditLine* editLine_ = nullptr;
    History* history_ = nullptr;
    // Bytes read from the terminal that libedit has not taken yet, from inputAt_.
    std::string input_;
    std::size_t inputAt_ = 0;
    bool inputEnded_ = false;
    // Set while the rest of a line that was too long is dropped.
    bool droppingLine_ = false;
    bool promptShown_ = false;
    // Set while a key lists completion candidates under the line.
    bool listedCandidates_ = false;
    // What libedit draws for the key it reads, held back while it reads it (editOneKey).
    CapturedEditorOutput* drawing_ = nullptr;
    // Set while takePushedKeys reads what libedit holds.
    bool takingPushedKeys_ = false;
    // Set once the key being read got its end from a Ctrl-C (nextCharacter).
    bool interruptKeyGiven_ = false;
    bool quitting_ = false;
    std::thread watcher_;
    int wakePipe_[2] = {-1, -1};
    std::mutex mutex_;
    std::condition_variable keyRead_;
    bool keyPending_ = false;
    bool stopping_ = false;
    // Set from Ctrl-Z at the prompt until the prompt is drawn again.
    bool suspended_ = false;
    // Set while a command runs.
    bool busy_ = false;
    // The exit status the app asked for when it ended the client.
    std::optional<int> endedStatus_;
    // Bound to `this`: the timer and the watch are this object's own members and go with it.
    platform::ScopedTimer refreshTimer_;
    // Made by run(): the terminal's settings as the program found them.
    std::optional<SavedTerminal> savedTerminal_;
    // Made and ended by run(); the watch goes before the signals it reads.
    std::optional<PromptSignals> signals_;
    platform::FdWatch signalWatch_;
};

}  // namespace marlevo::console
