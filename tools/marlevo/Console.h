#pragma once

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>

#include "tools/marlevo/Command.h"
#include "tools/marlevo/ScreenCatalogue.h"

namespace platform {
class View;
class Window;
}  // namespace platform

namespace marlevo::console {

struct ConsoleSettings {
    // How long (real time) "expect" waits for its text to show.
    double expectTimeout = 5;
    // On the system clock, after each command: the screen counts as settled once it has stayed the
    // same this long, and the command waits no longer than settleLimit for that.
    double settleQuiet = 0.15;
    double settleLimit = 1.0;
    // The screens "open" makes.
    ScreenCatalogue screens;
    // The tab bar "tab" chooses in; none when unset or when it gives nullptr.
    std::function<std::shared_ptr<platform::View>()> tabBar;
};

// Runs console commands against the running application's key window on the main loop, and
// prints the screen as text (ScreenText) after each command that acts.
class Console {
public:
    struct Outcome {
        bool ok = true;
        bool quit = false;
        // Why the command failed.
        std::string error;
    };

    Console(ConsoleSettings settings, std::ostream& out);

    // Parses and runs one line.
    Outcome executeLine(std::string_view line);
    Outcome execute(const Command& command);

    // The key window's screen as text.
    std::string screenText() const;
    // Prints it and remembers it as the last printed.
    void printScreen();
    // The text last printed.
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
    Outcome tap(const Command& command);
    Outcome tapRow(const Command& command);
    Outcome type(const Command& command);
    Outcome back();
    Outcome swipe(const Command& command);
    Outcome scroll(const Command& command);
    Outcome tab(const Command& command);
    Outcome open(const Command& command);
    Outcome snap(const Command& command);
    Outcome expect(const Command& command);
    Outcome wait(const Command& command);
    // Runs the loop until the predicate holds or the limit (real seconds) has passed.
    bool waitFor(const std::function<bool()>& predicate, double limitSeconds);

    ConsoleSettings settings_;
    std::ostream& out_;
    std::string lastPrinted_;
};

}  // namespace marlevo::console
