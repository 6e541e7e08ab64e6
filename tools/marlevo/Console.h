#pragma once

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tools/marlevo/AlertAnnouncer.h"
#include "tools/marlevo/Command.h"
#include "tools/marlevo/CommandOutcome.h"
#include "tools/marlevo/ConsoleSettings.h"
#include "tools/marlevo/ScreenCommands.h"

namespace marlevo::console {

// Runs console commands against the running application's key window on the main loop, and
// prints the screen as text (ScreenText) after each command that acts. An alert or action sheet
// is printed once when it appears; the screen shows the front-most one.
class Console {
public:
    using Outcome = CommandOutcome;

    Console(ConsoleSettings settings, std::ostream& out);
    ~Console();
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    // Parses and runs one line.
    Outcome executeLine(std::string_view line);
    Outcome execute(const Command& command);

    // The key window's screen as text.
    std::string screenText() const;
    // Prints the URLs the system opened or refused and the alerts that appeared since the last
    // print ("system opens: URL", "system refuses: URL"), then the screen, and remembers the
    // screen as the last printed.
    void printScreen();
    // The screen text last printed.
    const std::string& lastPrintedScreen() const { return lastPrinted_; }

    // Runs the commands of a script, line by line, echoing each. Stops at the first line that
    // fails, with "NAME:LINE: ..." on err. The exit code: 0 at quit or the end, 1 on a failure.
    int runScript(std::istream& script, const std::string& name, std::ostream& err);

    // Lets the loop run what is ready; on the system clock also until the screen settles.
    void settle();

    // Whether the command types into a secure field on screen.
    bool typesIntoSecureField(const Command& command) const;
    // The line as it may be shown: what is typed into a secure field is left out.
    std::string echo(const Command& command, std::string_view line) const;

private:
    Outcome snap(const Command& command);
    Outcome expect(const Command& command);
    // Prints the URLs the app asked the system to open, oldest first.
    Outcome opened();
    Outcome wait(const Command& command);
    // Runs the loop until the predicate holds or the limit (real seconds) has passed.
    bool waitFor(const std::function<bool()>& predicate, double limitSeconds);

    ConsoleSettings settings_;
    std::ostream& out_;
    ScreenCommands screenCommands_;
    AlertAnnouncer alerts_;
    std::string lastPrinted_;
    // The lines about URLs opened or refused, not yet printed.
    std::shared_ptr<std::vector<std::string>> urlLines_ = std::make_shared<std::vector<std::string>>();
};

}  // namespace marlevo::console
