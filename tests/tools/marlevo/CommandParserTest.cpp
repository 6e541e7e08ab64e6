/*
 * Checks CommandParser::parse line by line. Each accepted line must give a Command equal to one
 * built by the small helpers here, and each refused line must give no command and an error
 * containing a set phrase. help() must give the forms of one command or list them all. The helpers
 * start from a default Command of one kind and set only the fields that kind uses, so the equality
 * also checks that the parser leaves every other field at its default.
 */
#include "tools/marlevo/CommandParser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/foundation/Json.h"

namespace marlevo::console {
namespace {

using Kind = Command::Kind;
using Direction = Command::Direction;

// Every other helper starts from this, so a field it does not set must match the parser's default.
Command make(Kind kind) {
    Command command;
    command.kind = kind;
    return command;
}

// A target is a text plus an optional tag: "tap #12" gives an empty text with tag 12, while the
// quoted "#12" gives that text with no tag.
Command withTarget(Kind kind, std::string text, std::optional<int> tag = std::nullopt) {
    Command command = make(kind);
    command.target = {std::move(text), tag};
    return command;
}

Command withText(Kind kind, std::string text) {
    Command command = make(kind);
    command.text = std::move(text);
    return command;
}

Command clearing(Target field) {
    Command command = make(Kind::Clear);
    command.target = std::move(field);
    return command;
}

Command typing(Target field, std::string text) {
    Command command = make(Kind::Type);
    command.target = std::move(field);
    command.text = std::move(text);
    return command;
}

Command row(int section, int index) {
    Command command = make(Kind::Row);
    command.section = section;
    command.row = index;
    return command;
}

// A tap in a row keeps the text as its target and sets inRow, the section and the row, so "row 2
// del" builds the same command as "tap del in row 0 2".
Command inRow(std::string text, int section, int index) {
    Command command = withTarget(Kind::Tap, std::move(text));
    command.inRow = true;
    command.section = section;
    command.row = index;
    return command;
}

// Points form a flat list of x, y pairs: a tap at a point holds two numbers, and a drag holds an
// even count of at least four.
Command withPoints(Kind kind, Target target, std::vector<double> points) {
    Command command = make(kind);
    command.target = std::move(target);
    command.points = std::move(points);
    return command;
}

// "type * TEXT" types into the field being edited: editing is set and the target text stays empty,
// whereas a quoted "*" names a field called "*".
Command typingHere(std::string text) {
    Command command = make(Kind::Type);
    command.target.editing = true;
    command.text = std::move(text);
    return command;
}

Command holding(int section, int index) {
    Command command = row(section, index);
    command.kind = Kind::Hold;
    return command;
}

Command deleting(int section, int index) {
    Command command = make(Kind::Delete);
    command.section = section;
    command.row = index;
    return command;
}

// The number of characters to erase goes in index; a bare "erase" means 1, and 0 is refused.
Command erasing(int count) {
    Command command = make(Kind::Erase);
    command.index = count;
    return command;
}

Command moving(Kind kind, Direction direction) {
    Command command = make(kind);
    command.direction = direction;
    return command;
}

// A tab is chosen by number in index or, when index is empty, by its title in text.
Command tab(std::optional<int> index, std::string title = {}) {
    Command command = withText(Kind::Tab, std::move(title));
    command.index = index;
    return command;
}

// The on field carries the choice for both "network" and "weibo" commands.
Command network(bool on) {
    Command command = make(Kind::Network);
    command.on = on;
    return command;
}

Command waiting(double seconds) {
    Command command = make(Kind::Wait);
    command.seconds = seconds;
    return command;
}

Command turning(int wheel, std::string row) {
    Command command = withText(Kind::Wheel, std::move(row));
    command.index = wheel;
    return command;
}

Command weibo(bool installed) {
    Command command = make(Kind::Weibo);
    command.on = installed;
    return command;
}

Command pushing(const std::string& json) {
    Command command = make(Kind::Push);
    // The parse result is dereferenced, so each JSON text given here must be valid.
    command.payload = *platform::Json::parse(json);
    return command;
}

TEST(CommandParserTest, ReadsEveryCommandWithItsArguments) {
    // Some cases pin down readings that could go either way. A trailing "in row S N" is taken even
    // when it splits words, so "tap Log in row 0 4" taps "Log", but with one number it stays part
    // of the text, as in "tap go in row 5". "at" starts a point only before numbers, so "tap 住 at
    // 家" keeps it as text. "row N" alone means section 0, row N, and "row N TEXT" taps TEXT in
    // that row. A backslash escapes a quote inside quotes.
    const std::vector<std::pair<std::string, Command>> cases{
        {"", make(Kind::Nothing)},
        {"   # a comment", make(Kind::Nothing)},
        {"tap 登录", withTarget(Kind::Tap, "登录")},
        {"tap   Log in  ", withTarget(Kind::Tap, "Log in")},
        {"tap #12", withTarget(Kind::Tap, "", 12)},
        {"tap \"#12\"", withTarget(Kind::Tap, "#12")},
        {"tap \"say \\\"hi\\\"\"", withTarget(Kind::Tap, "say \"hi\"")},
        {"tap 下载 in row 0 1", inRow("下载", 0, 1)},
        {"tap \"in row 2 3\" in row 1 0", inRow("in row 2 3", 1, 0)},
        {"tap Log in row 0 4", inRow("Log", 0, 4)},
        {"tap go in row 5", withTarget(Kind::Tap, "go in row 5")},
        {"tap RatingBar at 60 15", withPoints(Kind::Tap, {"RatingBar", {}}, {60, 15})},
        {"tap \"a b\" at 1.5 2", withPoints(Kind::Tap, {"a b", {}}, {1.5, 2})},
        {"tap #3 at 0 0", withPoints(Kind::Tap, {"", 3}, {0, 0})},
        {"tap 住 at 家", withTarget(Kind::Tap, "住 at 家")},
        {"drag RatingBar 10 15 60 15 120.5 15",
         withPoints(Kind::Drag, {"RatingBar", {}}, {10, 15, 60, 15, 120.5, 15})},
        {"drag \"a b\" 0 0 1 1", withPoints(Kind::Drag, {"a b", {}}, {0, 0, 1, 1})},
        {"type * 很好用", typingHere("很好用")},
        {"type \"*\" x", typing({"*", {}}, "x")},
        {"row 3", row(0, 3)},
        {"delete 1 0", deleting(1, 0)},
        {"opened", make(Kind::Opened)},
        {"row 1 0", row(1, 0)},
        {"hold row 2", holding(0, 2)},
        {"hold row 1 4", holding(1, 4)},
        {"pick photo.png", withText(Kind::Pick, "photo.png")},
        {"pick cancel", withText(Kind::Pick, "cancel")},

        {"row 2 del", inRow("del", 0, 2)},
        {"row 0 钢铁 冶金", inRow("钢铁 冶金", 0, 0)},
        {"erase", erasing(1)},
        {"erase 3", erasing(3)},
        {"type 手机号 13800000000", typing({"手机号", {}}, "13800000000")},
        {"type \"Phone number\" 138 0000", typing({"Phone number", {}}, "138 0000")},
        {"type #4 \"  spaced  \"", typing({"", 4}, "  spaced  ")},
        {"clear 13600000011", clearing({"13600000011", {}})},
        {"clear \"密      码\"", clearing({"密      码", {}})},
        {"clear #2", clearing({"", 2})},
        {"return", make(Kind::Return)},
        {"back", make(Kind::Back)},
        {"swipe left", moving(Kind::Swipe, Direction::Left)},
        {"swipe right", moving(Kind::Swipe, Direction::Right)},
        {"swipe back", moving(Kind::Swipe, Direction::Back)},
        {"scroll up", moving(Kind::Scroll, Direction::Up)},
        {"scroll down", moving(Kind::Scroll, Direction::Down)},
        {"scroll end", moving(Kind::Scroll, Direction::End)},
        {"alert 查看", withText(Kind::Alert, "查看")},
        {"tab 2", tab(2)},
        {"tab 资讯", tab(std::nullopt, "资讯")},
        {"push {\"aps\": {\"alert\": \"hi there\"}, \"id\": 7}",
         pushing(R"({"aps": {"alert": "hi there"}, "id": 7})")},
        {"network off", network(false)},
        {"network on", network(true)},
        {"wait 1.5", waiting(1.5)},
        {"wait 0", waiting(0)},
        {"open HomeViewController", withText(Kind::Open, "HomeViewController")},
        {"snap out/home screen.PNG", withText(Kind::Snap, "out/home screen.PNG")},
        {"expect 加载中...", withText(Kind::Expect, "加载中...")},
        {"screen", make(Kind::Screen)},
        {"help", make(Kind::Help)},
        {"help open", withText(Kind::Help, "open")},
        {"open", make(Kind::Open)},
        {"quit", make(Kind::Quit)},
        {"wheel 0 广东", turning(0, "广东")},
        {"wheel 2 3", turning(2, "3")},
        {"wheel 1 \"New York\"", turning(1, "New York")},
        {"weibo on", weibo(true)},
        {"weibo off", weibo(false)},
    };
    // The ASSERT stops at the first line that fails to parse and prints its error before the
    // comparison, which relies on Command's operator==.
    for (const auto& [line, expected] : cases) {
        const CommandParser::Result result = CommandParser::parse(line);
        ASSERT_TRUE(result.command) << line << ": " << result.error;
        EXPECT_EQ(*result.command, expected) << line;
    }
}

// Each reason is a phrase the error must contain, not the whole message. The cases cover missing
// arguments, extra words ("unexpected"), negative or non-numeric indexes, unclosed quotes, a quote
// followed by something other than a space, files not ending in .png, and wait values that are
// negative, too large, nan or suffixed.
TEST(CommandParserTest, RefusesBadLinesSayingWhy) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {"dance", "unknown command \"dance\""},
        {"TAP x", "unknown command \"TAP\""},
        {"tap", "tap: tap what?"},
        {"tap #x1", "is not a tag"},
        {"tap \"open", "a quoted text is not closed"},
        {"tap 下载 in row -1 0", "numbers from 0"},
        {"tap \"x\"y in row 0 0", "must stand apart"},
        {"drag", "drag what?"},
        {"drag RatingBar 1 2", "two points at least"},
        {"drag RatingBar 1 2 3 4 5", "two points at least"},
        {"drag RatingBar 1 2 a 4", "\"a\" is not a number"},
        {"type * ", "type what?"},
        {"delete", "section and a row"},
        {"delete 1", "section and a row"},
        {"delete a b", "section and a row"},
        {"delete 1 2 3", "unexpected \"3\""},
        {"opened now", "unexpected \"now\""},
        {"row", "which row?"},
        {"row -1", "numbers from 0"},
        {"row two", "numbers from 0"},
        {"row 1 2 3", "unexpected \"3\""},
        {"hold 2", "hold row N"},
        {"hold row", "which row?"},
        {"pick", "pick which picture?"},
        {"pick notes.txt", "ends in .png"},
        {"erase 0", "a number from 1"},
        {"erase x", "a number from 1"},
        {"type", "type into which field?"},
        {"type Phone", "type what?"},
        {"clear", "clear which field?"},
        {"type \"Phone\"x 1", "must stand apart"},
        {"back now", "unexpected \"now\""},
        {"swipe up", "\"up\" is not one of the choices"},
        {"scroll", "which way?"},
        {"network maybe", "not one of the choices"},
        {"alert", "missing its argument"},
        {"tab -1", "numbered from 0"},
        {"push", "push what?"},
        {"push {\"a\": ", "not valid JSON"},
        {"push [1, 2]", "not a JSON object"},
        {"wait", "number of seconds"},
        {"wait -1", "number of seconds"},
        {"wait 1e9", "number of seconds"},
        {"wait nan", "number of seconds"},
        {"wait 2s", "number of seconds"},
        {"open ../etc", "is not a class name"},
        {"open A B C", "unexpected \"C\""},
        {"open \"A", "a quoted text is not closed"},
        {"help tap now", "unexpected \"now\""},
        {"snap picture.jpg", "ends in .png"},
        {"expect", "missing its argument"},
        {"wheel", "which wheel?"},
        {"wheel -1 a", "numbered from 0"},
        {"wheel 0", "which row?"},
        {"weibo", "on or off?"},
        {"weibo maybe", "not on or off"},
    };
    for (const auto& [line, reason] : cases) {
        const CommandParser::Result result = CommandParser::parse(line);
        EXPECT_FALSE(result.command) << line;
        EXPECT_NE(result.error.find(reason), std::string::npos) << line << " -> " << result.error;
    }
}

// help("tap") gives exactly the three indented lines of tap's forms, and an unknown name gives an
// empty string.
TEST(CommandParserTest, HelpOfOneCommandGivesItsFormsOnly) {
    const std::string tap = CommandParser::help("tap");
    EXPECT_NE(tap.find("  tap TEXT | tap #TAG"), std::string::npos) << tap;
    EXPECT_NE(tap.find("  tap TEXT in row S N"), std::string::npos) << tap;
    EXPECT_NE(tap.find("  tap VIEW at X Y"), std::string::npos) << tap;
    EXPECT_EQ(std::count(tap.begin(), tap.end(), '\n'), 3) << tap;
    EXPECT_NE(CommandParser::help("open").find("open alone lists them"), std::string::npos);
    EXPECT_EQ(CommandParser::help("dance"), "");
}

// Each name must appear indented in the full help. Parsing the bare name must either succeed or
// fail with an error other than "unknown", so a listed command the parser does not know is caught.
TEST(CommandParserTest, HelpNamesEveryCommand) {
    const std::string help = CommandParser::help();
    for (const char* name :
         {"tap",    "row",     "type", "return", "back",  "swipe",  "scroll", "alert", "tab",
          "push",   "network", "wait", "open",   "snap",  "expect", "screen", "help",  "quit",
          "delete", "opened",  "hold", "pick",   "erase", "drag",   "clear",  "wheel", "weibo"}) {
        EXPECT_NE(help.find(std::string("  ") + name), std::string::npos) << name;
        EXPECT_TRUE(CommandParser::parse(name).command ||
                    CommandParser::parse(name).error.find("unknown") == std::string::npos)
            << name;
    }
}

}  // namespace
}  // namespace marlevo::console
