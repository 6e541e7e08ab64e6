#include "tools/marlevo/Console.h"

#include <algorithm>
#include <chrono>
#include <istream>
#include <ostream>

#include "platform/foundation/AppEnvironment.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/Reachability.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/ScreenActions.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tools/marlevo/CommandParser.h"
#include "tools/marlevo/ScreenText.h"

namespace marlevo::console {

namespace {

using platform::ScreenActions;
using platform::View;
using Kind = Command::Kind;
using Match = platform::ScreenLookup::Match;

// On a manual clock, waiting for a text lets the clock move this far after each slice of real
// time (seconds) in which the text did not show.
constexpr double kManualClockStep = 0.1;
constexpr double kManualClockSlice = 0.02;
// A drag moves the finger this part of the scroll view's size.
constexpr double kDragFraction = 0.6;
// A sideways swipe is released at this speed (points a second), so a paged view turns the page.
constexpr double kSwipeSpeed = 600;
constexpr const char* kNoWindow = "the application shows no window";
constexpr const char* kSecureDots = "\u2022\u2022\u2022\u2022";

Console::Outcome ok() {
    return {};
}

Console::Outcome failed(std::string why) {
    return {false, false, std::move(why)};
}

Console::Outcome outcomeOf(bool done, const ScreenActions& actions) {
    return done ? ok() : failed(actions.lastError());
}

std::string quoted(const std::string& text) {
    return "\"" + text + "\"";
}

platform::RunLoop& mainLoop() {
    return platform::AppEnvironment::current().mainLoop();
}

std::shared_ptr<platform::Window> keyWindow() {
    return platform::Application::shared().keyWindow();
}

// The view, shared, when it is a T; nullptr otherwise (or when nothing shares it).
template <typename T>
std::shared_ptr<T> shared(View* view) {
    if (dynamic_cast<T*>(view) == nullptr) {
        return nullptr;
    }
    return std::dynamic_pointer_cast<T>(view->weak_from_this().lock());
}

// The front-most view on screen of the class that passes the check.
template <typename T>
std::shared_ptr<T> frontMost(ScreenActions& actions, const std::function<bool(T&)>& accepts) {
    const auto views = actions.visibleViews();
    for (auto it = views.rbegin(); it != views.rend(); ++it) {
        if (auto* typed = dynamic_cast<T*>(*it); typed && accepts(*typed)) {
            return shared<T>(typed);
        }
    }
    return nullptr;
}

// The text field a command names: by tag, else by its placeholder or text, exactly or in part.
std::shared_ptr<platform::TextInput> findField(ScreenActions& actions, const Target& target) {
    if (target.tag) {
        return shared<platform::TextInput>(actions.findByTag(*target.tag));
    }
    for (Match match : {Match::Exact, Match::Contains}) {
        View* found = actions.findFirst([&](View& view) {
            return dynamic_cast<platform::TextInput*>(&view) != nullptr &&
                   ScreenActions::showsText(view, target.text, match);
        });
        if (found != nullptr) {
            return shared<platform::TextInput>(found);
        }
    }
    return nullptr;
}

void collectButtons(View& view, std::vector<std::shared_ptr<platform::Button>>& out) {
    if (view.isHidden()) {
        return;
    }
    if (auto button = shared<platform::Button>(&view)) {
        out.push_back(button);
        return;
    }
    for (const auto& subview : view.subviews()) {
        collectButtons(*subview, out);
    }
}

}  // namespace

Console::Console(ConsoleSettings settings, std::ostream& out) : settings_(std::move(settings)), out_(out) {}

std::string Console::screenText() const {
    return ScreenText::render(keyWindow());
}

void Console::printScreen() {
    lastPrinted_ = screenText();
    out_ << lastPrinted_ << std::flush;
}

void Console::settle() {
    platform::RunLoop& loop = mainLoop();
    loop.runUntilIdle();
    const platform::Clock& clock = loop.clock();
    if (clock.isManual()) {
        return;
    }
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
    if (!parsed.command) {
        return failed(parsed.error);
    }
    return execute(*parsed.command);
}

Console::Outcome Console::execute(const Command& command) {
    Outcome outcome;
    ScreenActions actions(keyWindow());
    switch (command.kind) {
        case Kind::Nothing:
            return ok();
        case Kind::Screen:
            printScreen();
            return ok();
        case Kind::Help:
            out_ << "Commands:\n" << CommandParser::help() << std::flush;
            return ok();
        case Kind::Quit:
            return {true, true, {}};
        case Kind::Expect:
            return expect(command);
        case Kind::Snap:
            return snap(command);
        case Kind::Tap:
            outcome = tap(command);
            break;
        case Kind::Row:
            outcome = tapRow(command);
            break;
        case Kind::Type:
            outcome = type(command);
            break;
        case Kind::Return:
            outcome = outcomeOf(actions.pressReturn(), actions);
            break;
        case Kind::Back:
            outcome = back();
            break;
        case Kind::Swipe:
            outcome = swipe(command);
            break;
        case Kind::Scroll:
            outcome = scroll(command);
            break;
        case Kind::Alert:
            outcome = outcomeOf(actions.pressAlertButton(command.text), actions);
            break;
        case Kind::Tab:
            outcome = tab(command);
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
            outcome = open(command);
            break;
    }
    settle();
    printScreen();
    return outcome;
}

Console::Outcome Console::tap(const Command& command) {
    auto window = keyWindow();
    if (!window) {
        return failed(kNoWindow);
    }
    ScreenActions actions(window);
    if (command.target.tag) {
        auto view = shared<View>(actions.findByTag(*command.target.tag));
        if (!view) {
            return failed("no view on screen has tag " + std::to_string(*command.target.tag));
        }
        return outcomeOf(actions.tap(*view), actions);
    }
    const std::string& text = command.target.text;
    // Everything that shows the text, exact matches first; the first that takes the tap wins.
    std::vector<std::shared_ptr<View>> candidates;
    for (Match match : {Match::Exact, Match::Contains}) {
        for (View* view : actions.visibleViews()) {
            const bool seen = std::any_of(candidates.begin(), candidates.end(),
                                          [view](const auto& candidate) { return candidate.get() == view; });
            if (!seen && ScreenActions::showsText(*view, text, match)) {
                if (auto candidate = shared<View>(view)) {
                    candidates.push_back(std::move(candidate));
                }
            }
        }
    }
    std::string firstFailure;
    for (const auto& candidate : candidates) {
        if (actions.tap(*candidate)) {
            return ok();
        }
        if (firstFailure.empty()) {
            firstFailure = actions.lastError();
        }
    }
    // The back item has no view of its own; a title item whose button did not take the tap
    // (covered, say) still answers to its title.
    if (auto navigation = actions.topNavigationController();
        navigation && !navigation->isNavigationBarHidden()) {
        const auto& bar = navigation->navigationBar();
        if (bar->showsBackItem() && bar->backItemTitle() == text) {
            return outcomeOf(actions.back(), actions);
        }
        for (const auto& item : {bar->leftBarButtonItem(), bar->rightBarButtonItem()}) {
            if (item && !item->customView && item->title == text) {
                item->tap();
                ScreenActions::runUntilIdle();
                return ok();
            }
        }
    }
    return failed(candidates.empty() ? "nothing on screen shows " + quoted(text) : firstFailure);
}

Console::Outcome Console::tapRow(const Command& command) {
    auto window = keyWindow();
    if (!window) {
        return failed(kNoWindow);
    }
    ScreenActions actions(window);
    const platform::IndexPath path{command.section, command.row};
    auto table = frontMost<platform::TableView>(actions, [&](platform::TableView& candidate) {
        return path.section < candidate.numberOfSections() &&
               path.row < candidate.numberOfRowsInSection(path.section);
    });
    if (!table) {
        return failed("no list on screen has row " + std::to_string(path.row) +
                      (path.section > 0 ? " in section " + std::to_string(path.section) : ""));
    }
    auto cell = table->cellForRowAtIndexPath(path);
    if (!cell || !actions.isOnScreen(*cell)) {
        table->scrollToRowAtIndexPath(path, platform::TableViewScrollPosition::Middle, false);
        window->layoutIfNeeded();
        cell = table->cellForRowAtIndexPath(path);
    }
    if (!cell) {
        return failed("the list shows no cell for row " + std::to_string(path.row));
    }
    return outcomeOf(actions.tap(*cell), actions);
}

Console::Outcome Console::type(const Command& command) {
    ScreenActions actions(keyWindow());
    auto field = findField(actions, command.target);
    if (!field) {
        return failed(command.target.tag
                          ? "no text field on screen has tag " + std::to_string(*command.target.tag)
                          : "no text field on screen shows " + quoted(command.target.text));
    }
    return outcomeOf(actions.type(*field, command.text), actions);
}

Console::Outcome Console::back() {
    ScreenActions actions(keyWindow());
    if (actions.back()) {
        return ok();
    }
    // A screen with a back button of its own has it as the bar's left item.
    auto navigation = actions.topNavigationController();
    if (navigation && !navigation->isNavigationBarHidden()) {
        if (auto left = navigation->navigationBar()->leftBarButtonItem()) {
            if (left->customView) {
                return outcomeOf(actions.tap(*left->customView), actions);
            }
            left->tap();
            ScreenActions::runUntilIdle();
            return ok();
        }
    }
    return failed(actions.lastError());
}

Console::Outcome Console::swipe(const Command& command) {
    ScreenActions actions(keyWindow());
    if (command.direction == Command::Direction::Back) {
        return outcomeOf(actions.swipeBack(), actions);
    }
    auto pages = frontMost<platform::ScrollView>(actions, [](platform::ScrollView& view) {
        return view.isScrollEnabled() && view.contentSize().width > view.bounds().width();
    });
    const double sign = command.direction == Command::Direction::Left ? -1 : 1;
    if (!pages) {
        // Swiping right on a screen with nothing to page goes back, as from the edge.
        if (sign > 0) {
            return outcomeOf(actions.swipeBack(), actions);
        }
        return failed("nothing on screen moves sideways");
    }
    const platform::Point translation{sign * pages->bounds().width() * kDragFraction, 0};
    return outcomeOf(actions.drag(*pages, translation, {sign * kSwipeSpeed, 0}), actions);
}

Console::Outcome Console::scroll(const Command& command) {
    ScreenActions actions(keyWindow());
    auto list = frontMost<platform::ScrollView>(actions, [](platform::ScrollView& view) {
        return view.isScrollEnabled() && (dynamic_cast<platform::TableView*>(&view) != nullptr ||
                                          view.contentSize().height > view.bounds().height());
    });
    if (!list) {
        return failed("nothing on screen scrolls");
    }
    // Scrolling down shows what is below: the finger moves up.
    const double sign = command.direction == Command::Direction::Down ? -1 : 1;
    return outcomeOf(actions.drag(*list, {0, sign * list->bounds().height() * kDragFraction}), actions);
}

Console::Outcome Console::tab(const Command& command) {
    auto bar = settings_.tabBar ? settings_.tabBar() : nullptr;
    ScreenActions actions(keyWindow());
    if (!bar) {
        return failed("there is no tab bar");
    }
    std::vector<std::shared_ptr<platform::Button>> buttons;
    collectButtons(*bar, buttons);
    std::stable_sort(buttons.begin(), buttons.end(), [](const auto& a, const auto& b) {
        return a->frameInWindow().x() < b->frameInWindow().x();
    });
    std::shared_ptr<platform::Button> chosen;
    if (command.index) {
        if (*command.index >= static_cast<int>(buttons.size())) {
            return failed("the tab bar has " + std::to_string(buttons.size()) + " tabs, numbered from 0");
        }
        chosen = buttons[static_cast<std::size_t>(*command.index)];
    } else {
        for (const auto& button : buttons) {
            if (button->currentTitle() == command.text) {
                chosen = button;
                break;
            }
        }
        if (!chosen) {
            return failed("the tab bar has no tab " + quoted(command.text));
        }
    }
    return outcomeOf(actions.tap(*chosen), actions);
}

Console::Outcome Console::open(const Command& command) {
    auto screen = settings_.screens.make(command.text);
    if (!screen) {
        std::string known;
        for (const auto& name : settings_.screens.names()) {
            known += (known.empty() ? "" : ", ") + name;
        }
        return failed("no screen is called " + command.text +
                      (known.empty() ? "" : " (open knows " + known + ")"));
    }
    auto window = keyWindow();
    if (!window) {
        return failed(kNoWindow);
    }
    ScreenActions actions(window);
    if (auto navigation = actions.topNavigationController()) {
        navigation->pushViewController(screen, false);
    } else if (auto top = window->topMostViewController()) {
        top->presentViewController(screen, false);
    } else {
        window->setRootViewController(screen);
    }
    ScreenActions::runUntilIdle();
    return ok();
}

Console::Outcome Console::snap(const Command& command) {
    auto window = keyWindow();
    if (!window) {
        return failed(kNoWindow);
    }
    ScreenActions::runUntilIdle();
    window->layoutIfNeeded();
    const double scale = platform::AppEnvironment::current().device().screenScale;
    const platform::RenderResult result = platform::Renderer::renderToPng(*window, command.text, scale);
    if (!result) {
        return failed("could not make or write the picture " + command.text);
    }
    out_ << "saved " << command.text << " (" << result.width << " x " << result.height << " pixels)\n"
         << std::flush;
    return ok();
}

Console::Outcome Console::expect(const Command& command) {
    const auto shows = [&] { return screenText().find(command.text) != std::string::npos; };
    if (shows() || waitFor(shows, settings_.expectTimeout)) {
        return ok();
    }
    printScreen();
    return failed(quoted(command.text) + " is not on screen");
}

bool Console::waitFor(const std::function<bool()>& predicate, double limitSeconds) {
    platform::RunLoop& loop = mainLoop();
    if (!loop.clock().isManual()) {
        return loop.runUntil(predicate, limitSeconds);
    }
    // A manual clock (a test) only moves when told: let it move on in small steps while replies
    // come in, so that the screens' own delays run too. The limit is still real time.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(limitSeconds);
    do {
        if (loop.runUntil(predicate, kManualClockSlice)) {
            return true;
        }
        loop.advance(kManualClockStep);
    } while (std::chrono::steady_clock::now() < deadline);
    return predicate();
}

Console::Outcome Console::wait(const Command& command) {
    platform::RunLoop& loop = mainLoop();
    if (loop.clock().isManual()) {
        loop.advance(command.seconds);
    } else {
        loop.runUntil([] { return false; }, command.seconds);
    }
    return ok();
}

int Console::runScript(std::istream& script, const std::string& name, std::ostream& err) {
    std::string line;
    int number = 0;
    while (std::getline(script, line)) {
        ++number;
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
        if (outcome.quit) {
            return 0;
        }
    }
    return 0;
}

bool Console::typesIntoSecureField(const Command& command) const {
    if (command.kind != Kind::Type) {
        return false;
    }
    ScreenActions actions(keyWindow());
    auto field = findField(actions, command.target);
    return field && field->isSecureTextEntry();
}

std::string Console::echo(const Command& command, std::string_view line) const {
    if (typesIntoSecureField(command)) {
        const std::string target =
            command.target.tag ? "#" + std::to_string(*command.target.tag) : quoted(command.target.text);
        return "type " + target + " " + kSecureDots;
    }
    const std::size_t begin = line.find_first_not_of(" \t");
    const std::size_t end = line.find_last_not_of(" \t\r\n");
    return begin == std::string_view::npos ? std::string() : std::string(line.substr(begin, end - begin + 1));
}

}  // namespace marlevo::console
