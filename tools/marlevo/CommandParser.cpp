/*
 * Reads one console line into a Command. The first word picks a row of the kCommands table, and
 * parseArguments reads the rest according to that row's kind through a LineReader. The LineReader
 * takes words or quoted texts, fails with the row's usage form attached, and refuses anything left
 * over. Blank lines and lines starting with # give a Nothing command. The same table supplies the
 * command names, each once, and the help text, so a form added to it is both parsed and listed.
 * Where several rows share a name, parse uses only the first, so that row's kind decides how the
 * arguments are read.
 */
#include "tools/marlevo/CommandParser.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <utility>

#include "platform/foundation/Json.h"

namespace marlevo::console {

namespace {

using Kind = Command::Kind;

// The longest wait a script may ask for, in seconds.
constexpr double kMaximumWait = 3600;

// One row of the table: the word that starts a line, the kind it parses to, and the form and
// meaning that help prints.
struct Syntax {
    std::string_view name;
    Kind kind;
    std::string_view form;
    std::string_view meaning;
};

// Rows with the same name stand together, in the order help lists them; parse stops at the first
// row of a name, so the later rows only add forms to help.
constexpr std::array kCommands{
    Syntax{"tap", Kind::Tap, "tap TEXT | tap #TAG",
           "tap what shows the text (a button, a row, a bar item) or has the tag"},
    Syntax{"tap", Kind::Tap, "tap TEXT in row S N", "tap what shows the text inside row N of section S"},
    Syntax{"tap", Kind::Tap, "tap VIEW at X Y",
           "tap the view (a text, #TAG, an image name or a class) at a point inside it"},
    Syntax{"drag", Kind::Drag, "drag VIEW X1 Y1 X2 Y2 ...",
           "drag a finger over the view through its points (two at least)"},
    Syntax{"delete", Kind::Delete, "delete S N", "swipe-delete row N of section S of the list on screen"},
    Syntax{"opened", Kind::Opened, "opened", "list the URLs the app asked the system to open"},
    Syntax{"row", Kind::Row, "row N | row SECTION N", "tap row N (of section SECTION) of the list on screen"},
    Syntax{"row", Kind::Row, "row N TEXT", "tap what shows the text (or the image of that name) in row N"},
    Syntax{"hold", Kind::Hold, "hold row N | hold row SECTION N",
           "press and hold row N (of section SECTION) of the list on screen"},
    Syntax{"pick", Kind::Pick, "pick FILE.png | pick cancel",
           "pick a picture in the photo picker on screen, or cancel it"},
    Syntax{"type", Kind::Type, "type FIELD TEXT",
           "type into the field showing FIELD (its placeholder or text), #TAG or * (the one being edited)"},
    Syntax{"clear", Kind::Clear, "clear FIELD",
           "empty the field showing FIELD (its placeholder or text) or #TAG, as deleting its text would"},
    Syntax{"return", Kind::Return, "return", "press the return key of the field being edited"},
    Syntax{"back", Kind::Back, "back", "tap the back item of the navigation bar"},
    Syntax{"swipe", Kind::Swipe, "swipe left|right|back",
           "swipe the paged view on screen, or back from the left edge"},
    Syntax{"scroll", Kind::Scroll, "scroll up|down|end",
           "scroll the list or web page on screen (up at the top pulls to refresh; end shows its last row)"},
    Syntax{"erase", Kind::Erase, "erase [N]", "delete the last character (or N) of the field being edited"},
    Syntax{"alert", Kind::Alert, "alert BUTTON",
           "press the button of the alert, action sheet or share panel on top"},
    Syntax{"tab", Kind::Tab, "tab N | tab TITLE", "choose tab N (0 is the first) or the tab of that title"},
    Syntax{"push", Kind::Push, "push JSON", "deliver a pushed message (a JSON object)"},
    Syntax{"network", Kind::Network, "network off|on",
           "report the network gone (the app sends no server request; web pages, pictures and "
           "downloads still load) or back"},
    Syntax{"wait", Kind::Wait, "wait SECONDS", "let the app run that long (Ctrl-C ends it early)"},
    Syntax{"open", Kind::Open, "open CLASSNAME [ARGUMENT]",
           "open a screen by its class name (an article by its id, an ad page by its address); "
           "open alone lists them"},
    Syntax{"page", Kind::Page, "page", "print the text of the web page on screen"},
    Syntax{"link", Kind::Link, "link N", "follow link N (from 1) of the web page on screen"},
    Syntax{"share", Kind::Share, "share success|failure|cancel", "end the share that waits for its result"},
    Syntax{"wheel", Kind::Wheel, "wheel N ROW|TEXT",
           "turn wheel N (0 is the first) of the picker on screen to a row (its number or title)"},
    Syntax{"weibo", Kind::Weibo, "weibo on|off", "say whether the Sina Weibo app is installed"},
    Syntax{"snap", Kind::Snap, "snap FILE.png", "save a picture of the screen"},
    Syntax{"expect", Kind::Expect, "expect TEXT", "fail unless the text shows (waiting a little for it)"},
    Syntax{"screen", Kind::Screen, "screen", "show the screen again"},
    Syntax{"help", Kind::Help, "help [COMMAND]", "list the commands, or the forms of one"},
    Syntax{"quit", Kind::Quit, "quit",
           "end the session (Ctrl-D on an empty line too; Ctrl-C drops the line typed)"},
};

// Only these four characters count as space; other whitespace, such as a form feed, stays part of
// a word.
bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Narrows the view without copying, so the result points into the caller's text.
std::string_view trim(std::string_view text) {
    while (!text.empty() && isSpace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isSpace(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// Reads a quoted text at the start of rest (which starts with a quote) and moves rest past it.
std::optional<std::string> takeQuoted(std::string_view& rest, std::string& error) {
    // Starts at index 1 to skip the opening quote. A backslash escapes only a quote or another
    // backslash and any other backslash is kept, so the quoted text say \"hi\" reads as say "hi".
    // On success, rest starts just after the closing quote; on failure, rest is left unmoved.
    std::string out;
    for (std::size_t i = 1; i < rest.size(); ++i) {
        const char c = rest[i];
        if (c == '"') {
            rest.remove_prefix(i + 1);
            return out;
        }
        if (c == '\\' && i + 1 < rest.size() && (rest[i + 1] == '"' || rest[i + 1] == '\\')) {
            out += rest[++i];
            continue;
        }
        out += c;
    }
    error = "a quoted text is not closed";
    return std::nullopt;
}

// The next argument (a word, or a quoted text), moving rest past it; nullopt at the end of the
// line or on a quoting error (then error says why).
std::optional<std::string> takeWord(std::string_view& rest, std::string& error) {
    rest = trim(rest);
    if (rest.empty()) {
        return std::nullopt;
    }
    if (rest.front() == '"') {
        auto quoted = takeQuoted(rest, error);
        // A closing quote with more text stuck to it, as in "ab"cd, is an error rather than two
        // words.
        if (quoted && !rest.empty() && !isSpace(rest.front())) {
            error = "a quoted text must stand apart from what follows it";
            return std::nullopt;
        }
        return quoted;
    }
    // An unquoted word runs to the next space, and a quote inside it is an ordinary character:
    // ab"cd is one word.
    std::size_t end = 0;
    while (end < rest.size() && !isSpace(rest[end])) {
        ++end;
    }
    std::string word(rest.substr(0, end));
    rest.remove_prefix(end);
    return word;
}

// The rest of the line: as it stands, or the one quoted text it is.
std::optional<std::string> takeRest(std::string_view rest, std::string& error) {
    // The whole rest is taken as written unless it is exactly one quoted text. In "a b" c the
    // quote closes but text follows, so the line comes back with its quotes; only an unclosed
    // quote is an error.
    rest = trim(rest);
    if (rest.empty()) {
        return std::nullopt;
    }
    if (rest.front() == '"') {
        std::string_view after = rest;
        std::string quoteError;
        if (auto quoted = takeQuoted(after, quoteError); quoted && trim(after).empty()) {
            return quoted;
        }
        if (!quoteError.empty()) {
            error = quoteError;
            return std::nullopt;
        }
    }
    return std::string(rest);
}

// from_chars takes no leading + or space and must use up the whole text: "12" gives 12, while
// "12a", "+1" or a number beyond int give nullopt. A leading minus is accepted.
std::optional<int> toInt(std::string_view text) {
    int value = 0;
    const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (status != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// from_chars for double also reads forms such as 1e3, inf and nan; isfinite turns away the last
// two.
std::optional<double> toSeconds(std::string_view text) {
    double value = 0;
    const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (status != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

// "#12" as a tag; nullopt for anything else.
std::optional<int> tagOf(std::string_view word) {
    // "#" alone or "#x" gives nullopt, and since toInt accepts a minus, "#-3" gives the tag -3.
    if (word.size() < 2 || word.front() != '#') {
        return std::nullopt;
    }
    return toInt(word.substr(1));
}

bool startsQuoted(std::string_view arguments) {
    arguments = trim(arguments);
    return !arguments.empty() && arguments.front() == '"';
}

// A target written as "#TAG" or as a text (a quoted one is always a text); the reason when it is
// neither.
std::optional<std::string> readTarget(const std::string& written, bool quoted, Target& target) {
    // A quoted target is never read as a tag, so "#12" in quotes is the text #12.
    if (quoted) {
        target.text = written;
        return std::nullopt;
    }
    if (auto tag = tagOf(written)) {
        target.tag = tag;
        return std::nullopt;
    }
    // Reached only with a non-empty unquoted text, so front() is valid; "#ab" is refused rather
    // than quietly taken as a text.
    if (written.front() == '#') {
        return "\"" + written + "\" is not a tag; write a text starting with # in quotes";
    }
    target.text = written;
    return std::nullopt;
}

// Letters, digits and underscores, not starting with a digit: "AppView2" passes, while "2App" and
// "App-View" fail.
bool isClassName(std::string_view name) {
    if (name.empty() || (name.front() >= '0' && name.front() <= '9')) {
        return false;
    }
    for (char c : name) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!letter && !(c >= '0' && c <= '9') && c != '_') {
            return false;
        }
    }
    return true;
}

bool endsWithPng(std::string_view file) {
    // Needs at least one character before the suffix, so ".png" alone is refused; the suffix is
    // compared in lower case, so "Shot.PNG" passes.
    if (file.size() <= 4) {
        return false;
    }
    std::string suffix(file.substr(file.size() - 4));
    for (char& c : suffix) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return suffix == ".png";
}

// Reads the arguments that follow the command word. error_ keeps the quoting error of the last
// word or rest that came back empty.
class LineReader {
public:
    LineReader(const Syntax& syntax, std::string_view rest) : syntax_(syntax), rest_(rest) {}

    // For a tap, fail("tap what?") gives "tap: tap what? (usage: tap TEXT | tap #TAG)", using the
    // form of the row that parse picked.
    CommandParser::Result fail(std::string why) const {
        return {std::nullopt,
                std::string(syntax_.name) + ": " + why + " (usage: " + std::string(syntax_.form) + ")"};
    }
    CommandParser::Result done(Command command) const {
        // Leftover text makes a recognised command fail, so "back now" is an error rather than a
        // back.
        if (!trim(rest_).empty()) {
            return fail("unexpected \"" + std::string(trim(rest_)) + "\"");
        }
        return {std::move(command), {}};
    }

    std::optional<std::string> word() { return takeWord(rest_, error_); }
    // rest empties rest_, so a done that follows it never finds leftovers.
    std::optional<std::string> rest() {
        auto text = takeRest(rest_, error_);
        rest_ = {};
        return text;
    }
    // The quoting error of the last word or rest that came back empty, or else the given reason.
    std::string whyMissing(std::string reason) const {
        if (error_.empty()) {
            return reason;
        }
        return error_;
    }
    bool atEnd() const { return trim(rest_).empty(); }

private:
    const Syntax& syntax_;
    std::string_view rest_;
    std::string error_;
};

// The answer of splitInRow and splitAtPoint once the line does end in their form: either ok, or
// the reason the line is refused.
struct InRow {
    bool ok = true;
    std::string why;
};

// "TEXT in row S N" (TEXT quoted or not): fills the command and answers; nullopt when the
// arguments do not end that way.
std::optional<InRow> splitInRow(std::string_view arguments, const std::string& rest, Command& command) {
    // rfind makes the last " in row " count, so "tap a in row b in row 0 1" targets the text "a in
    // row b". The spaces on both sides keep a text that merely starts with "in row" from matching.
    static constexpr std::string_view kMarker = " in row ";
    const std::size_t at = rest.rfind(kMarker);
    if (at == std::string::npos) {
        return std::nullopt;
    }
    std::string_view place = std::string_view(rest).substr(at + kMarker.size());
    std::string error;
    auto first = takeWord(place, error);
    auto second = takeWord(place, error);
    // If the ending is not exactly two words, the line is not of this form and the caller tries
    // the others, so "tap a in row 5" becomes the plain text "a in row 5".
    if (!first || !second || !trim(place).empty()) {
        return std::nullopt;
    }
    auto section = toInt(*first);
    auto row = toInt(*second);
    // Two words that are not both numbers from 0 are refused rather than read as text: "tap x in
    // row a b" fails.
    if (!section || !row || *section < 0 || *row < 0) {
        return InRow{false, "rows and sections are numbers from 0"};
    }
    std::string_view text = trim(std::string_view(rest).substr(0, at));
    std::string target(text);
    // A quoted TEXT must be one quoted text ending right before the marker, as in "OK" in row 0 1.
    if (startsQuoted(arguments)) {
        std::string quoteError;
        auto quoted = takeQuoted(text, quoteError);
        if (!quoted || !trim(text).empty()) {
            return InRow{false, quoteError.empty() ? "a quoted text must stand apart from what follows it"
                                                   : quoteError};
        }
        target = *quoted;
    }
    // Empty quotes, "" in row 0 1, give an empty target, which is refused.
    if (target.empty()) {
        return InRow{false, "tap what?"};
    }
    command.target.text = target;
    command.inRow = true;
    command.section = *section;
    command.row = *row;
    return InRow{};
}

// "TEXT at X Y" (TEXT quoted or not): fills the command and answers; nullopt when the arguments
// do not end that way.
std::optional<InRow> splitAtPoint(std::string_view arguments, const std::string& rest, Command& command) {
    // X and Y go through toSeconds, so they may be fractions such as 10.5. Words that are not
    // numbers make the line not of this form, so "tap Meet at noon today" reads as a plain text.
    static constexpr std::string_view kMarker = " at ";
    const std::size_t at = rest.rfind(kMarker);
    if (at == std::string::npos) {
        return std::nullopt;
    }
    std::string_view place = std::string_view(rest).substr(at + kMarker.size());
    std::string error;
    auto first = takeWord(place, error);
    auto second = takeWord(place, error);
    if (!first || !second || !trim(place).empty()) {
        return std::nullopt;
    }
    auto x = toSeconds(*first);
    auto y = toSeconds(*second);
    if (!x || !y) {
        return std::nullopt;
    }
    std::string_view text = trim(std::string_view(rest).substr(0, at));
    Target target;
    if (startsQuoted(arguments)) {
        std::string quoteError;
        auto quoted = takeQuoted(text, quoteError);
        if (!quoted || !trim(text).empty()) {
            return InRow{false, quoteError.empty() ? "a quoted text must stand apart from what follows it"
                                                   : quoteError};
        }
        target.text = *quoted;
    } else if (text.empty()) {
        return InRow{false, "tap what?"};
    } else if (auto why = readTarget(std::string(text), false, target)) {
        return InRow{false, *why};
    }
    command.target = target;
    command.points = {*x, *y};
    return InRow{};
}

CommandParser::Result parseArguments(const Syntax& syntax, std::string_view arguments) {
    LineReader in(syntax, arguments);
    Command command;
    command.kind = syntax.kind;
    switch (syntax.kind) {
        case Kind::Tap: {
            auto text = in.rest();
            if (!text) {
                return in.fail(in.whyMissing("tap what?"));
            }
            // The in-row ending is tried first, then the point, then the plain text, so "a at 1 2
            // in row 0 1" is read as the text "a at 1 2" in row 0 1.
            if (auto place = splitInRow(arguments, *text, command)) {
                if (!place->ok) {
                    return in.fail(place->why);
                }
                return in.done(command);
            }
            if (auto place = splitAtPoint(arguments, *text, command)) {
                if (!place->ok) {
                    return in.fail(place->why);
                }
                return in.done(command);
            }
            // Otherwise the whole rest is the target: a text, or a tag unless it was quoted.
            if (auto error = readTarget(*text, startsQuoted(arguments), command.target)) {
                return in.fail(*error);
            }
            return in.done(command);
        }
        case Kind::Drag: {
            auto view = in.word();
            if (!view) {
                return in.fail(in.whyMissing("drag what?"));
            }
            // The view is the first argument, so startsQuoted on the whole arguments tells whether
            // it was quoted.
            if (auto error = readTarget(*view, startsQuoted(arguments), command.target)) {
                return in.fail(*error);
            }
            // Every remaining word must be a number: "drag #3 0 0 10 10" gives the points (0, 0)
            // and (10, 10).
            while (auto word = in.word()) {
                auto number = toSeconds(*word);
                if (!number) {
                    return in.fail("\"" + *word + "\" is not a number");
                }
                command.points.push_back(*number);
            }
            // Fewer than four numbers, or an odd count, cannot make two x-y points.
            if (command.points.size() < 4 || command.points.size() % 2 != 0) {
                return in.fail("a drag passes through two points at least, each an x and a y");
            }
            return in.done(command);
        }
        case Kind::Delete: {
            auto first = in.word();
            auto second = in.word();
            // A missing word and a word that is not a number both end in the same message.
            auto a = first ? toInt(*first) : std::nullopt;
            auto b = second ? toInt(*second) : std::nullopt;
            if (!a || !b || *a < 0 || *b < 0) {
                return in.fail("delete needs a section and a row, numbers from 0");
            }
            command.section = *a;
            command.row = *b;
            return in.done(command);
        }
        case Kind::Hold:
            // After the word "row", hold reads its numbers exactly as row does.
            if (auto word = in.word(); !word || *word != "row") {
                return in.fail("hold what? (hold row N)");
            }
            [[fallthrough]];
        case Kind::Row: {
            auto first = in.word();
            if (!first) {
                return in.fail(in.whyMissing("which row?"));
            }
            auto a = toInt(*first);
            auto second = in.word();
            // A missing second word counts as 0, so a single number is a row of section 0; b is
            // only a placeholder in that case.
            auto b = second ? toInt(*second) : std::optional<int>(0);
            // A valid row number followed by a word that is not a number turns "row 2 Buy now"
            // into a tap of "Buy now" inside row 2. hold never takes this turn, so "hold row 2 x"
            // fails below.
            if (syntax.kind == Kind::Row && second && !b && a && *a >= 0) {
                // "row N TEXT": what shows the text inside row N (of the first section).
                auto more = in.rest();
                command.kind = Kind::Tap;
                command.inRow = true;
                command.row = *a;
                // The text is rebuilt as the second word, one space and the rest, so several
                // spaces after that word become one.
                command.target.text = more ? *second + " " + *more : *second;
                return in.done(command);
            }
            if (!a || !b || *a < 0 || *b < 0) {
                return in.fail("rows and sections are numbers from 0");
            }
            // "row 3" gives section 0 row 3; "row 1 3" gives section 1 row 3.
            command.section = second ? *a : 0;
            command.row = second ? *b : *a;
            return in.done(command);
        }
        case Kind::Erase: {
            auto count = in.word();
            // Without a count, one character is erased; the count travels in index.
            auto n = count ? toInt(*count) : std::optional<int>(1);
            if (!n || *n < 1) {
                return in.fail("erase takes how many characters, a number from 1");
            }
            command.index = *n;
            return in.done(command);
        }
        case Kind::Type: {
            auto field = in.word();
            if (!field) {
                return in.fail(in.whyMissing("type into which field?"));
            }
            // An unquoted * means the field being edited, while "*" in quotes is a field that
            // shows a star.
            if (*field == "*" && !startsQuoted(arguments)) {
                command.target.editing = true;
            } else if (auto error = readTarget(*field, startsQuoted(arguments), command.target)) {
                return in.fail(*error);
            }
            // The text is the rest as written, or one quoted text, so type Name "" is refused as
            // an empty text.
            auto text = in.rest();
            if (!text || text->empty()) {
                return in.fail(in.whyMissing("type what?"));
            }
            command.text = *text;
            return in.done(command);
        }
        case Kind::Clear: {
            // The whole rest names the field, so a placeholder with spaces needs no quotes.
            auto field = in.rest();
            if (!field || field->empty()) {
                return in.fail(in.whyMissing("clear which field?"));
            }
            if (auto error = readTarget(*field, startsQuoted(arguments), command.target)) {
                return in.fail(*error);
            }
            return in.done(command);
        }
        case Kind::Swipe:
        case Kind::Scroll:
        case Kind::Network: {
            auto word = in.word();
            using Direction = Command::Direction;
            const std::array<std::pair<std::string_view, Direction>, 3> swipes{
                {{"left", Direction::Left}, {"right", Direction::Right}, {"back", Direction::Back}}};
            const std::array<std::pair<std::string_view, Direction>, 3> scrolls{
                {{"up", Direction::Up}, {"down", Direction::Down}, {"end", Direction::End}}};
            // Each kind accepts only its own words, so "swipe up" and "network left" fail as not
            // one of the choices.
            if (word && syntax.kind == Kind::Network && (*word == "on" || *word == "off")) {
                command.on = *word == "on";
                return in.done(command);
            }
            if (word && syntax.kind == Kind::Swipe) {
                for (const auto& [name, direction] : swipes) {
                    if (*word == name) {
                        command.direction = direction;
                        return in.done(command);
                    }
                }
            }
            if (word && syntax.kind == Kind::Scroll) {
                for (const auto& [name, direction] : scrolls) {
                    if (*word == name) {
                        command.direction = direction;
                        return in.done(command);
                    }
                }
            }
            return in.fail(word ? "\"" + *word + "\" is not one of the choices"
                                : in.whyMissing("which way?"));
        }
        case Kind::Alert:
        case Kind::Expect:
        case Kind::Snap: {
            auto text = in.rest();
            if (!text || text->empty()) {
                return in.fail(in.whyMissing("missing its argument"));
            }
            // alert and expect take any text; only snap checks the file's suffix.
            if (syntax.kind == Kind::Snap && !endsWithPng(*text)) {
                return in.fail("the picture is a PNG file: its name ends in .png");
            }
            command.text = *text;
            return in.done(command);
        }
        case Kind::Tab: {
            auto text = in.rest();
            if (!text || text->empty()) {
                return in.fail(in.whyMissing("which tab?"));
            }
            // A number picks by index and anything else is a title: "tab 2" is index 2, "tab News"
            // is a title, and "tab -1" is refused rather than read as a title.
            if (auto number = toInt(*text)) {
                if (*number < 0) {
                    return in.fail("tabs are numbered from 0");
                }
                command.index = number;
            } else {
                command.text = *text;
            }
            return in.done(command);
        }
        case Kind::Push: {
            // push reads the raw arguments rather than going through LineReader, so the quotes
            // inside the JSON stay; it returns directly because the parser takes the whole text.
            const std::string_view json = trim(arguments);
            if (json.empty()) {
                return in.fail("push what?");
            }
            auto payload = platform::Json::parse(json);
            if (!payload || !payload->isDictionary()) {
                return in.fail(payload ? "the payload is not a JSON object"
                                       : "the payload is not valid JSON");
            }
            command.payload = std::move(*payload);
            return {std::move(command), {}};
        }
        case Kind::Wait: {
            auto word = in.word();
            auto seconds = word ? toSeconds(*word) : std::nullopt;
            // Allows 0 to kMaximumWait inclusive, fractions included, as in "wait 1.5".
            if (!seconds || *seconds < 0 || *seconds > kMaximumWait) {
                return in.fail("the time is a number of seconds from 0 to 3600");
            }
            command.seconds = *seconds;
            return in.done(command);
        }
        case Kind::Open: {
            auto name = in.word();
            // open with no name gives an Open command with empty text; only a quoting error makes
            // it fail.
            if (!name) {
                // "open" alone lists the screens it knows.
                const std::string quoting = in.whyMissing("");
                return quoting.empty() ? in.done(command) : in.fail(quoting);
            }
            if (!isClassName(*name)) {
                return in.fail("\"" + *name + "\" is not a class name");
            }
            command.text = *name;
            // At most one argument word is read; a second one makes done fail.
            if (auto argument = in.word()) {
                command.argument = *argument;
            }
            return in.done(command);
        }
        case Kind::Link: {
            auto word = in.word();
            auto number = word ? toInt(*word) : std::nullopt;
            // Links count from 1, so "link 0" is refused.
            if (!number || *number < 1) {
                return in.fail(word ? "links are numbered from 1" : in.whyMissing("which link?"));
            }
            command.index = number;
            return in.done(command);
        }
        case Kind::Wheel: {
            auto first = in.word();
            auto number = first ? toInt(*first) : std::nullopt;
            if (!number || *number < 0) {
                return in.fail(first ? "wheels are numbered from 0" : in.whyMissing("which wheel?"));
            }
            auto row = in.rest();
            if (!row || row->empty()) {
                return in.fail(in.whyMissing("which row?"));
            }
            command.index = number;
            command.text = *row;
            return in.done(command);
        }
        case Kind::Weibo: {
            auto word = in.word();
            if (!word || (*word != "on" && *word != "off")) {
                return in.fail(word ? "\"" + *word + "\" is not on or off" : in.whyMissing("on or off?"));
            }
            command.on = *word == "on";
            return in.done(command);
        }
        case Kind::Pick: {
            auto text = in.rest();
            if (!text || text->empty()) {
                return in.fail(in.whyMissing("pick which picture?"));
            }
            // Only the exact word cancel is allowed besides a file name ending in .png.
            if (*text != "cancel" && !endsWithPng(*text)) {
                return in.fail("pick a PNG file (its name ends in .png) or \"cancel\"");
            }
            command.text = *text;
            return in.done(command);
        }
        case Kind::Share: {
            auto word = in.word();
            if (!word || (*word != "success" && *word != "failure" && *word != "cancel")) {
                return in.fail(word ? "\"" + *word + "\" is not one of the choices"
                                    : in.whyMissing("how did it end?"));
            }
            command.text = *word;
            return in.done(command);
        }
        case Kind::Help:
            // help keeps one word as the command to describe; a second word makes done fail.
            if (auto name = in.word()) {
                command.text = *name;
            }
            return in.done(command);
        case Kind::Nothing:
        case Kind::Page:
        case Kind::Return:
        case Kind::Back:
        case Kind::Screen:
        case Kind::Quit:
        case Kind::Opened:
            return in.done(command);
    }
    return in.fail("not understood");
}

}  // namespace

CommandParser::Result CommandParser::parse(std::string_view line) {
    line = trim(line);
    // Only a # at the start of the trimmed line makes a comment; a # later in the line belongs to
    // the arguments, as in tap #12.
    if (line.empty() || line.front() == '#') {
        return {Command{}, {}};
    }
    // The command word ends at the first space and is matched case-sensitively, so "Tap" is an
    // unknown command.
    std::size_t end = 0;
    while (end < line.size() && !isSpace(line[end])) {
        ++end;
    }
    const std::string_view name = line.substr(0, end);
    for (const Syntax& syntax : kCommands) {
        if (syntax.name == name) {
            // The arguments keep their leading space; every reader trims before it reads.
            return parseArguments(syntax, line.substr(end));
        }
    }
    return {std::nullopt, "unknown command \"" + std::string(name) + "\" (help lists the commands)"};
}

std::vector<std::string> CommandParser::names() {
    std::vector<std::string> names;
    for (const Syntax& syntax : kCommands) {
        // Keeps names in the order they first appear and skips repeats, so tap is listed once
        // despite its three rows.
        if (std::find(names.begin(), names.end(), syntax.name) == names.end()) {
            names.emplace_back(syntax.name);
        }
    }
    return names;
}

std::string CommandParser::help(std::string_view name) {
    std::string out;
    for (const Syntax& syntax : kCommands) {
        // An empty name lists every form, while an unknown name gives an empty string.
        if (!name.empty() && syntax.name != name) {
            continue;
        }
        std::string form(syntax.form);
        // Pads the form to at least 26 characters and always leaves two spaces: a 10-character
        // form gets 16 spaces, and a 30-character form gets 2.
        form.resize(std::max<std::size_t>(form.size() + 2, 26), ' ');
        out += "  " + form + std::string(syntax.meaning) + "\n";
    }
    return out;
}

}  // namespace marlevo::console
