#include "tools/marlevo/InteractivePrompt.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <iostream>
#include <set>
#include <string_view>
#include <vector>

#include "platform/foundation/AppEnvironment.h"
#include "platform/foundation/RunLoop.h"
#include "tools/marlevo/BackgroundRefusal.h"
#include "tools/marlevo/CapturedEditorOutput.h"
#include "tools/marlevo/CommandParser.h"
#include "tools/marlevo/CommandSupport.h"
#include "tools/marlevo/Console.h"
#include "tools/marlevo/FileNameCompletion.h"
#include "tools/marlevo/LineLayout.h"
#include "tools/marlevo/SavedTerminal.h"

namespace marlevo::console {

namespace {

constexpr const char* kProgramName = "marlevo";
// libedit takes the prompt as a (never changed) char*.
char promptLine[] = "marlevo> ";
constexpr const char* kGreeting = "Type help for the commands, quit to end.\n";
// How often the waiting prompt looks for a changed screen, in seconds.
constexpr double kRefreshInterval = 0.25;
// The terminal's controls the prompt moves with: ESC [ N and a letter moves the cursor N rows up
// (A) or down (B), or N columns right (C); ESC [ J clears from the cursor to the screen's end.
constexpr const char* kControlIntroducer = "\033[";
constexpr char kRowsUp = 'A';
constexpr char kRowsDown = 'B';
constexpr char kColumnsRight = 'C';
constexpr const char* kClearToScreenEnd = "\033[J";
// The width libedit lays the line out for, by its terminal capability's name; and the width
// taken when it cannot say.
constexpr const char* kColumnsCapability = "co";
constexpr int kDefaultColumns = 80;
// What the prompt shows where Ctrl-C took the line away.
constexpr const char* kInterruptShown = "^C";
// What one read from the terminal takes at most.
constexpr std::size_t kReadBytes = 64 * 1024;
// What libedit puts in the line for Ctrl-D on an empty line: the end of input.
constexpr wchar_t kEndOfInput = 0x04;
// The Esc key, which ends the history search (Ctrl-R) and keeps the line it found.
constexpr wchar_t kEscapeKey = 0x1b;
// The tab key's function, by the name it is bound with. Added through the wide interface, which
// keeps the (static) texts as they are: the narrow one copies them and never frees the copies.
constexpr const char* kCompleteFunction = "marlevo-complete";
constexpr const wchar_t* kCompleteFunctionName = L"marlevo-complete";
constexpr const wchar_t* kCompleteFunctionHelp = L"Complete a command, a text on screen or a file name";

// Keys beyond libedit's emacs map that terminals send: Home, End, Delete, Insert, and word moves
// with Ctrl and the arrows.
constexpr std::pair<const char*, const char*> kKeyBindings[] = {
    {"^R", "em-inc-search-prev"}, {"\\e[1~", "ed-move-to-beg"},      {"\\e[4~", "ed-move-to-end"},
    {"\\e[7~", "ed-move-to-beg"}, {"\\e[8~", "ed-move-to-end"},      {"\\e[H", "ed-move-to-beg"},
    {"\\e[F", "ed-move-to-end"},  {"\\e[3~", "ed-delete-next-char"}, {"\\e[2~", "ed-quoted-insert"},
    {"\\e[1;5C", "em-next-word"}, {"\\e[1;5D", "ed-prev-word"},      {"\\e[5C", "em-next-word"},
    {"\\e[5D", "ed-prev-word"},   {"\\e\\e[C", "em-next-word"},      {"\\e\\e[D", "ed-prev-word"},
};

// The control that moves the cursor by the count (none for 0).
std::string cursorMove(int count, char direction) {
    return count > 0 ? kControlIntroducer + std::to_string(count) + direction : std::string();
}

// The characters in the locale's encoding (UTF-8).
std::string promptBytes(std::wstring_view characters) {
    std::string out;
    char bytes[MB_LEN_MAX];
    std::mbstate_t state{};
    for (const wchar_t character : characters) {
        const std::size_t length = std::wcrtomb(bytes, character, &state);
        if (length != static_cast<std::size_t>(-1)) {
            out.append(bytes, length);
        }
    }
    return out;
}

// The characters of a text in the locale's encoding; bytes that are none are left out.
std::wstring promptCharacters(std::string_view text) {
    std::wstring out;
    std::mbstate_t state{};
    std::size_t at = 0;
    while (at < text.size()) {
        wchar_t character = 0;
        const std::size_t length = std::mbrtowc(&character, text.data() + at, text.size() - at, &state);
        if (length == static_cast<std::size_t>(-1) || length == static_cast<std::size_t>(-2)) {
            state = {};
            ++at;
            continue;
        }
        out += character;
        at += std::max<std::size_t>(length, 1);
    }
    return out;
}

// Whether the line holds a character that takes two columns.
bool holdsWideCharacter(const LineInfoW* line) {
    return std::any_of(line->buffer, line->lastchar,
                       [](wchar_t character) { return ::wcwidth(character) > 1; });
}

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

}  // namespace

InteractivePrompt::InteractivePrompt(Console& console) : console_(console) {}

InteractivePrompt::~InteractivePrompt() {
    stopWatching();
}

InteractivePrompt& InteractivePrompt::of(EditLine* editLine) {
    void* prompt = nullptr;
    el_get(editLine, EL_CLIENTDATA, &prompt);
    return *static_cast<InteractivePrompt*>(prompt);
}

char* InteractivePrompt::promptText(EditLine* /*editLine*/) {
    return promptLine;
}

int InteractivePrompt::run() {
    // Put back whatever libedit leaves the terminal in, on every way out.
    savedTerminal_.emplace(STDIN_FILENO);
    signals_.emplace();
    if (::pipe(wakePipe_) != 0 || !signals_->installed()) {
        std::cerr << "marlevo: cannot watch the terminal\n";
        return 2;
    }
    editLine_ = el_init(kProgramName, stdin, stdout, stderr);
    history_ = history_init();
    if (editLine_ == nullptr || history_ == nullptr) {
        std::cerr << "marlevo: cannot edit lines at this terminal\n";
        return 2;
    }
    HistEvent event{};
    history(history_, &event, H_SETSIZE, INT_MAX);
    el_set(editLine_, EL_HIST, history, history_);
    el_set(editLine_, EL_CLIENTDATA, this);
    // Signals are answered on the main loop (takeSignals), not in libedit's handlers.
    el_set(editLine_, EL_SIGNAL, 0);
    el_set(editLine_, EL_PROMPT, &InteractivePrompt::promptText);
    el_set(editLine_, EL_EDITOR, "emacs");
    el_set(editLine_, EL_GETCFN, &InteractivePrompt::nextCharacter);
    el_wset(editLine_, EL_ADDFN, kCompleteFunctionName, kCompleteFunctionHelp, &InteractivePrompt::complete);
    el_set(editLine_, EL_BIND, "^I", kCompleteFunction, nullptr);
    for (const auto& [keys, function] : kKeyBindings) {
        el_set(editLine_, EL_BIND, keys, function, nullptr);
    }
    // The user's own settings (~/.editrc).
    el_source(editLine_, nullptr);

    signalWatch_ = mainLoop().watch(signals_->fd(), platform::FdEvents::Readable,
                                    [this](platform::FdEvents) { takeSignals(); });
    console_.settle();
    console_.printScreen();
    console_.output() << kGreeting << std::flush;
    showPrompt();
    refreshTimer_ = mainLoop().every(kRefreshInterval, [this] { refreshIfChanged(); });
    watcher_ = std::thread([this] { watchInput(); });
    mainLoop().run();
    refreshTimer_.cancel();
    signalWatch_.cancel();
    stopWatching();
    hidePrompt();
    signals_.reset();
    history_end(history_);
    history_ = nullptr;
    el_end(editLine_);
    editLine_ = nullptr;
    savedTerminal_.reset();
    return endedStatus_.value_or(0);
}

int InteractivePrompt::nextCharacter(EditLine* editLine, wchar_t* character) {
    InteractivePrompt& self = of(editLine);
    for (;;) {
        if (self.takingPushedKeys_) {
            *character = L'\0';
            return 0;  // nothing more than libedit holds itself
        }
        if (self.signals_->interruptWaiting()) {
            // A Ctrl-C ends a key that reads more keys at once (the search), to be answered on the
            // main loop once the key is over: it gets Esc, which ends the search as typed Esc
            // does, and after that no key at all, which ends any read.
            *character = self.interruptKeyGiven_ ? L'\0' : kEscapeKey;
            self.interruptKeyGiven_ = true;
            return *character == L'\0' ? 0 : 1;
        }
        if (self.inputAt_ < self.input_.size()) {
            std::mbstate_t state{};
            const std::size_t length = std::mbrtowc(character, self.input_.data() + self.inputAt_,
                                                    self.input_.size() - self.inputAt_, &state);
            if (length == static_cast<std::size_t>(-1)) {
                ++self.inputAt_;  // not a character: dropped, as libedit drops it
                continue;
            }
            if (length != static_cast<std::size_t>(-2)) {
                self.inputAt_ += std::max<std::size_t>(length, 1);
                return 1;
            }
            // The first bytes of a character: its others are on their way.
        }
        // A key that reads more keys (Ctrl-R's search) shows what it has drawn before it waits,
        // and draws on as libedit does.
        if (self.drawing_ != nullptr && self.drawing_->holdsDrawing()) {
            std::cout << self.drawing_->take() << std::flush;
        }
        if (!self.readTerminal(true) && !self.signals_->interruptWaiting()) {
            *character = L'\0';
            return 0;
        }
    }
}

unsigned char InteractivePrompt::complete(EditLine* editLine, int /*key*/) {
    InteractivePrompt& self = of(editLine);
    const LineInfoW* info = el_wline(editLine);
    const std::string line = promptBytes(std::wstring_view(info->buffer, info->cursor - info->buffer));
    const std::size_t space = line.rfind(' ');
    const std::size_t start = space == std::string::npos ? 0 : space + 1;
    const std::string command = line.substr(0, line.find(' '));
    std::vector<std::string> candidates;
    if (line.find_first_not_of(' ') >= start) {
        candidates = CommandParser::names();
    } else if (command == "pick" || command == "snap") {
        // The file name is the rest of the line (or a quoted text), spaces and all.
        const std::size_t argument = line.find_first_not_of(' ', command.size());
        return self.completeFileName(argument == std::string::npos ? std::string() : line.substr(argument));
    } else {
        const std::set<std::string> words = screenWords(self.console_.screenText());
        candidates.assign(words.begin(), words.end());
    }
    const std::wstring word = promptCharacters(std::string_view(line).substr(start));
    std::vector<std::wstring> matches;
    for (const std::string& candidate : candidates) {
        std::wstring characters = promptCharacters(candidate);
        if (characters.compare(0, word.size(), word) == 0) {
            matches.push_back(std::move(characters));
        }
    }
    if (matches.empty()) {
        return CC_REFRESH_BEEP;
    }
    std::wstring common = matches.front();
    for (const std::wstring& match : matches) {
        const auto differ = std::mismatch(common.begin(), common.end(), match.begin(), match.end());
        common.erase(differ.first, common.end());
    }
    if (matches.size() == 1) {
        common += L' ';
    }
    if (common.size() > word.size()) {
        el_winsertstr(editLine, common.substr(word.size()).c_str());
        return CC_REFRESH;
    }
    std::vector<std::string> listed;
    for (const std::wstring& match : matches) {
        listed.push_back(promptBytes(match));
    }
    return self.listCandidates(listed);
}

unsigned char InteractivePrompt::completeFileName(const std::string& typed) {
    const FileNameCompletion completion(typed);
    if (!completion.matched()) {
        return CC_REFRESH_BEEP;
    }
    if (completion.completed() != typed) {
        el_deletestr(editLine_, static_cast<int>(promptCharacters(typed).size()));
        el_winsertstr(editLine_, promptCharacters(completion.completed()).c_str());
        return CC_REFRESH;
    }
    return listCandidates(completion.candidates());
}

unsigned char InteractivePrompt::listCandidates(const std::vector<std::string>& candidates) {
    // Nothing more in common: the candidates, on a line under the prompt's, and the prompt again.
    std::string listed;
    for (const std::string& candidate : candidates) {
        listed += (listed.empty() ? "" : "  ") + candidate;
    }
    std::cout << "\n" << std::flush;
    console_.output() << listed << "\n" << std::flush;
    listedCandidates_ = true;
    el_set(editLine_, EL_REFRESH);
    return CC_NORM;
}

void InteractivePrompt::watchInput() {
    const platform::RunLoop::Poster poster = mainLoop().poster();
    for (;;) {
        pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {wakePipe_[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            continue;
        }
        if (fds[1].revents != 0) {
            return;
        }
        if (fds[0].revents == 0) {
            continue;
        }
        std::unique_lock lock(mutex_);
        keyPending_ = true;
        if (!poster.post([this] { readKeys(); })) {
            return;
        }
        keyRead_.wait(lock, [this] { return !keyPending_ || stopping_; });
        if (stopping_) {
            return;
        }
    }
}

bool InteractivePrompt::readTerminal(bool wait) {
    if (inputEnded_) {
        return false;
    }
    if (wait) {
        // A Ctrl-C ends the wait (see nextCharacter).
        if (!signals_->waitForInput(STDIN_FILENO)) {
            return false;
        }
    } else {
        pollfd terminal{STDIN_FILENO, POLLIN, 0};
        int ready = 0;
        while ((ready = ::poll(&terminal, 1, 0)) < 0 && errno == EINTR) {
        }
        if (ready == 0) {
            return false;
        }
    }
    input_.erase(0, inputAt_);
    inputAt_ = 0;
    const std::size_t had = input_.size();
    input_.resize(had + kReadBytes);
    const int continues = signals_->continues();
    ssize_t got = 0;
    bool inBackground = false;
    {
        const BackgroundRefusal refusal(SIGTTIN);
        while ((got = ::read(STDIN_FILENO, input_.data() + had, kReadBytes)) < 0 && errno == EINTR &&
               !refusal.refused()) {
        }
        inBackground = refusal.refused();
    }
    input_.resize(had + static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
    if (inBackground) {
        // The shell has the terminal (the job was stopped by a Ctrl-Z not answered yet), and what
        // was typed is its own. After its fg the terminal is as the shell set it: raw mode again,
        // and the continue drawn as its signal says (takeSignals).
        signals_->waitForContinueAfter(continues);
        el_set(editLine_, EL_PREP_TERM, 0);
        el_set(editLine_, EL_PREP_TERM, 1);
        return wait && readTerminal(wait);
    }
    if (got <= 0) {
        // The terminal has gone (or cannot be read).
        inputEnded_ = true;
        return false;
    }
    return true;
}

void InteractivePrompt::readKeys() {
    // A Ctrl-C that arrived is answered (takeSignals) before another key.
    while (!quitting_ && !signals_->interruptWaiting() && (inputAt_ < input_.size() || readTerminal(false))) {
        if (droppingLine_) {
            dropRefusedLine();
        } else {
            editOneKey();
        }
    }
    if (inputEnded_ && !quitting_) {
        quitting_ = true;
        std::cout << "\n" << std::flush;
        mainLoop().quit();
    }
    std::lock_guard lock(mutex_);
    keyPending_ = false;
    keyRead_.notify_all();
}

void InteractivePrompt::editOneKey() {
    const LineInfoW* before = el_wline(editLine_);
    const std::ptrdiff_t had = before->lastchar - before->buffer;
    const LineLayout shownBefore = lineLayout();
    const bool wideBefore = holdsWideCharacter(before);
    listedCandidates_ = false;
    CapturedEditorOutput drawing(editLine_);
    drawing_ = &drawing;
    interruptKeyGiven_ = false;
    int count = 0;
    const wchar_t* line = el_wgets(editLine_, &count);
    drawing_ = nullptr;
    takePushedKeys();
    const bool ended =
        line != nullptr && count > 0 && (line[count - 1] == L'\n' || line[count - 1] == kEndOfInput);
    showEditedLine(drawing, shownBefore, wideBefore, ended);
    if (line == nullptr || count <= 0) {
        return;
    }
    if (count == 1 && line[0] == kEndOfInput) {
        // Ctrl-D on an empty line.
        hidePrompt();
        quitting_ = true;
        std::cout << "\n" << std::flush;
        mainLoop().quit();
        return;
    }
    const bool lineEnded = line[count - 1] == L'\n';
    const std::string text =
        promptBytes(std::wstring_view(line, static_cast<std::size_t>(count - (lineEnded ? 1 : 0))));
    if (text.size() > kMaxLineBytes) {
        // Refused at once.
        console_.output() << "\nerror: the line is longer than the prompt takes (" << kMaxLineBytes
                          << " bytes at most)\n"
                          << std::flush;
        // One character typed or pasted is followed by the rest of its line, which goes nowhere,
        // up to its end. A key that put in more at once (a count given with Esc, a yank) has no
        // rest to come: the prompt is back at once.
        if (lineEnded || count - had > 1) {
            startLine();
        } else {
            droppingLine_ = true;
        }
        return;
    }
    if (lineEnded) {
        hidePrompt();
        runLine(text);
    }
}

void InteractivePrompt::takePushedKeys() {
    // libedit keeps them to read before the terminal's next key, which may never come.
    std::wstring pushed;
    wchar_t key = 0;
    takingPushedKeys_ = true;
    while (el_wgetc(editLine_, &key) == 1) {
        pushed += key;
    }
    takingPushedKeys_ = false;
    input_.insert(inputAt_, promptBytes(pushed));
}

void InteractivePrompt::showEditedLine(CapturedEditorOutput& drawing, const LineLayout& shownBefore,
                                       bool wideBefore, bool ended) {
    const bool capturing = drawing.capturing();
    const std::string drawn = drawing.take();
    // libedit's changes to a line that takes more than one row go wrong where the line holds wide
    // characters (Chinese): it writes past a row's end and counts on the terminal to wrap there as
    // it reckons, which terminals do not agree on. Such a line is drawn whole instead, from its
    // first row, as the terminal shows it after a clear. A line that ends (Enter), and candidates
    // listed under it, keep libedit's drawing.
    const LineInfoW* after = el_wline(editLine_);
    const LineLayout shownAfter = lineLayout();
    const bool redraw = capturing && !ended && !listedCandidates_ &&
                        (wideBefore || holdsWideCharacter(after)) &&
                        (shownBefore.end().row > 0 || shownAfter.end().row > 0);
    if (!redraw) {
        std::cout << drawn << std::flush;
        return;
    }
    // The bell (at the start of an empty line, say) still rings.
    if (drawn.find('\a') != std::string::npos) {
        std::cout << '\a';
    }
    clearLine(shownBefore);
    el_set(editLine_, EL_REFRESH);
}

void InteractivePrompt::dropRefusedLine() {
    const std::size_t end = input_.find_first_of("\r\n", inputAt_);
    if (end == std::string::npos) {
        inputAt_ = input_.size();
        return;
    }
    inputAt_ = end + 1;
    droppingLine_ = false;
    startLine();
}

void InteractivePrompt::startLine() {
    hidePrompt();
    showPrompt();
}

void InteractivePrompt::showPrompt() {
    if (!promptShown_) {
        // Raw mode, an empty line and the prompt.
        el_set(editLine_, EL_UNBUFFERED, 1);
        promptShown_ = true;
    }
}

void InteractivePrompt::hidePrompt() {
    if (promptShown_) {
        // The terminal as the commands have it.
        el_set(editLine_, EL_UNBUFFERED, 0);
        promptShown_ = false;
    }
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
            HistEvent event{};
            history(history_, &event, H_ENTER, line.c_str());
        }
        const Console::Outcome outcome = console_.execute(*parsed.command);
        if (!outcome.ok) {
            console_.output() << "error: " << outcome.error << "\n" << std::flush;
        }
        if (outcome.quit) {
            endedStatus_ = outcome.ended;
            quitting_ = true;
            mainLoop().quit();
            return;
        }
    }
    busy_ = false;
    takeTypedAhead();
    showPrompt();
}

void InteractivePrompt::takeTypedAhead() {
    // Read while the terminal still takes whole lines: there a Ctrl-D hands over what was typed
    // before it, where a terminal switched to raw mode would hand over a NUL in its place.
    while (readTerminal(false)) {
    }
}

void InteractivePrompt::takeSignals() {
    while (const std::optional<int> signal = signals_->next()) {
        switch (*signal) {
            case SIGINT:
                interrupt();
                break;
            case SIGTSTP:
                suspend();
                break;
            case SIGCONT:
                if (signals_->takeUnansweredContinue() && promptShown_) {
                    // Stopped with no Ctrl-Z answered: the shell has written under the line.
                    suspended_ = true;
                }
                resume();
                break;
            case SIGWINCH:
                resize();
                break;
            default:
                break;
        }
    }
}

void InteractivePrompt::interrupt() {
    if (busy_) {
        console_.stopWaiting();
        return;
    }
    if (!promptShown_ || quitting_) {
        return;
    }
    // The line being typed goes, with whatever was typed after it, and a new prompt comes.
    if (!droppingLine_) {
        moveToLineEnd();
    }
    std::cout << kInterruptShown << "\n" << std::flush;
    input_.clear();
    inputAt_ = 0;
    droppingLine_ = false;
    startLine();
}

void InteractivePrompt::suspend() {
    if (promptShown_) {
        suspended_ = true;
    }
    if (signals_->continuedSinceStop()) {
        // The shell's fg came before this Ctrl-Z was answered: nothing to stop.
    } else if (shellHasTerminal()) {
        // Under a script (scripts/run) the script stops at once and its shell takes the terminal
        // back, which may be before this program answers the Ctrl-Z: the job is stopped, and the
        // shell has set the terminal as it likes it. A program in the background leaves it alone
        // (a change of its settings would stop it there) and waits for fg.
        signals_->waitUntilContinued();
    } else {
        bool inBackground = false;
        if (promptShown_) {
            // The shell has its terminal back as it was, and writes under the line. It may have
            // taken it back since the look above: then the job is stopped, as above.
            moveToLineEnd();
            std::cout << std::flush;
            inBackground = !savedTerminal_->putBackInForeground();
        }
        if (inBackground) {
            signals_->waitUntilContinued();
        } else {
            signals_->stopProgram();
        }
    }
    // Continued (or never stopped): the shell's fg has set the terminal as it likes it.
    signals_->answerContinues();
    resume();
}

bool InteractivePrompt::shellHasTerminal() {
    const pid_t foreground = ::tcgetpgrp(STDIN_FILENO);
    return foreground > 0 && foreground != ::getpgrp();
}

void InteractivePrompt::resume() {
    if (!promptShown_) {
        suspended_ = false;
        return;
    }
    // Raw mode again, whatever the terminal was left in meanwhile.
    el_set(editLine_, EL_PREP_TERM, 0);
    el_set(editLine_, EL_PREP_TERM, 1);
    if (suspended_ && !droppingLine_) {
        // The prompt and its line, on the line the shell left the cursor on.
        std::cout << "\r" << kClearToScreenEnd << std::flush;
        el_set(editLine_, EL_REFRESH);
    }
    suspended_ = false;
}

void InteractivePrompt::resize() {
    if (!promptShown_ || droppingLine_) {
        return;  // the next prompt takes the new size
    }
    clearLine(lineLayout());
    el_resize(editLine_);
    el_set(editLine_, EL_REFRESH);
}

LineLayout InteractivePrompt::lineLayout() const {
    const LineInfoW* info = el_wline(editLine_);
    int columns = 0;
    if (el_get(editLine_, EL_GETTC, kColumnsCapability, &columns, nullptr) != 0 || columns <= 0) {
        columns = kDefaultColumns;
    }
    return LineLayout(
        promptCharacters(promptLine),
        std::wstring_view(info->buffer, static_cast<std::size_t>(info->lastchar - info->buffer)),
        static_cast<std::size_t>(info->cursor - info->buffer), columns);
}

void InteractivePrompt::clearLine(const LineLayout& layout) {
    std::cout << "\r" << cursorMove(layout.cursor().row, kRowsUp) << kClearToScreenEnd << std::flush;
}

void InteractivePrompt::moveToLineEnd() {
    const LineLayout layout = lineLayout();
    std::cout << cursorMove(layout.end().row - layout.cursor().row, kRowsDown) << "\r"
              << cursorMove(layout.end().column, kColumnsRight);
}

void InteractivePrompt::refreshIfChanged() {
    if (busy_ || !promptShown_ || droppingLine_) {
        return;
    }
    // A banner turning its page or a download's bar moving alone prints nothing; a text HUD that
    // came and went between two looks still prints its line.
    const bool changed = console_.screenChanged();
    if (!changed && !console_.hasShownHuds()) {
        return;
    }
    clearLine(lineLayout());
    if (changed) {
        console_.printScreen();
    } else {
        console_.printShownHuds();
    }
    el_set(editLine_, EL_REFRESH);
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
