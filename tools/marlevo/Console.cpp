/*
 * Runs console commands against the running app and prints what the key window then shows. A line
 * goes through CommandParser::parse, then execute: execute waits for the app to go idle and its
 * screen to go quiet, hands the command to screenCommands_ or one of the other command helpers,
 * settles again, and prints the screen with any newly shown HUDs, alerts and URL events. Callbacks
 * set up in the constructor fill urlLines_ and ended_, and printScreen and execute read them.
 * lastPrinted_ holds the screen last printed, and givenUp_ holds work that was given up on as
 * stalled. On a manual clock, every wait moves the clock forward instead of timing real work.
 */
#include "tools/marlevo/Console.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <istream>
#include <ostream>

#include "platform/foundation/AppEnvironment.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/Reachability.h"
#include "platform/services/WeiboClient.h"
#include "platform/ui/Application.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/ScreenActions.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "tools/marlevo/CommandParser.h"
#include "tools/marlevo/CommandSupport.h"
#include "tools/marlevo/HomePath.h"
#include "tools/marlevo/PendingWork.h"
#include "tools/marlevo/PhotoCommands.h"
#include "tools/marlevo/PickerCommands.h"
#include "tools/marlevo/ScreenText.h"
#include "tools/marlevo/ShareCommands.h"
#include "tools/marlevo/WebPageCommands.h"

namespace marlevo::console {

namespace {

using platform::ScreenActions;
using Kind = Command::Kind;

// On a manual clock, waiting for a text lets the clock move this far after each slice of real
// time (seconds) in which the text did not show, and never further ahead of the real time waited
// than kManualClockLead.
constexpr double kManualClockStep = 0.1;
// Real seconds given to the loop before the manual clock may take a step, so the clock can run up
// to five times faster than real time until it reaches the lead.
constexpr double kManualClockSlice = 0.02;
constexpr double kManualClockLead = 4;
// What echo prints in place of text typed into a secure field, so the script output never shows
// that text.
constexpr const char* kSecureDots = "\u2022\u2022\u2022\u2022";
// The UTF-8 byte order mark (U+FEFF) some editors write at the start of a file.
constexpr const char* kByteOrderMark = "\xEF\xBB\xBF";

// Whether the command may change the app, and so what its screens and HUDs show.
bool actsOnApp(const Command& command) {
    switch (command.kind) {
        case Kind::Nothing:
        case Kind::Screen:
        case Kind::Help:
        case Kind::Quit:
        case Kind::Expect:
        case Kind::Snap:
        case Kind::Opened:
        case Kind::Page:
            return false;
        // open without a class name only lists the known screens (see open), so it leaves the app
        // as it is.
        case Kind::Open:
            return !command.text.empty();
        default:
            return true;
    }
}

}  // namespace

Console::Console(ConsoleSettings settings, std::ostream& out)
    : settings_(std::move(settings)), output_(out), out_(output_), screenCommands_(settings_) {
    // The observer keeps only a weak reference, so a URL event after this console is gone has
    // nowhere to go. Lines gathered here wait until printScreen prints and clears them.
    std::weak_ptr<std::vector<std::string>> lines = urlLines_;
    platform::Application& application = platform::Application::shared();
    application.setURLObserver([lines](const std::string& url, bool opened) {
        if (auto pending = lines.lock()) {
            pending->push_back(std::string(opened ? "system opens: " : "system refuses: ") + url);
        }
    });
    // The app ending the process ends the session instead, once the command has printed.
    std::weak_ptr<std::optional<int>> ended = ended_;
    application.setTerminateHook([ended](int status) {
        if (auto end = ended.lock()) {
            *end = status;
        }
    });
}

Console::~Console() {
    // The hooks are cleared only while an app environment still exists.
    if (platform::AppEnvironment::exists()) {
        platform::Application::shared().setURLObserver({});
        platform::Application::shared().setTerminateHook({});
    }
}

std::string Console::screenText() const {
    return ScreenText::render(keyWindow());
}

void Console::printScreen() {
    // Prints, in this order, the URL events gathered since the last print, HUD lines not printed
    // before, newly appeared alerts, and then the screen text. The screen is kept in lastPrinted_
    // for screenChanged, settleBeforeCommand and printShownHuds.
    const auto window = keyWindow();
    const platform::View* shownPanel = nullptr;
    std::string screen = ScreenText::render(window, shownPanel);
    platform::ScreenLookup lookup(window);
    for (const std::string& line : *urlLines_) {
        out_ << line << "\n";
    }
    urlLines_->clear();
    out_ << huds_.newlyShown(screen) << alerts_.newlyAppeared(lookup, shownPanel) << screen << std::flush;
    lastPrinted_ = std::move(screen);
}

bool Console::screenChanged() const {
    // Only the parts ScreenText::steady keeps are compared, so differences it drops do not count
    // as a change.
    return ScreenText::steady(screenText()) != ScreenText::steady(lastPrinted_);
}

void Console::printShownHuds() {
    // Printed as if with the screen last printed: a HUD line in it was printed with it.
    out_ << huds_.newlyShown(lastPrinted_) << std::flush;
}

void Console::settle() {
    // waitUntilIdle returns false on a manual clock, and the quiet-screen wait, timed by that
    // clock, is then skipped.
    if (waitUntilIdle()) {
        waitForQuietScreen();
    }
}

void Console::settleBeforeCommand() {
    // A screen still as it was printed has stayed the same since.
    if (waitUntilIdle() && screenText() != lastPrinted_) {
        waitForQuietScreen();
    }
}

// Returns false only on a manual clock, after one runUntilIdle. Example: with an idle limit of 5 s
// and a cap of 30 s, work that stays the same for 5 s is given up on, while work that changes
// every 2 s is waited for until 30 s have passed.
bool Console::waitUntilIdle() {
    platform::RunLoop& loop = mainLoop();
    loop.runUntilIdle();
    if (loop.clock().isManual()) {
        return false;
    }
    // Work that is still ending (a reply coming in, an animation finishing, a delayed call running)
    // is waited for however slow the machine; only work that stays the same for the whole limit,
    // or keeps renewing itself past the cap, is given up on.
    using Seconds = std::chrono::duration<double>;
    const auto started = std::chrono::steady_clock::now();
    auto changed = started;
    PendingWork::Moment seen = PendingWork::now(settings_);
    // Work given up on at the last wait, and the same still, was said to be stalled: waiting for it
    // again would only add the limit to every command that follows.
    if (givenUp_ && !seen.idle() && seen.sameWorkAs(*givenUp_)) {
        return true;
    }
    // Work that has changed or ended since it was given up on gets the full limits again.
    givenUp_.reset();
    while (!seen.idle()) {
        const auto now = std::chrono::steady_clock::now();
        const double toStall = settings_.idleLimit - Seconds(now - changed).count();
        const double toCap = settings_.idleCap - Seconds(now - started).count();
        if (toStall <= 0 || toCap <= 0) {
            // Names the cap when it is reached, even if the limit ran out at the same time.
            out_ << "(still pending after " << (toCap <= 0 ? settings_.idleCap : settings_.idleLimit)
                 << " s: " << PendingWork::described(PendingWork::of(settings_)) << ")\n"
                 << std::flush;
            givenUp_ = seen;
            break;
        }
        // The loop returns as soon as the pending work differs from what was seen, or when the
        // nearer of the two remaining times runs out.
        loop.runUntil([&] { return !PendingWork::now(settings_).sameWorkAs(seen); },
                      std::min(toStall, toCap));
        // changed moves only when the work differs, so toStall counts from the last change and not
        // from the last loop pass.
        if (PendingWork::Moment moment = PendingWork::now(settings_); !moment.sameWorkAs(seen)) {
            seen = moment;
            changed = std::chrono::steady_clock::now();
        }
    }
    return true;
}

// Ends when the screen text has stayed the same for settleQuiet, or when settleLimit has passed
// since the start, both by the loop's clock. Example: with settleQuiet 0.3 the loop runs in 0.1 s
// slices, and a screen that changes at 0.2 s must then stay the same until 0.5 s.
void Console::waitForQuietScreen() {
    platform::RunLoop& loop = mainLoop();
    const platform::Clock& clock = loop.clock();
    const double start = clock.now();
    double quietSince = start;
    std::string last = screenText();
    while (clock.now() - quietSince < settings_.settleQuiet && clock.now() - start < settings_.settleLimit) {
        loop.runUntil([] { return false; }, settings_.settleQuiet / 3);
        if (std::string now = screenText(); now != last) {
            last = std::move(now);
            quietSince = clock.now();
        }
    }
}

Console::Outcome Console::executeLine(std::string_view line) {
    const CommandParser::Result parsed = CommandParser::parse(line);
    // A line that does not parse becomes a failed outcome, and nothing runs.
    if (!parsed.command) {
        return failed(parsed.error);
    }
    return execute(*parsed.command);
}

Console::Outcome Console::execute(const Command& given) {
    // Read by wait's stop condition, so a stop left over from an earlier command cannot end this
    // one's wait.
    waitStopped_ = false;
    Command command = given;
    // For pick and snap the text is a file path, so the home-directory shorthand is expanded
    // before use.
    if (command.kind == Kind::Pick || command.kind == Kind::Snap) {
        command.text = HomePath::expanded(command.text);
    }
    // Empty lines, help and quit do not look at the app, so they skip the wait for idle and a
    // quiet screen.
    if (command.kind != Kind::Nothing && command.kind != Kind::Help && command.kind != Kind::Quit) {
        settleBeforeCommand();
    }
    if (actsOnApp(command)) {
        // expect looks for the HUDs this command leads to, not for those of earlier ones.
        huds_.forget();
    }
    Outcome outcome;
    // Built from the key window before the switch; only return and alert use it, and outcomeOf
    // reads its last error.
    ScreenActions actions(keyWindow());
    // The cases that return here (nothing, screen, help, quit, expect, snap, opened, open without
    // a name, page) skip the settle and print at the end; every other case falls through to them.
    switch (command.kind) {
        case Kind::Nothing:
            return ok();
        case Kind::Screen:
            printScreen();
            return ok();
        case Kind::Help:
            return help(command);
        case Kind::Quit:
            return {true, true, {}, std::nullopt};
        case Kind::Expect:
            return expect(command);
        case Kind::Snap:
            return snap(command);
        case Kind::Tap:
            outcome = screenCommands_.tap(command);
            break;
        case Kind::Row:
            outcome = screenCommands_.tapRow(command);
            break;
        case Kind::Delete:
            outcome = screenCommands_.deleteRow(command);
            break;
        case Kind::Opened:
            return opened();
        case Kind::Drag:
            outcome = screenCommands_.drag(command);
            break;
        case Kind::Type:
            outcome = screenCommands_.type(command);
            break;
        case Kind::Clear:
            outcome = screenCommands_.clear(command);
            break;
        case Kind::Return:
            outcome = outcomeOf(actions.pressReturn(), actions);
            break;
        case Kind::Back:
            outcome = screenCommands_.back();
            break;
        case Kind::Swipe:
            outcome = screenCommands_.swipe(command);
            break;
        case Kind::Scroll:
            outcome = screenCommands_.scroll(command);
            break;
        case Kind::Erase:
            outcome = screenCommands_.erase(command);
            break;
        case Kind::Alert:
            outcome = outcomeOf(actions.pressAlertButton(command.text), actions);
            break;
        case Kind::Tab:
            outcome = screenCommands_.tab(command);
            break;
        case Kind::Push:
            platform::Application::shared().deliverRemoteNotification(command.payload);
            break;
        case Kind::Network:
            platform::Reachability::shared().simulateStatus(
                command.on ? platform::ReachabilityStatus::ReachableViaWiFi
                           : platform::ReachabilityStatus::NotReachable);
            break;
        case Kind::Wait:
            outcome = wait(command);
            break;
        case Kind::Open:
            if (command.text.empty()) {
                return open(command);
            }
            outcome = screenCommands_.open(command);
            break;
        case Kind::Page: {
            std::string text;
            // page prints the text it gathered instead of the screen, and returns without
            // settling.
            outcome = WebPageCommands::page(text);
            out_ << text << std::flush;
            return outcome;
        }
        case Kind::Link:
            outcome = WebPageCommands::link(command);
            break;
        case Kind::Share:
            outcome = ShareCommands::share(command);
            break;
        case Kind::Pick:
            outcome = PhotoCommands::pick(command);
            break;
        case Kind::Hold:
            outcome = screenCommands_.hold(command);
            break;
        case Kind::Wheel:
            outcome = PickerCommands::wheel(command);
            break;
        case Kind::Weibo:
            platform::WeiboClient::shared().setAppInstalled(command.on);
            break;
    }
    // The app may end during the command or while settling; ended_ is checked only after the
    // screen is printed, so that output comes first.
    settle();
    printScreen();
    if (*ended_) {
        return endedBy(std::move(outcome), **ended_);
    }
    return outcome;
}

// Marking quit and ended makes runScript stop and report any lines left unrun.
Console::Outcome Console::endedBy(Outcome outcome, int status) {
    out_ << "the client has ended: the app quit (exit status " << status << ")\n" << std::flush;
    outcome.quit = true;
    outcome.ended = status;
    return outcome;
}

// Joins the names with ", ", giving "" when there are none.
std::string Console::knownScreens() const {
    std::string line;
    for (const std::string& name : screenCommands_.knownScreens()) {
        line += (line.empty() ? "" : ", ") + name;
    }
    return line;
}

Console::Outcome Console::open(const Command& /*command*/) {
    out_ << "open CLASSNAME [ARGUMENT] opens one of these screens:\n";
    for (const std::string& name : screenCommands_.knownScreens()) {
        out_ << "  " << name << "\n";
    }
    out_ << std::flush;
    return ok();
}

// With no name every command is listed; help open also lists the screens that open accepts.
Console::Outcome Console::help(const Command& command) {
    if (command.text.empty()) {
        out_ << "Commands (help COMMAND tells more of one):\n" << CommandParser::help() << std::flush;
        return ok();
    }
    const std::string forms = CommandParser::help(command.text);
    if (forms.empty()) {
        return failed("no command is called " + quoted(command.text) + " (help lists the commands)");
    }
    out_ << forms << std::flush;
    if (command.text == "open") {
        return open(command);
    }
    return ok();
}

Console::Outcome Console::snap(const Command& command) {
    auto window = keyWindow();
    if (!window) {
        return failed(kNoWindow);
    }
    // Pending work runs and layout is brought up to date first, so the picture shows the window's
    // current state.
    ScreenActions::runUntilIdle();
    window->layoutIfNeeded();
    const double scale = platform::AppEnvironment::current().device().screenScale;
    const platform::RenderResult result = platform::Renderer::renderToPng(*window, command.text, scale);
    if (!result) {
        return failed("could not make or write the picture " + command.text);
    }
    out_ << "saved " << command.text << " (" << result.width << " x " << result.height << " pixels)\n"
         << std::flush;
    // The list goes beside the picture with its extension replaced: shots/home.png gives
    // shots/home.texts.tsv.
    if (settings_.snapTexts) {
        std::filesystem::path list(command.text);
        list.replace_extension(".texts.tsv");
        if (!platform::Files::writeAtomically(list, textsOnScreenTable(*window, scale))) {
            return failed("could not write the list of texts " + list.string());
        }
        out_ << "saved " << list.string() << "\n" << std::flush;
    }
    return ok();
}

// One tab-separated row per text that the renderer reports, after a header row.
std::string Console::textsOnScreenTable(const platform::View& window, double scale) {
    // Keeps the low 24 bits as six hex digits: 0xff336699 gives "#336699".
    const auto hex = [](std::uint32_t pixel) {
        char text[8];
        std::snprintf(text, sizeof text, "#%06x", static_cast<unsigned>(pixel & 0xffffff));
        return std::string(text);
    };
    // Tabs and line breaks become spaces, so each text stays within one cell of one row.
    const auto oneLine = [](std::string text) {
        std::replace_if(
            text.begin(), text.end(), [](char c) { return c == '\t' || c == '\n' || c == '\r'; }, ' ');
        return text;
    };
    std::string table = "place\tview\tenabled\tshows\tcolour\tink\tbackdrop\tx\ty\twidth\theight\ttext\n";
    for (const platform::TextOnScreen& text : platform::Renderer::textsOnScreen(window, scale)) {
        // An empty place is written as "-", and the pixel rectangle is cut to whole numbers (12.7
        // gives 12).
        table += (text.place.empty() ? "-" : text.place) + "\t" + text.viewClass + "\t" +
                 (text.enabled ? "yes" : "no") + "\t" + (text.shows ? "yes" : "no") + "\t" +
                 text.color.description() + "\t" + hex(text.ink) + "\t" + hex(text.backdrop) + "\t" +
                 std::to_string(static_cast<int>(text.pixels.x())) + "\t" +
                 std::to_string(static_cast<int>(text.pixels.y())) + "\t" +
                 std::to_string(static_cast<int>(text.pixels.width())) + "\t" +
                 std::to_string(static_cast<int>(text.pixels.height())) + "\t" + oneLine(text.text) + "\n";
    }
    return table;
}

Console::Outcome Console::opened() {
    // Lists every URL that the application records as opened, or "nothing" when there are none.
    const auto& urls = platform::Application::shared().openedURLs();
    if (urls.empty()) {
        out_ << "opened: nothing\n";
    }
    for (const std::string& url : urls) {
        out_ << "opened: " << url << "\n";
    }
    out_ << std::flush;
    return ok();
}

Console::Outcome Console::expect(const Command& command) {
    // HUDs already showing are printed first, so a HUD that appeared before expect ran can still
    // pass through printedSinceForget.
    printShownHuds();
    const auto shows = [&] { return screenText().find(command.text) != std::string::npos; };
    // Passes if the text was in a HUD printed since the last forget, is on screen now, or shows
    // within expectTimeout; on failure the screen is printed to show what was there.
    if (huds_.printedSinceForget(command.text) || shows() || waitFor(shows, settings_.expectTimeout)) {
        return ok();
    }
    printScreen();
    return failed(quoted(command.text) + " is not on screen");
}

// On a real clock this is simply runUntil with the limit in seconds.
bool Console::waitFor(const std::function<bool()>& predicate, double limitSeconds) {
    platform::RunLoop& loop = mainLoop();
    if (!loop.clock().isManual()) {
        return loop.runUntil(predicate, limitSeconds);
    }
    // A manual clock (a test) only moves when told: let it move on in small steps while replies
    // come in, so that the screens' own delays run too. The limit is still real time. It runs
    // ahead of the real time waited by a few seconds at most: a reply that a slow server takes
    // seconds to send must not look, by the app's clock, like one that stalled for its time-out.
    const auto started = std::chrono::steady_clock::now();
    const auto deadline = started + std::chrono::duration<double>(limitSeconds);
    double moved = 0;
    // Runs at least once, so a zero limit still gives one slice and one clock step.
    do {
        if (loop.runUntil(predicate, kManualClockSlice)) {
            return true;
        }
        const double waited =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        // The clock leads real time by at most kManualClockLead. After n slices of about 0.02 s it
        // has moved 0.1n against 0.02n waited, so at n = 50 (1 s waited, 5 moved) the lead is used
        // up, and from then on it moves only as fast as real time.
        const double step = std::min(kManualClockStep, waited + kManualClockLead - moved);
        if (step > 0) {
            loop.advance(step);
            moved += step;
        }
    } while (std::chrono::steady_clock::now() < deadline);
    // The deadline passing without the slices seeing a match still gets one last check.
    return predicate();
}

Console::Outcome Console::wait(const Command& command) {
    platform::RunLoop& loop = mainLoop();
    // On a manual clock the whole time passes at once; otherwise the loop runs for that long, or
    // until waitStopped_ becomes true.
    if (loop.clock().isManual()) {
        loop.advance(command.seconds);
    } else {
        loop.runUntil([this] { return waitStopped_; }, command.seconds);
    }
    return ok();
}

// Stops at the first line that does not parse or the first command that fails, reporting it as
// "name:line: " and returning 1. Blank and comment lines run silently, other commands are echoed
// after "> ", quit ends with 0, and an app that ends goes to notRunAfter.
int Console::runScript(std::istream& script, const std::string& name, std::ostream& errTarget) {
    ConsoleOutput err(errTarget);
    std::string line;
    int number = 0;
    while (std::getline(script, line)) {
        ++number;
        // A byte order mark that an editor put before the first line is not part of it.
        if (number == 1 && line.starts_with(kByteOrderMark)) {
            line.erase(0, std::string_view(kByteOrderMark).size());
        }
        const CommandParser::Result parsed = CommandParser::parse(line);
        const std::string where = name + ":" + std::to_string(number) + ": ";
        if (!parsed.command) {
            err << where << parsed.error << "\n" << std::flush;
            return 1;
        }
        const Command& command = *parsed.command;
        if (command.kind == Kind::Nothing) {
            continue;
        }
        const std::string shown = echo(command, line);
        out_ << "> " << shown << "\n" << std::flush;
        const Outcome outcome = execute(command);
        if (!outcome.ok) {
            err << where << shown << ": " << outcome.error << "\n" << std::flush;
            return 1;
        }
        if (outcome.ended) {
            return notRunAfter(script, where, *outcome.ended, err);
        }
        if (outcome.quit) {
            return 0;
        }
    }
    return 0;
}

// Counts the lines left that would have run: any that fail to parse, and any command other than
// quit. With none left the app's exit status is returned; otherwise 1.
int Console::notRunAfter(std::istream& script, const std::string& where, int status, std::ostream& err) {
    std::size_t left = 0;
    for (std::string line; std::getline(script, line);) {
        const CommandParser::Result parsed = CommandParser::parse(line);
        if (!parsed.command ||
            (parsed.command->kind != Kind::Nothing && parsed.command->kind != Kind::Quit)) {
            ++left;
        }
    }
    if (left == 0) {
        return status;
    }
    err << where << "the client has ended; the " << left << (left == 1 ? " command" : " commands")
        << " after this line did not run\n"
        << std::flush;
    return 1;
}

// Looks the field up on the screen as it is before the command runs, since echo is printed first.
bool Console::typesIntoSecureField(const Command& command) const {
    if (command.kind != Kind::Type) {
        return false;
    }
    auto field = ScreenCommands::findField(command.target);
    return field && field->isSecureTextEntry();
}

std::string Console::echo(const Command& command, std::string_view line) const {
    // The target is shown as "*" for the field being edited, "#" and its tag, or its quoted text,
    // and the typed text is replaced by the dots.
    if (typesIntoSecureField(command)) {
        const std::string target = command.target.editing ? "*"
                                   : command.target.tag   ? "#" + std::to_string(*command.target.tag)
                                                          : quoted(command.target.text);
        return "type " + target + " " + kSecureDots;
    }
    // Otherwise the line is echoed with outer white space trimmed: "  tap OK \r" gives "tap OK",
    // and a blank line gives "".
    const std::size_t begin = line.find_first_not_of(" \t");
    const std::size_t end = line.find_last_not_of(" \t\r\n");
    return begin == std::string_view::npos ? std::string() : std::string(line.substr(begin, end - begin + 1));
}

}  // namespace marlevo::console
