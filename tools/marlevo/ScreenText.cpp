/*
 * Turns a window's screen into text and reduces that text to a steady form for comparing screens.
 * render lays out the window, heads the text with the shown controllers' class names joined by " >
 * ", lets platform::ScreenDescription describe the views, adds the waiting-share line from
 * ShareCommands when there is one, and reports the front panel through an out-parameter. steady
 * walks the text line by line, so two renders of an unchanged screen no longer differ by banner
 * page or progress fraction.
 */
#include "tools/marlevo/ScreenText.h"

#include <string_view>
#include <vector>

#include "platform/ui/ScreenDescription.h"
#include "platform/ui/ScreenLookup.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tools/marlevo/ShareCommands.h"

namespace marlevo::console {

namespace {

constexpr std::string_view kBannerLine = "banner page ";
constexpr std::string_view kSteadyBanner = "banner page ?";
constexpr std::string_view kSteadyProgress = "[progress]";

// The length of the progress bar's text at the start of the text ("[###-------] 30%"), 0 when it
// starts with none.
std::size_t progressBarLength(std::string_view text) {
    // Index 0 must be '[', so the scan starts at 1; for "[##-] 5%" the bar ends at 4, "] "
    // follows, the digit runs from 6 to 7, '%' sits at 7 and the length is 8.
    std::size_t at = 1;
    if (text.empty() || text[0] != '[') {
        return 0;
    }
    while (at < text.size() && (text[at] == '#' || text[at] == '-')) {
        ++at;
    }
    // A bracket with no '#' or '-' inside, as in "[] 5%", is not a bar.
    if (at == 1 || text.substr(at, 2) != "] ") {
        return 0;
    }
    at += 2;
    const std::size_t digits = at;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
        ++at;
    }
    // At least one digit and a '%' right after it are needed; "[##] %" and "[##] 50" give 0.
    return at > digits && at < text.size() && text[at] == '%' ? at + 1 : 0;
}

// The line with its banner page and its progress bars' fractions left out.
std::string steadyLine(std::string_view line) {
    // For "banner page 2/3  TITLE" the first space after the prefix is at 15 and the slash at 13,
    // so "/3" is kept and the result is "banner page ?/3"; without a slash before that space the
    // line goes through the bar scan instead.
    if (line.starts_with(kBannerLine)) {
        // Only the number of pages stays: the page and the title in view move on.
        const std::size_t slash = line.find('/');
        const std::size_t end = line.find(' ', kBannerLine.size());
        if (slash != std::string_view::npos && slash < end) {
            return std::string(kSteadyBanner) + std::string(line.substr(slash, end - slash));
        }
    }
    std::string out;
    // A bar may start anywhere in the line: "Upload [#####-----] 50% done" becomes "Upload
    // [progress] done"; other bytes are copied one at a time.
    for (std::size_t at = 0; at < line.size();) {
        if (const std::size_t length = progressBarLength(line.substr(at)); length > 0) {
            out += kSteadyProgress;
            at += length;
        } else {
            out += line[at++];
        }
    }
    return out;
}

}  // namespace

// The overload for callers that do not need the front panel.
std::string ScreenText::render(const std::shared_ptr<platform::Window>& window) {
    const platform::View* shownPanel = nullptr;
    return render(window, shownPanel);
}

std::string ScreenText::render(const std::shared_ptr<platform::Window>& window,
                               const platform::View*& shownPanel) {
    // Reset first so the no-window return also leaves nullptr.
    shownPanel = nullptr;
    if (!window) {
        return "== (no window) ==\n";
    }
    platform::ScreenLookup lookup(window);
    // Layout runs before the views are described, so the description works on current frames.
    window->layoutIfNeeded();
    std::vector<std::string> names;
    for (const auto& controller : lookup.shownControllers()) {
        names.push_back(controller->className());
    }
    platform::ScreenDescription screen(lookup);
    // With no controller shown the header reads "== (no screen) ==".
    screen.line(
        "== " +
        (names.empty() ? std::string("(no screen)") : platform::ScreenDescription::joined(names, " > ")) +
        " ==");
    screen.describeScreen(*window);
    if (auto waiting = ShareCommands::waitingShareLine()) {
        screen.line(*waiting);
    }
    // Taken after describeScreen, which is what finds the front-most alert or sheet.
    shownPanel = screen.frontPanel();
    return screen.text();
}

// A newline is written back only where the input had one: "a\nb" stays two lines without a
// trailing newline, and "a\n" ends at its newline with no empty line added.
std::string ScreenText::steady(const std::string& screen) {
    std::string out;
    std::size_t at = 0;
    while (at < screen.size()) {
        std::size_t end = screen.find('\n', at);
        if (end == std::string::npos) {
            end = screen.size();
        }
        out += steadyLine(std::string_view(screen).substr(at, end - at));
        if (end < screen.size()) {
            out += '\n';
        }
        at = end + 1;
    }
    return out;
}

}  // namespace marlevo::console
