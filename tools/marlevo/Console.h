#pragma once

#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/marlevo/AlertAnnouncer.h"
#include "tools/marlevo/Command.h"
#include "tools/marlevo/CommandOutcome.h"
#include "tools/marlevo/ConsoleOutput.h"
#include "tools/marlevo/ConsoleSettings.h"
#include "tools/marlevo/HudAnnouncer.h"
#include "tools/marlevo/PendingWork.h"
#include "tools/marlevo/ScreenCommands.h"

namespace marlevo::console {

// Runs console commands against the running application's key window on the main loop, and
// prints the screen as text (ScreenText) after each command that acts. An alert or action sheet
// is printed once when it appears; the screen shows the front-most one. A text HUD is printed
// once, as its "(( TEXT ))" line, though it showed only while the console waited.
//
// Every command starts on a settled app (see settle), and everything printed goes through one
// ConsoleOutput, so that no control character reaches the terminal. When the app ends the client
// itself (after opening an update's address, say), the command that led to it ends the session.
class Console {
public:
    using Outcome = CommandOutcome;

    Console(ConsoleSettings settings, std::ostream& out);
    ~Console();
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    // Parses and runs one line.
    Outcome executeLine(std::string_view line);
    Outcome execute(const Command& given);

    // The key window's screen as text.
    std::string screenText() const;
    // Prints the URLs the system opened or refused, the text HUDs shown and the alerts that
    // appeared since the last print ("system opens: URL", "system refuses: URL", "(( TEXT ))"),
    // then the screen, and remembers the screen as the last printed.
    void printScreen();
    // The screen text last printed.
    const std::string& lastPrintedScreen() const { return lastPrinted_; }
    // Whether the screen differs from the one last printed by more than what moves on its own (a
    // banner's page, a progress bar's fraction: ScreenText::steady).
    bool screenChanged() const;
    // Whether a text HUD showed since the last print.
    bool hasShownHuds() const { return huds_.hasNewlyShown(); }
    // Prints the lines of the text HUDs shown since the last print.
    void printShownHuds();

    // Runs the commands of a script, line by line, echoing each. Stops at the first line that
    // fails, with "NAME:LINE: ..." on err. The exit code: 0 at quit or the end, 1 on a failure;
    // when the app ends the client itself, 0 if no command was left, else 1, err naming the lines
    // not run.
    int runScript(std::istream& script, const std::string& name, std::ostream& err);

    // Lets the loop run what is ready. On the system clock also until the app is idle (see
    // PendingWork), for as long as the work pending keeps changing: once it has stayed the same
    // for settings.idleLimit, or after settings.idleCap in all, a line says what is still pending.
    // Then until the screen has stayed the same for settings.settleQuiet (at most settleLimit).
    void settle();

    // Ends the wait of the command that runs (`wait SECONDS`) now: Ctrl-C at the prompt.
    void stopWaiting() { waitStopped_ = true; }

    // Where the console prints (escaped; see ConsoleOutput), for the prompt's own lines.
    std::ostream& output() { return out_; }
    // The names "open" knows, one line.
    std::string knownScreens() const;

    // Whether the command types into a secure field on screen.
    bool typesIntoSecureField(const Command& command) const;
    // The line as it may be shown: what is typed into a secure field is left out.
    std::string echo(const Command& command, std::string_view line) const;

private:
    Outcome snap(const Command& command);
    // One line a text of the window's picture, tab-separated under a line of headings.
    static std::string textsOnScreenTable(const platform::View& window, double scale);
    // Passes when the text is on screen or in a HUD line printed since the last command that
    // acts on the app.
    Outcome expect(const Command& command);
    // Prints the URLs the app asked the system to open, oldest first.
    Outcome opened();
    Outcome wait(const Command& command);
    // Runs the loop until the predicate holds or the limit (real seconds) has passed.
    bool waitFor(const std::function<bool()>& predicate, double limitSeconds);

    // settle(), without waiting for the screen when it is still as last printed.
    void settleBeforeCommand();
    // The two steps of settle: false on a manual clock, where neither waits.
    bool waitUntilIdle();
    void waitForQuietScreen();
    Outcome help(const Command& command);
    Outcome open(const Command& command);
    // The outcome once the app has ended the client during the command: the end said.
    Outcome endedBy(Outcome outcome, int status);
    // After the app ended the client at a line of a script: the exit code, and a line on err
    // counting the commands left that did not run.
    static int notRunAfter(std::istream& script, const std::string& where, int status, std::ostream& err);

    ConsoleSettings settings_;
    ConsoleOutput output_;
    std::ostream& out_;
    ScreenCommands screenCommands_;
    AlertAnnouncer alerts_;
    HudAnnouncer huds_;
    std::string lastPrinted_;
    // The lines about URLs opened or refused, not yet printed.
    std::shared_ptr<std::vector<std::string>> urlLines_ = std::make_shared<std::vector<std::string>>();
    // The pending work the last wait gave up on, while it stays the same.
    std::optional<PendingWork::Moment> givenUp_;
    // Set by stopWaiting until the next command.
    bool waitStopped_ = false;
    // The exit status the app asked for when it ended the client.
    std::shared_ptr<std::optional<int>> ended_ = std::make_shared<std::optional<int>>();
};

}  // namespace marlevo::console
