// The marlevo program at a terminal (a pseudo-terminal, as a person's terminal is), against the
// demo server: Chinese typed key by key, erased and typed again, recalled from the history and
// completed; file names completed in the home "~" names; the terminal put back by every signal
// that ends the client; a command that cannot be done saying why; the same commands print the
// same screens at the prompt as in a script; the text HUDs that tell the outcome of a login or a
// favourite are printed, in a script and at the prompt; the waiting prompt prints the screen again
// only when more than a banner's page or a download's fraction changed, and then clears every row
// of a line being typed first; keys typed during a command, Ctrl-C, Ctrl-Z and fg, and a window
// made narrower keep the line and the session whole; Ctrl-R's search ends at Enter, which runs the
// line found, and at Ctrl-C, which drops it; a second client on an app home in use is
// refused, and a killed client's home takes the next at once.

#include <gtest/gtest.h>

#include <signal.h>
#include <termios.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/TestEnvironment.h"
#include "tests/tools/marlevo/DemoSession.h"
#include "tests/tools/marlevo/MarlevoProgram.h"
#include "tests/tools/marlevo/UpdateData.h"
#include "tools/demo-server/DemoServer.h"

namespace marlevo::console {
namespace {

namespace fs = std::filesystem;
using programtest::EnvironmentChanges;
using programtest::TerminalMarlevo;

constexpr double kScreenLimit = 30;
constexpr const char* kHomeScreen = "> HomeViewController ==";
constexpr const char* kNewsScreen = "> NewsViewController ==";
constexpr const char* kAppScreen = "> AppViewController ==";
constexpr const char* kPrompt = "marlevo> ";
constexpr const char* kGreeting = "Type help for the commands";
// The keys a terminal sends for backspace, the up arrow, Esc, Ctrl-A, Ctrl-C, Ctrl-D and Ctrl-R.
constexpr const char* kBackspace = "\x7f";
constexpr const char* kUpArrow = "\x1b[A";
constexpr const char* kEscape = "\x1b";
constexpr const char* kCtrlA = "\x01";
constexpr const char* kCtrlC = "\x03";
constexpr const char* kCtrlD = "\x04";
constexpr const char* kCtrlR = "\x12";

// A demo server of its own and an app home of its own; the program gets no keyring (the
// session bus is one that is not there), so that nothing is shared with other tests.
class TerminalSession {
public:
    explicit TerminalSession(const demo::ServerOptions& options = DemoSession::inMemory())
        : home_(testsupport::makeTemporaryFolder()) {
        server_ = std::make_unique<demo::DemoServer>(options, [](const std::string&, const std::string&) {});
        server_->start();
    }
    ~TerminalSession() {
        server_.reset();
        std::error_code ignored;
        fs::remove_all(home_, ignored);
    }

    std::vector<std::string> arguments() const {
        return {"--home", (home_ / "app").string(), "--server", server_->baseUrl()};
    }
    EnvironmentChanges environment(const std::string& locale) const {
        return {{"LC_ALL", locale},
                {"LANG", locale},
                {"LC_CTYPE", ""},
                {"TERM", "xterm"},
                {"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (home_ / "no-bus").string()}};
    }
    const fs::path& home() const { return home_; }

private:
    fs::path home_;
    std::unique_ptr<demo::DemoServer> server_;
};

// The program at its first prompt, on the Home tab.
void awaitPrompt(TerminalMarlevo& terminal) {
    ASSERT_TRUE(terminal.started());
    ASSERT_TRUE(terminal.waitFor(kHomeScreen, kScreenLimit)) << terminal.output();
    ASSERT_TRUE(terminal.waitFor(kPrompt, kScreenLimit)) << terminal.output();
}

void endSession(TerminalMarlevo& terminal) {
    terminal.typeCharacters("quit\r");
    EXPECT_EQ(terminal.waitForExit(kScreenLimit), 0) << terminal.output();
}

std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t found = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++found;
    }
    return found;
}

// In a UTF-8 locale, and in the C locale (a terminal still sends UTF-8).
class TerminalLocaleTest : public ::testing::TestWithParam<const char*> {};

INSTANTIATE_TEST_SUITE_P(Locales, TerminalLocaleTest, ::testing::Values("C.UTF-8", "C"));

TEST_P(TerminalLocaleTest, ChineseTypedKeyByKeyRunsTheCommand) {
    TerminalSession session;
    TerminalMarlevo terminal(session.arguments(), session.environment(GetParam()));
    awaitPrompt(terminal);

    // Byte by byte: each byte of 资 and 讯 reaches the program in a read of its own.
    terminal.typeBytes("tap \xe8\xb5\x84\xe8\xae\xaf\r");

    EXPECT_TRUE(terminal.waitFor(kNewsScreen, kScreenLimit)) << terminal.output();
    EXPECT_EQ(terminal.output().find("tap what?"), std::string::npos) << terminal.output();
    endSession(terminal);
}

TEST_P(TerminalLocaleTest, BackspaceErasesOneChineseCharacterAndTheWordIsTypedAgain) {
    TerminalSession session;
    TerminalMarlevo terminal(session.arguments(), session.environment(GetParam()));
    awaitPrompt(terminal);

    // 应用 typed, both characters erased (two key presses), then 资讯.
    terminal.typeCharacters("tap 应用");
    terminal.typeBytes(kBackspace);
    terminal.typeBytes(kBackspace);
    terminal.typeCharacters("资讯\r");

    EXPECT_TRUE(terminal.waitFor(kNewsScreen, kScreenLimit)) << terminal.output();
    EXPECT_EQ(terminal.output().find("AppViewController"), std::string::npos) << terminal.output();
    endSession(terminal);
}

TEST(TerminalSessionTest, ARecalledChineseCommandRunsAgain) {
    TerminalSession session;
    TerminalMarlevo terminal(session.arguments(), session.environment("C.UTF-8"));
    awaitPrompt(terminal);
    terminal.typeCharacters("tap 资讯\r");
    ASSERT_TRUE(terminal.waitFor(kNewsScreen, kScreenLimit)) << terminal.output();
    ASSERT_TRUE(terminal.waitFor(kPrompt, kScreenLimit)) << terminal.output();
    terminal.typeCharacters("tab 0\r");
    ASSERT_TRUE(terminal.waitFor(kHomeScreen, kScreenLimit)) << terminal.output();
    ASSERT_TRUE(terminal.waitFor(kPrompt, kScreenLimit)) << terminal.output();

    // Up twice: "tab 0", then "tap 资讯".
    terminal.typeBytes(kUpArrow);
    terminal.typeBytes(kUpArrow);
    terminal.typeBytes("\r");

    EXPECT_TRUE(terminal.waitFor(kNewsScreen, kScreenLimit)) << terminal.output();
    endSession(terminal);
}

TEST(TerminalSessionTest, TabCompletesAChineseTextOnScreen) {
    TerminalSession session;
    TerminalMarlevo terminal(session.arguments(), session.environment("C.UTF-8"));
    awaitPrompt(terminal);

    // 资 alone and the tab key: the only text on screen that begins with it is 资讯.
    terminal.typeCharacters("tap 资\t");
    terminal.typeBytes("\r");

    EXPECT_TRUE(terminal.waitFor(kNewsScreen, kScreenLimit)) << terminal.output();
    endSession(terminal);
}

TEST(TerminalSessionTest, UpgradeSaysTheAddressAndThatTheClientHasEnded) {
    const fs::path data = testsupport::makeTemporaryFolder();
    demo::ServerOptions options = DemoSession::inMemory();
    options.dataDir = newerVersionData(data);
    TerminalSession session(options);
    TerminalMarlevo terminal(session.arguments(), session.environment("C.UTF-8"));
    ASSERT_TRUE(terminal.waitFor("最新版本:1.2.0", kScreenLimit)) << terminal.output();
    ASSERT_TRUE(terminal.waitFor(kPrompt, kScreenLimit)) << terminal.output();

    terminal.typeCharacters("alert 升级\r");

    EXPECT_TRUE(terminal.waitFor("system opens: http://127.0.0.1:", kScreenLimit)) << terminal.output();
    EXPECT_TRUE(terminal.waitFor("the client has ended: the app quit (exit status 0)", kScreenLimit))
        << terminal.output();
    EXPECT_EQ(terminal.waitForExit(kScreenLimit), 0) << terminal.output();
    fs::remove_all(data);
}

// A line at the prompt: the text after "tap ", how many bytes a write of the paste takes, and
// whether the prompt takes it (up to 4096 bytes) or refuses it.
struct PastedLine {
    const char* name;
    const char* unit;
    std::size_t units;
    std::size_t chunk;
    bool taken;
};

std::string repeated(const char* unit, std::size_t times) {
    std::string text;
    for (std::size_t i = 0; i < times; ++i) {
        text += unit;
    }
    return text;
}

class TerminalLongLineTest : public ::testing::TestWithParam<PastedLine> {};

constexpr std::size_t kKiB = 1024;

// "tap " and 4092 bytes make 4096; 资 is 3 bytes. Writes of 64 bytes split characters.
INSTANTIATE_TEST_SUITE_P(Lines, TerminalLongLineTest,
                         ::testing::Values(PastedLine{"Ascii4KiB", "x", 4092, 64, true},
                                           PastedLine{"Chinese4KiB", "资", 1364, 64, true},
                                           PastedLine{"AsciiOneByteOver", "x", 4093, 4100, false},
                                           PastedLine{"Ascii8KiB", "x", 8 * kKiB, 64, false},
                                           PastedLine{"Chinese8KiB", "资", 8 * kKiB / 3, 8 * kKiB, false},
                                           PastedLine{"Ascii64KiB", "x", 64 * kKiB, 64 * kKiB, false},
                                           PastedLine{"Chinese64KiB", "资", 64 * kKiB / 3, 64, false},
                                           PastedLine{"Ascii1MiB", "x", kKiB* kKiB, 4 * kKiB, false},
                                           PastedLine{"Chinese1MiB", "资", kKiB* kKiB / 3, 64, false}),
                         [](const ::testing::TestParamInfo<PastedLine>& param) {
                             return std::string(param.param.name);
                         });

TEST_P(TerminalLongLineTest, ALongLineIsTakenOrRefusedAndTheNextCommandRuns) {
    const PastedLine& line = GetParam();
    TerminalSession session;
    TerminalMarlevo terminal(session.arguments(), session.environment("C.UTF-8"));
    awaitPrompt(terminal);
    const std::string text = repeated(line.unit, line.units);

    terminal.paste("tap " + text + "\r", line.chunk);

    const std::string refused = "error: the line is longer than the prompt takes (4096 bytes at most)";
    const std::string ran = "error: nothing on screen shows \"" + text + "\"";
    ASSERT_TRUE(terminal.waitFor(line.taken ? ran : refused, kScreenLimit))
        << programtest::withoutTerminalControls(terminal.output()).substr(0, 2000);
    ASSERT_TRUE(terminal.waitFor(kPrompt, kScreenLimit)) << terminal.output().size();
    terminal.typeCharacters("tab 1\r");
    EXPECT_TRUE(terminal.waitFor(kNewsScreen, kScreenLimit));
    endSession(terminal);
    // Refused once, and nothing of a refused line ran: no part of it reached the prompt later.
    const std::string& printed = terminal.output();
    EXPECT_EQ(printed.find(refused) == std::string::npos, line.taken);
    if (const std::size_t first = printed.find(refused); first != std::string::npos) {
        EXPECT_EQ(printed.find(refused, first + 1), std::string::npos);
    }
    EXPECT_EQ(printed.find("error: nothing on screen") != std::string::npos, line.taken);
}

TEST(TerminalLongLineTest, AKeyThatMakesTheLineTooLongGivesThePromptBackAtOnce) {
    TerminalSession session;
    TerminalMarlevo terminal(session.arguments(), session.environment("C.UTF-8"));
    awaitPrompt(terminal);

    // Esc and a count repeat the next key: 99,999 a's from one key.
    terminal.typeBytes(std::string(kEscape) + "99999a");

    const std::string refused = "error: the line is longer than the prompt takes (4096 bytes at most)";
    ASSERT_TRUE(terminal.waitFor(refused, kScreenLimit)) << terminal.output().size();
    EXPECT_TRUE(terminal.waitFor(kPrompt, kScreenLimit)) << terminal.output().substr(0, 2000);
    terminal.typeCharacters("tab 1\r");
    EXPECT_TRUE(terminal.waitFor(kNewsScreen, kScreenLimit));
    endSession(terminal);
}

// Keys typed while a command runs go to the next prompt, a Ctrl-D among them too: the terminal
// then takes whole lines, and Ctrl-D hands over what was typed before it.
TEST(TerminalTypeAheadTest, TextTypedAndCtrlDDuringACommandWaitsAtTheNextPrompt) {
    TerminalSession session;
    TerminalMarlevo terminal(session.arguments(), session.environment("C.UTF-8"));
    awaitPrompt(terminal);
    terminal.typeCharacters("wait 4\r");
    // A second into the wait.
    terminal.waitFor("(never printed)", 1);

    terminal.typeCharacters("abc");
    terminal.typeBytes(kCtrlD);

    ASSERT_TRUE(terminal.waitFor(std::string(kPrompt) + "abc", kScreenLimit)) << terminal.output();
    terminal.typeBytes("\r");
    EXPECT_TRUE(terminal.waitFor("error: unknown command \"abc\"", kScreenLimit)) << terminal.output();
    ASSERT_TRUE(terminal.waitFor(kPrompt, kScreenLimit)) << terminal.output();
    terminal.typeCharacters("tab 1\r");
    EXPECT_TRUE(terminal.waitFor(kNewsScreen, kScreenLimit)) << terminal.output();
    EXPECT_EQ(terminal.output().find("^M"), std::string::npos) << terminal.output();
    endSession(terminal);
}

// The rows of the screen that show the text.
std::vector<std::string> rowsShowing(const std::vector<std::string>& rows, const std::string& text) {
    std::vector<std::string> showing;
    for (const std::string& row : rows) {
        if (row.find(text) != std::string::npos) {
            showing.push_back(row);
        }
    }
    return showing;
}

std::string joined(const std::vector<std::string>& rows) {
    std::string text;
    for (const std::string& row : rows) {
        text += row + "\n";
    }
    return text;
}

// The last rows of the screen that show something, top to bottom.
std::vector<std::string> lastRows(const std::vector<std::string>& rows, std::size_t count) {
    std::vector<std::string> last(rows.begin(), rows.end());
    while (!last.empty() && last.back().empty()) {
        last.pop_back();
    }
    last.erase(last.begin(), last.end() - static_cast<std::ptrdiff_t>(std::min(count, last.size())));
    return last;
}

// Reads what the program prints until the screen shows what the check looks for, or the limit
// (real seconds) has passed; the screen's rows then.
std::vector<std::string> screenWhen(TerminalMarlevo& terminal,
                                    const std::function<bool(const std::vector<std::string>&)>& check,
                                    double limitSeconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(limitSeconds);
    std::vector<std::string> rows = terminal.screenRows();
    while (!check(rows) && std::chrono::steady_clock::now() < end) {
        terminal.waitFor("(never printed)", 0.1);
        rows = terminal.screenRows();
    }
    return rows;
}

// The registration screen's code countdown prints the screen every second while a line that
// takes three rows of a 40-column window waits at the prompt, its cursor at the end or, after
// Ctrl-A, at the start: only the line's own three rows show its text.
class TerminalReprintTest : public ::testing::TestWithParam<const char*> {};

INSTANTIATE_TEST_SUITE_P(Cursor, TerminalReprintTest, ::testing::Values("", kCtrlA),
                         [](const ::testing::TestParamInfo<const char*>& param) {
                             return std::string(*param.param == '\0' ? "AtTheEnd" : "AtTheStart");
                         });

TEST_P(TerminalReprintTest, AReprintClearsEveryRowOfTheLineBeingTyped) {
    TerminalSession session;
    TerminalMarlevo terminal(session.arguments(), session.environment("C.UTF-8"));
    terminal.resize(60, 40);
    awaitPrompt(terminal);
    for (const char* command : {"open LoginViewController\r", "tap 注册\r", "type 输入手机号码 13600000011\r",
                                "tap 获取验证码\r"}) {
        terminal.typeCharacters(command);
        ASSERT_TRUE(terminal.waitFor(kPrompt, kScreenLimit)) << terminal.output();
    }
    ASSERT_TRUE(terminal.waitFor("秒后重新获取", kScreenLimit)) << terminal.output();
    ASSERT_TRUE(terminal.waitFor(kPrompt, kScreenLimit)) << terminal.output();

    // "marlevo> tap " and 70 q's: 83 columns, three rows.
    terminal.typeCharacters("tap " + std::string(70, 'q'));
    terminal.typeBytes(GetParam());
    const std::size_t before = terminal.output().size();
    // Three seconds of the countdown: three reprints.
    terminal.waitFor("(never printed)", 3);

    ASSERT_GE(occurrences(terminal.output().substr(before), "秒后重新获取"), 2u);
    // The line's three rows, and they are the last on screen (once a reprint has been drawn whole).
    const std::vector<std::string> line = {"marlevo> tap " + std::string(27, 'q'), std::string(40, 'q'),
                                           std::string(3, 'q')};
    const std::vector<std::string> rows = screenWhen(
        terminal, [&](const std::vector<std::string>& shown) { return lastRows(shown, 3) == line; },
        kScreenLimit);
    EXPECT_EQ(rowsShowing(rows, "qqq"), line) << joined(rows);
}

// Ctrl-Z stops the client with the terminal as the shell had it; the shell's fg sets its own
// settings and continues it (SIGCONT). The prompt and the half-typed line are drawn again, keys
// are not echoed by the terminal as well, and the line goes on where it was.
TEST(TerminalJobControlTest, AfterCtrlZAndFgThePromptAndItsLineAreDrawnAgain) {
    TerminalSession session;
    TerminalMarlevo terminal(session.arguments(), session.environment("C.UTF-8"));
    awaitPrompt(terminal);
    terminal.typeCharacters("tab");

    terminal.signal(SIGTSTP);
    ASSERT_TRUE(terminal.waitFor(std::string(kPrompt) + "tab", kScreenLimit)) << terminal.output();
    termios shell = terminal.settings();
    shell.c_lflag |= ICANON | ECHO;
    terminal.setSettings(shell);
    terminal.signal(SIGCONT);

    bool raw = false;
    for (int tries = 0; tries < 3000 && !raw; ++tries) {
        raw = (terminal.settings().c_lflag & (ICANON | ECHO)) == 0;
        if (!raw) {
            terminal.waitFor("(never printed)", 0.01);
        }
    }
    EXPECT_TRUE(raw) << "keys would be echoed twice";
    terminal.typeCharacters(" 1\r");
    EXPECT_TRUE(terminal.waitFor(kNewsScreen, kScreenLimit)) << terminal.output();
    endSession(terminal);
}

// "tab 1" and then "tab 0" run: the history the search looks in.
void runTab1AndTab0(TerminalMarlevo& terminal) {
    terminal.typeCharacters("tab 1\r");
    ASSERT_TRUE(terminal.waitFor(kNewsScreen, kScreenLimit)) << terminal.output();
    ASSERT_TRUE(terminal.waitFor(kPrompt, kScreenLimit)) << terminal.output();
    terminal.typeCharacters("tab 0\r");
    ASSERT_TRUE(terminal.waitFor(kHomeScreen, kScreenLimit)) << terminal.output();
    ASSERT_TRUE(terminal.waitFor(kPrompt, kScreenLimit)) << terminal.output();
}

// After those, Ctrl-R's search for "b 1" typed: the line found shows at once on the prompt's row,
// and the search under it.
void searchForTab1(TerminalMarlevo& terminal) {
    runTab1AndTab0(terminal);
    terminal.typeBytes(kCtrlR);
    terminal.typeCharacters("b 1");

    const std::vector<std::string> shown = {"marlevo> tab 1", "bck:b 1"};
    const std::vector<std::string> rows = screenWhen(
        terminal, [&](const std::vector<std::string>& now) { return lastRows(now, 2) == shown; },
        kScreenLimit);
    ASSERT_EQ(lastRows(rows, 2), shown) << joined(rows);
}

// Ctrl-R searches the history back as keys are typed.
TEST(TerminalSearchTest, CtrlRShowsTheLineFoundAsTheSearchIsTyped) {
    TerminalSession session;
    TerminalMarlevo terminal(session.arguments(), session.environment("C.UTF-8"));
    awaitPrompt(terminal);

    searchForTab1(terminal);
}

// Enter ends the search and runs the line found, with no other key after it.
TEST(TerminalSearchTest, EnterRunsTheLineFoundAtOnce) {
    TerminalSession session;
    TerminalMarlevo terminal(session.arguments(), session.environment("C.UTF-8"));
    awaitPrompt(terminal);
    searchForTab1(terminal);

    terminal.typeBytes("\r");

    EXPECT_TRUE(terminal.waitFor(kNewsScreen, kScreenLimit)) << terminal.output();
    ASSERT_TRUE(terminal.waitFor(kPrompt, kScreenLimit)) << terminal.output();
    endSession(terminal);
}

// Ctrl-C during the search (with a line found, with none, before a key of it) ends it at once as
// at the prompt: the line shown is dropped with ^C after it, and a new empty prompt takes the next
// command.
struct InterruptedSearch {
    const char* name;
    // Typed after Ctrl-R, once "tab 1" and "tab 0" ran.
    std::string typed;
    // The search's row then.
    std::string searchRow;
    // The row of the line dropped.
    std::string dropped;
};

void PrintTo(const InterruptedSearch& search, std::ostream* out) {
    *out << search.name;
}

class TerminalInterruptedSearchTest : public ::testing::TestWithParam<InterruptedSearch> {};

INSTANTIATE_TEST_SUITE_P(
    InterruptedSearches, TerminalInterruptedSearchTest,
    ::testing::Values(InterruptedSearch{"ALineFound", "b 1", "bck:b 1", "marlevo> tab 1^C"},
                      InterruptedSearch{"NothingFound", "zz", "bck?zz", "marlevo> ^C"},
                      InterruptedSearch{"NothingTyped", "", "bck:", "marlevo> ^C"}),
    [](const ::testing::TestParamInfo<InterruptedSearch>& param) { return std::string(param.param.name); });

TEST_P(TerminalInterruptedSearchTest, CtrlCDropsTheLineAndGivesANewPrompt) {
    TerminalSession session;
    TerminalMarlevo terminal(session.arguments(), session.environment("C.UTF-8"));
    awaitPrompt(terminal);
    runTab1AndTab0(terminal);
    terminal.typeBytes(kCtrlR);
    terminal.typeCharacters(GetParam().typed);
    const std::vector<std::string> searching = screenWhen(
        terminal,
        [&](const std::vector<std::string>& now) {
            return lastRows(now, 1) == std::vector<std::string>{GetParam().searchRow};
        },
        kScreenLimit);
    ASSERT_EQ(lastRows(searching, 1), std::vector<std::string>{GetParam().searchRow}) << joined(searching);
    const std::size_t interruptedAt = terminal.output().size();

    terminal.typeBytes(kCtrlC);

    const std::vector<std::string> shown = {GetParam().dropped, "marlevo>"};
    const std::vector<std::string> rows = screenWhen(
        terminal, [&](const std::vector<std::string>& now) { return lastRows(now, 2) == shown; },
        kScreenLimit);
    ASSERT_EQ(lastRows(rows, 2), shown) << joined(rows);
    terminal.typeCharacters("tab 2\r");
    EXPECT_TRUE(terminal.waitFor(kAppScreen, kScreenLimit)) << terminal.output();
    EXPECT_EQ(terminal.output().find(kNewsScreen, interruptedAt), std::string::npos) << terminal.output();
    endSession(terminal);
}

// A long line edited inside, in a window of 40 columns: after the keys the rows the line takes
// show the prompt and the line as the prompt holds it (no gap, no character missing or left
// behind), and Enter runs that line. The text after "expect " is typed in one paste; then the left
// arrow, Backspace and more text at the cursor.
struct WrappedLineEdit {
    const char* name;
    std::string typed;
    int lefts;
    int backspaces;
    std::string inserted;
    // The line the prompt then holds.
    std::string held;
};

void PrintTo(const WrappedLineEdit& edit, std::ostream* out) {
    *out << edit.name;
}

const std::string kTenChinese = "一二三四五六七八九十";
const std::string kTenLetters = "abcdefghij";

class TerminalWrappedEditTest : public ::testing::TestWithParam<WrappedLineEdit> {};

INSTANTIATE_TEST_SUITE_P(
    Lines, TerminalWrappedEditTest,
    ::testing::Values(
        // 60 characters of two columns each after "marlevo> expect ": four rows; 八九十 of the third
        // ten erased.
        WrappedLineEdit{"ChineseErased", "expect " + repeated(kTenChinese.c_str(), 6), 30, 3, "",
                        "expect " + repeated(kTenChinese.c_str(), 2) + "一二三四五六七" +
                            repeated(kTenChinese.c_str(), 3)},
        // An odd column before the Chinese: a character does not fit at each row's end and starts
        // the next row.
        WrappedLineEdit{"ChineseAtOddColumnsErasedAndInserted", "expect a" + repeated(kTenChinese.c_str(), 6),
                        25, 2, "天",
                        "expect a" + repeated(kTenChinese.c_str(), 3) + "一二三天六七八九十" +
                            repeated(kTenChinese.c_str(), 2)},
        WrappedLineEdit{
            "ChineseInserted", "expect " + repeated(kTenChinese.c_str(), 6), 30, 0, "天地",
            "expect " + repeated(kTenChinese.c_str(), 3) + "天地" + repeated(kTenChinese.c_str(), 3)},
        // 300 characters, 600 columns: sixteen rows.
        WrappedLineEdit{"LongChineseErased", "expect " + repeated(kTenChinese.c_str(), 30), 150, 3, "",
                        "expect " + repeated(kTenChinese.c_str(), 14) + "一二三四五六七" +
                            repeated(kTenChinese.c_str(), 15)},
        WrappedLineEdit{"LongChineseErasedAndInserted", "expect " + repeated(kTenChinese.c_str(), 30), 150, 3,
                        "天",
                        "expect " + repeated(kTenChinese.c_str(), 14) + "一二三四五六七天" +
                            repeated(kTenChinese.c_str(), 15)},
        WrappedLineEdit{
            "AsciiErased", "expect " + repeated(kTenLetters.c_str(), 12), 30, 3, "",
            "expect " + repeated(kTenLetters.c_str(), 8) + "abcdefg" + repeated(kTenLetters.c_str(), 3)}),
    [](const ::testing::TestParamInfo<WrappedLineEdit>& param) { return std::string(param.param.name); });

// The rows from the last one that starts with the text to the last that shows something, joined.
std::string rowsFrom(const std::vector<std::string>& rows, const std::string& start) {
    std::size_t first = rows.size();
    std::size_t last = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].rfind(start, 0) == 0) {
            first = i;
        }
        if (!rows[i].empty()) {
            last = i;
        }
    }
    std::string joinedRows;
    for (std::size_t i = first; i <= last && i < rows.size(); ++i) {
        joinedRows += rows[i];
    }
    return joinedRows;
}

TEST_P(TerminalWrappedEditTest, TheRowsShowTheLineHeld) {
    const WrappedLineEdit& edit = GetParam();
    TerminalSession session;
    TerminalMarlevo terminal(session.arguments(), session.environment("C.UTF-8"));
    terminal.resize(60, 40);
    awaitPrompt(terminal);
    const std::string shownLine = std::string(kPrompt) + edit.held;

    terminal.paste(edit.typed, 64);
    for (int i = 0; i < edit.lefts; ++i) {
        terminal.typeBytes("\x1b[D");
    }
    for (int i = 0; i < edit.backspaces; ++i) {
        terminal.typeBytes(kBackspace);
    }
    terminal.typeCharacters(edit.inserted);

    const std::vector<std::string> rows = screenWhen(
        terminal,
        [&](const std::vector<std::string>& shown) {
            return rowsFrom(shown, "marlevo> expect") == shownLine;
        },
        kScreenLimit);
    EXPECT_EQ(rowsFrom(rows, "marlevo> expect"), shownLine) << joined(rows);
    terminal.typeBytes("\r");
    EXPECT_TRUE(terminal.waitFor("error: \"" + edit.held.substr(7) + "\" is not on screen", kScreenLimit))
        << programtest::withoutTerminalControls(terminal.output());
    ASSERT_TRUE(terminal.waitFor(kPrompt, kScreenLimit)) << terminal.output();
    endSession(terminal);
}

TEST(TerminalResizeTest, AWindowMadeNarrowerMidLineDrawsTheLineAgainAndBackspaceStillErases) {
    TerminalSession session;
    TerminalMarlevo terminal(session.arguments(), session.environment("C.UTF-8"));
    awaitPrompt(terminal);
    terminal.typeCharacters("tab 12345678901234567890123456");

    terminal.resize(60, 20);
    const std::vector<std::string> wrapped = {"marlevo> tab 1234567", "8901234567890123456"};
    const std::vector<std::string> narrow = screenWhen(
        terminal, [&](const std::vector<std::string>& shown) { return lastRows(shown, 2) == wrapped; },
        kScreenLimit);
    EXPECT_EQ(lastRows(narrow, 2), wrapped) << joined(narrow);
    EXPECT_EQ(rowsShowing(narrow, "marlevo> tab"), std::vector<std::string>{wrapped[0]}) << joined(narrow);

    for (int i = 0; i < 25; ++i) {
        terminal.typeBytes(kBackspace);
    }
    const std::vector<std::string> erased = screenWhen(
        terminal,
        [](const std::vector<std::string>& shown) {
            return lastRows(shown, 1) == std::vector<std::string>{"marlevo> tab 1"};
        },
        kScreenLimit);
    EXPECT_EQ(rowsShowing(erased, "marlevo> tab"), std::vector<std::string>{"marlevo> tab 1"})
        << joined(erased);
    EXPECT_TRUE(rowsShowing(erased, "4567").empty()) << joined(erased);
    EXPECT_TRUE(rowsShowing(erased, "8901").empty()) << joined(erased);
    terminal.typeBytes("\r");
    EXPECT_TRUE(terminal.waitFor(kNewsScreen, kScreenLimit)) << terminal.output();
    endSession(terminal);
}

TEST(TerminalInterruptTest, CtrlCDropsTheLineBeingTypedAndGivesANewPrompt) {
    TerminalSession session;
    TerminalMarlevo terminal(session.arguments(), session.environment("C.UTF-8"));
    awaitPrompt(terminal);
    terminal.typeCharacters("tab 1");

    terminal.typeBytes(kCtrlC);

    ASSERT_TRUE(terminal.waitFor(kPrompt, kScreenLimit)) << terminal.output();
    terminal.typeCharacters("tab 2\r");
    EXPECT_TRUE(terminal.waitFor(kAppScreen, kScreenLimit)) << terminal.output();
    EXPECT_EQ(terminal.output().find(kNewsScreen), std::string::npos) << terminal.output();
    endSession(terminal);
}

TEST(TerminalInterruptTest, CtrlCEndsAWaitEarlyAndTheSessionGoesOn) {
    TerminalSession session;
    TerminalMarlevo terminal(session.arguments(), session.environment("C.UTF-8"));
    awaitPrompt(terminal);
    terminal.typeCharacters("wait 600\r");
    terminal.waitFor("(never printed)", 1);

    terminal.typeBytes(kCtrlC);

    ASSERT_TRUE(terminal.waitFor(kPrompt, kScreenLimit)) << terminal.output();
    terminal.typeCharacters("tab 1\r");
    EXPECT_TRUE(terminal.waitFor(kNewsScreen, kScreenLimit)) << terminal.output();
    endSession(terminal);
}

// quit, and Ctrl-D on an empty line, end the session.
class TerminalEndTest : public ::testing::TestWithParam<const char*> {};

INSTANTIATE_TEST_SUITE_P(Keys, TerminalEndTest, ::testing::Values("quit\r", kCtrlD),
                         [](const ::testing::TestParamInfo<const char*>& param) {
                             return std::string(*param.param == 'q' ? "Quit" : "CtrlD");
                         });

TEST_P(TerminalEndTest, TheSessionEnds) {
    TerminalSession session;
    TerminalMarlevo terminal(session.arguments(), session.environment("C.UTF-8"));
    awaitPrompt(terminal);

    terminal.typeBytes(GetParam());

    EXPECT_EQ(terminal.waitForExit(kScreenLimit), 0) << terminal.output();
}

// A signal that ends the client while the prompt has the terminal in raw mode leaves it as it
// was, and the client still ends by that signal.
class TerminalSignalTest : public ::testing::TestWithParam<int> {};

// Every signal whose default action ends a program (SIGINT is the prompt's own, SIGPIPE the
// client ignores; SIGKILL and SIGSTOP cannot be caught).
INSTANTIATE_TEST_SUITE_P(Signals, TerminalSignalTest,
                         ::testing::Values(SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGTERM, SIGHUP, SIGQUIT,
                                           SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ,
                                           SIGSYS, SIGTRAP, SIGPOLL, SIGSTKFLT, SIGPWR, SIGRTMIN,
                                           SIGRTMIN + 1, SIGRTMAX));

TEST_P(TerminalSignalTest, TheTerminalIsPutBack) {
    TerminalSession session;
    TerminalMarlevo terminal(session.arguments(), session.environment("C.UTF-8"));
    awaitPrompt(terminal);
    const termios atPrompt = terminal.settings();
    ASSERT_EQ(atPrompt.c_lflag & (ICANON | ECHO), 0u) << "the prompt reads keys one by one, unechoed";

    terminal.signal(GetParam());

    EXPECT_EQ(terminal.waitForExit(kScreenLimit), 128 + GetParam());
    const termios after = terminal.settings();
    EXPECT_NE(after.c_lflag & ICANON, 0u);
    EXPECT_NE(after.c_lflag & ECHO, 0u);
}

// Ctrl-\ at the prompt: the terminal sends SIGQUIT, which ends the client with the terminal as
// it was.
TEST(TerminalSessionTest, CtrlBackslashEndsTheClientWithTheTerminalPutBack) {
    TerminalSession session;
    TerminalMarlevo terminal(session.arguments(), session.environment("C.UTF-8"));
    awaitPrompt(terminal);

    terminal.typeBytes("\x1c");

    EXPECT_EQ(terminal.waitForExit(kScreenLimit), 128 + SIGQUIT);
    const termios after = terminal.settings();
    EXPECT_NE(after.c_lflag & ICANON, 0u);
    EXPECT_NE(after.c_lflag & ECHO, 0u);
}

// The tab key after "snap ~/" lists and completes the files of the home "~" names in the same
// command ($HOME), not the account's home of the password database. A name with a space in it is
// written in quotes, as the command line reads it, and a name in an open quote, or typed with its
// space as it stands, completes too.
TEST(TerminalSessionTest, FileNamesAfterATildeCompleteInTheHomeTheCommandTakes) {
    struct Case {
        const char* typed;
        const char* folder;   // under $HOME, with a file old.png in it
        const char* written;  // under $HOME
    };
    const Case cases[] = {
        {"snap ~/zebra-s\tone.png\r", "zebra-shots", "zebra-shots/one.png"},
        {"snap ~/zebra-shots/ol\t\r", "zebra-shots", "zebra-shots/old.png"},
        {"snap ~/my\tout.png\"\r", "my shots", "my shots/out.png"},
        {"snap \"~/my s\tol\t\r", "my shots", "my shots/old.png"},
        {"snap ~/my shots/ol\t\r", "my shots", "my shots/old.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        TerminalSession session;
        const fs::path home = session.home() / "user";
        fs::create_directories(home / c.folder);
        std::ofstream(home / c.folder / "old.png") << "old";
        EnvironmentChanges environment = session.environment("C.UTF-8");
        environment["HOME"] = home.string();
        environment["MARLEVO_USER_HOME"] = "";
        TerminalMarlevo terminal(session.arguments(), environment);
        awaitPrompt(terminal);

        terminal.typeCharacters(c.typed);

        EXPECT_TRUE(terminal.waitFor((home / c.written).string(), kScreenLimit)) << terminal.output();
        ASSERT_TRUE(terminal.waitFor(kPrompt, kScreenLimit)) << terminal.output();
        std::string signature(8, '\0');
        std::ifstream(home / c.written, std::ios::binary).read(signature.data(), 8);
        EXPECT_EQ(signature, "\x89PNG\r\n\x1a\n");
        endSession(terminal);
    }
}

// A command that cannot be done says why in a person's words, at the prompt as in a script.
struct RefusedCommand {
    std::vector<std::string> before;
    std::string command;
    std::string reason;
};

const RefusedCommand kRefusedCommands[] = {
    {{}, "back", "nothing to go back to: HomeViewController shows no back button"},
    {{"tab 1", "tap 新手入门：三分钟读懂挂牌交易流程"},
     "tab 3",
     "the tab bar is hidden while NewDetailViewController shows: go back to reach the tabs"},
};

TEST(TerminalOutcomeTest, ACommandThatCannotBeDoneSaysWhyAtThePrompt) {
    for (const RefusedCommand& refused : kRefusedCommands) {
        SCOPED_TRACE(refused.command);
        TerminalSession session;
        TerminalMarlevo terminal(session.arguments(), session.environment("C.UTF-8"));
        awaitPrompt(terminal);
        for (const std::string& command : refused.before) {
            terminal.typeCharacters(command + "\r");
            ASSERT_TRUE(terminal.waitFor(kPrompt, kScreenLimit)) << terminal.output();
        }

        terminal.typeCharacters(refused.command + "\r");

        EXPECT_TRUE(terminal.waitFor("error: " + refused.reason + "\r\n", kScreenLimit)) << terminal.output();
        ASSERT_TRUE(terminal.waitFor(kPrompt, kScreenLimit)) << terminal.output();
        endSession(terminal);
    }
}

// The screens printed after each command, in order: for a script the block after each "> "
// line, at the prompt the block after each command line, up to the next prompt.
std::vector<std::string> screensOf(const std::string& printed, const std::string& commandMark) {
    const std::regex logLine(R"(^(\[\w+\] \[\w+\] |\d{4}-\d\d-\d\d \d\d:\d\d:\d\d))");
    std::vector<std::string> screens;
    std::string current;
    bool inScreen = false;
    std::size_t at = 0;
    while (at < printed.size()) {
        std::size_t end = printed.find('\n', at);
        if (end == std::string::npos) {
            end = printed.size();
        }
        std::string line = printed.substr(at, end - at);
        at = end + 1;
        if (std::regex_search(line, logLine)) {
            continue;  // the client's log, when it goes to the terminal as well
        }
        if (line.rfind(commandMark, 0) == 0 || line.find(kPrompt) != std::string::npos ||
            line.rfind(kGreeting, 0) == 0) {
            if (inScreen) {
                screens.push_back(current);
            }
            current.clear();
            inScreen = false;
            continue;
        }
        if (line.rfind("== ", 0) == 0) {
            if (inScreen) {
                screens.push_back(current);  // a second screen printed for one command
            }
            current.clear();
            inScreen = true;
        }
        if (inScreen) {
            current += line + "\n";
        }
    }
    if (inScreen) {
        screens.push_back(current);
    }
    return screens;
}

TEST(TerminalSessionTest, ThePromptAndAScriptPrintTheSameScreens) {
    const std::vector<std::string> commands = {"tab 1", "tab 2", "tap zuixin", "back", "tab 3", "tab 0"};

    TerminalSession scripted;
    const fs::path script = scripted.home() / "same.script";
    {
        std::ofstream file(script);
        for (const std::string& command : commands) {
            file << command << "\n";
        }
    }
    std::vector<std::string> arguments = scripted.arguments();
    arguments.insert(arguments.end(), {"--script", script.string()});
    const programtest::ProgramResult run =
        programtest::runMarlevo(arguments, scripted.home(), "", 120, scripted.environment("C.UTF-8"));
    ASSERT_EQ(run.code, 0) << run.err << run.out;

    TerminalSession interactive;
    TerminalMarlevo terminal(interactive.arguments(), interactive.environment("C.UTF-8"));
    awaitPrompt(terminal);
    for (const std::string& command : commands) {
        terminal.typeCharacters(command + "\r");
        ASSERT_TRUE(terminal.waitFor(kPrompt, kScreenLimit)) << terminal.output();
    }
    endSession(terminal);

    const std::vector<std::string> fromScript = screensOf(run.out, "> ");
    const std::vector<std::string> atPrompt =
        screensOf(programtest::withoutTerminalControls(terminal.output()), "\x01");
    ASSERT_EQ(fromScript.size(), commands.size() + 1) << run.out;
    EXPECT_EQ(atPrompt, fromScript) << programtest::withoutTerminalControls(terminal.output());
}

// The program run with --script against a demo server of its own: what it printed and its exit
// code.
programtest::ProgramResult runScriptFile(const std::string& script) {
    TerminalSession session;
    const fs::path file = session.home() / "outcome.script";
    std::ofstream(file) << script;
    std::vector<std::string> arguments = session.arguments();
    arguments.insert(arguments.end(), {"--script", file.string()});
    return programtest::runMarlevo(arguments, session.home(), "", 120, session.environment("C.UTF-8"));
}

TEST(ScriptOutcomeTest, EachTextHudIsPrintedOnceAfterItsCommandAndExpectFindsIt) {
    struct Case {
        const char* what;
        std::string script;
        // Each HUD's line right after the command that led to it.
        std::vector<std::string> printed;
    };
    const Case cases[] = {
        {"a login without a password, then with a wrong one",
         "open LoginViewController\n"
         "type 手机号码 13700137000\n"
         "tap 登录\n"
         "expect 密码不能为空\n"
         "type 密码 wrong999\n"
         "tap 登录\n"
         "expect 密码错误\n",
         {"> tap 登录\n(( 密码不能为空 ))\n", "> tap 登录\n(( 手机号码或密码错误 ))\n"}},
        {"an article's favourite, set and taken back",
         "open NewDetailViewController n1001\n"
         "tap geng_duo\n"
         "tap 收藏\n"
         "type 手机号码 13700137000\n"
         "type 密码 demo1234\n"
         "tap 登录\n"
         "tap geng_duo\n"
         "tap 收藏\n"
         "expect 收藏成功\n"
         "tap geng_duo\n"
         "tap 取消收藏\n"
         "expect 取消收藏成功\n",
         {"> tap 收藏\n(( 收藏成功 ))\n", "> tap 取消收藏\n(( 取消收藏成功 ))\n"}},
    };
    for (const Case& c : cases) {
        const programtest::ProgramResult run = runScriptFile(c.script);
        EXPECT_EQ(run.code, 0) << c.what << "\n" << run.err << run.out;
        for (const std::string& printed : c.printed) {
            EXPECT_EQ(occurrences(run.out, printed), 1u) << c.what << ": " << printed << run.out;
        }
    }
}

// A script saved by an editor that puts a byte order mark (EF BB BF) before its first line runs
// from that line, from a file and from standard input.
TEST(ScriptOutcomeTest, AByteOrderMarkBeforeTheFirstLineIsSkipped) {
    const std::string script = "\xEF\xBB\xBFtab 1\nexpect 资讯\n";
    const programtest::ProgramResult fromFile = runScriptFile(script);
    EXPECT_EQ(fromFile.code, 0) << fromFile.err << fromFile.out;
    EXPECT_NE(fromFile.out.find("> tab 1\n"), std::string::npos) << fromFile.out;

    TerminalSession session;
    const programtest::ProgramResult fromInput = programtest::runMarlevo(
        session.arguments(), session.home(), script, 120, session.environment("C.UTF-8"));
    EXPECT_EQ(fromInput.code, 0) << fromInput.err << fromInput.out;
    EXPECT_NE(fromInput.out.find("> tab 1\n"), std::string::npos) << fromInput.out;
}

TEST(ScriptOutcomeTest, ACommandThatCannotBeDoneSaysWhyWithItsLine) {
    for (const RefusedCommand& refused : kRefusedCommands) {
        SCOPED_TRACE(refused.command);
        std::string script;
        for (const std::string& command : refused.before) {
            script += command + "\n";
        }
        script += refused.command + "\n";
        const programtest::ProgramResult run = runScriptFile(script);
        EXPECT_EQ(run.code, 1) << run.err << run.out;
        const std::string line = "outcome.script:" + std::to_string(refused.before.size() + 1) + ": " +
                                 refused.command + ": " + refused.reason + "\n";
        EXPECT_NE((run.out + run.err).find(line), std::string::npos) << line << run.err << run.out;
    }
}

TEST(TerminalOutcomeTest, ALoginWithoutAPasswordPrintsItsHudAtThePromptAndExpectFindsIt) {
    TerminalSession session;
    TerminalMarlevo terminal(session.arguments(), session.environment("C.UTF-8"));
    awaitPrompt(terminal);
    for (const char* command : {"open LoginViewController\r", "type 手机号码 13700137000\r"}) {
        terminal.typeCharacters(command);
        ASSERT_TRUE(terminal.waitFor(kPrompt, kScreenLimit)) << terminal.output();
    }

    terminal.typeCharacters("tap 登录\r");
    EXPECT_TRUE(terminal.waitFor("(( 密码不能为空 ))", kScreenLimit)) << terminal.output();
    ASSERT_TRUE(terminal.waitFor(kPrompt, kScreenLimit)) << terminal.output();
    terminal.typeCharacters("expect 密码不能为空\r");
    ASSERT_TRUE(terminal.waitFor(kPrompt, kScreenLimit)) << terminal.output();

    EXPECT_EQ(terminal.output().find("error:"), std::string::npos) << terminal.output();
    endSession(terminal);
}

// An article row's title, as the News list prints it, is what a person types to open it.
TEST(TerminalOutcomeTest, AnArticleOpensByTheTitleItsRowShows) {
    TerminalSession session;
    TerminalMarlevo terminal(session.arguments(), session.environment("C.UTF-8"));
    awaitPrompt(terminal);
    terminal.typeCharacters("tab 1\r");
    ASSERT_TRUE(terminal.waitFor("新手入门：三分钟读懂挂牌交易流程  交易服务部", kScreenLimit))
        << terminal.output();
    ASSERT_TRUE(terminal.waitFor(kPrompt, kScreenLimit)) << terminal.output();

    terminal.typeCharacters("tap 新手入门：三分钟读懂挂牌交易流程\r");
    EXPECT_TRUE(terminal.waitFor("(web page: 新手入门：三分钟读懂挂牌交易流程)", kScreenLimit))
        << terminal.output();
    ASSERT_TRUE(terminal.waitFor(kPrompt, kScreenLimit)) << terminal.output();

    EXPECT_EQ(terminal.output().find("error:"), std::string::npos) << terminal.output();
    endSession(terminal);
}

// The screens printed in the text: each begins with a line "== ... ==" (at the prompt, on the
// prompt's line, which the screen clears first).
std::size_t screensIn(const std::string& printed) {
    return occurrences(programtest::withoutTerminalControls(printed), " ==\n");
}

TEST(TerminalRefreshTest, TheBannerTurningItsPageAtThePromptPrintsNothing) {
    TerminalSession session;
    TerminalMarlevo terminal(session.arguments(), session.environment("C.UTF-8"));
    awaitPrompt(terminal);
    const std::size_t before = terminal.output().size();

    // Twelve seconds at the prompt on Home: the banner turns its page every four.
    terminal.waitFor("(never printed)", 12);

    EXPECT_EQ(screensIn(terminal.output().substr(before)), 0u) << terminal.output().substr(before);
    endSession(terminal);
}

TEST(TerminalRefreshTest, ADownloadAtThePromptPrintsTheScreenOnceWhenItEnds) {
    demo::ServerOptions options = DemoSession::inMemory();
    // The 1 MiB package in about five seconds: a hundred steps of its bar.
    options.throttle = 200000;
    TerminalSession session(options);
    TerminalMarlevo terminal(session.arguments(), session.environment("C.UTF-8"));
    awaitPrompt(terminal);
    terminal.typeCharacters("open DownLoadViewController\r");
    ASSERT_TRUE(terminal.waitFor("下载完成（0）", kScreenLimit)) << terminal.output();
    ASSERT_TRUE(terminal.waitFor(kPrompt, kScreenLimit)) << terminal.output();

    terminal.typeCharacters("tap 下载 in row 0 0\r");
    ASSERT_TRUE(terminal.waitFor("[暂停]", kScreenLimit)) << terminal.output();
    ASSERT_TRUE(terminal.waitFor(kPrompt, kScreenLimit)) << terminal.output();
    const std::size_t before = terminal.output().size();
    ASSERT_TRUE(terminal.waitFor("下载完成（1）", kScreenLimit)) << terminal.output();
    // A moment more at the prompt: nothing else to print.
    terminal.waitFor("(never printed)", 2);

    const std::string after = terminal.output().substr(before);
    EXPECT_EQ(screensIn(after), 1u) << after;
    EXPECT_NE(after.find("0.0  Marlevo 1M  下载中  [安装]"), std::string::npos) << after;
    endSession(terminal);
}

// On the phone change's new-number step the number pad is up over the lower part of the screen,
// 确认 under it but for a strip at its top. A touch there lands on the pad, as a finger's would:
// "tap 确认 at 10 10" presses the pad's "2" (the new number is "2", and nothing is sent:
// "手机号码不能为空" does not show), and "tap 确认" is refused with a line that says how to reach it;
// once a tap beside the fields has put the keyboard away, "tap 确认" presses it (the code is
// missing: "验证码不正确，请重新输入").
TEST(TerminalSessionTest, ATouchOnTheKeyboardNeverReachesTheButtonUnderIt) {
    TerminalSession session;
    TerminalMarlevo terminal(session.arguments(), session.environment("C.UTF-8"));
    awaitPrompt(terminal);
    for (const char* line :
         {"open LoginViewController", "type 手机号码 13700137000", "type 密码 demo1234", "tap 登录", "wait 1",
          "open RegisterOneStepViewController 3", "type 输入密码 demo1234", "tap 下一步", "wait 1"}) {
        terminal.typeCharacters(std::string(line) + "\r");
        ASSERT_TRUE(terminal.waitFor(kPrompt, kScreenLimit)) << terminal.output();
    }
    ASSERT_NE(terminal.output().find("<输入新手机号码: | #1>"), std::string::npos) << terminal.output();

    terminal.typeCharacters("tap 确认 at 10 10\r");
    ASSERT_TRUE(terminal.waitFor("<输入新手机号码: 2| #1>", kScreenLimit)) << terminal.output();
    ASSERT_TRUE(terminal.waitFor(kPrompt, kScreenLimit)) << terminal.output();

    terminal.typeCharacters("tap 确认\r");
    ASSERT_TRUE(terminal.waitFor(
        "error: \"确认\" is under the keyboard: put the keyboard away first with a tap beside "
        "the fields (`tap RegisterTwoStepViewController at 160 81`)",
        kScreenLimit))
        << terminal.output();
    ASSERT_TRUE(terminal.waitFor(kPrompt, kScreenLimit)) << terminal.output();
    EXPECT_EQ(terminal.output().find("手机号码不能为空"), std::string::npos) << terminal.output();

    terminal.typeCharacters("tap RegisterTwoStepViewController at 160 80\r");
    ASSERT_TRUE(terminal.waitFor("<输入新手机号码: 2 #1>", kScreenLimit)) << terminal.output();
    ASSERT_TRUE(terminal.waitFor(kPrompt, kScreenLimit)) << terminal.output();
    terminal.typeCharacters("tap 确认\r");
    EXPECT_TRUE(terminal.waitFor("验证码不正确，请重新输入", kScreenLimit)) << terminal.output();
    ASSERT_TRUE(terminal.waitFor(kPrompt, kScreenLimit)) << terminal.output();
    endSession(terminal);
}

// One client per app home: a second started on a home in use, at a terminal or from a pipe, is
// refused at once with one line that names the home, and the first goes on as if nothing happened.
TEST(TerminalSessionTest, ASecondClientOnAHomeInUseIsRefusedAndTheFirstGoesOn) {
    TerminalSession session;
    const fs::path home = session.home() / "app";
    const std::string refusal = "marlevo: the app home " + home.string() +
                                " is in use by another marlevo; one home serves one client at a time";
    TerminalMarlevo first(session.arguments(), session.environment("C.UTF-8"));
    awaitPrompt(first);

    {
        SCOPED_TRACE("the second at a terminal");
        TerminalMarlevo second(session.arguments(), session.environment("C.UTF-8"));
        const int code = second.waitForExit(kScreenLimit);
        EXPECT_NE(code, 0);
        EXPECT_NE(code, 128 + SIGKILL) << "ended only when the test gave up on it";
        EXPECT_EQ(programtest::withoutTerminalControls(second.output()), refusal + "\n");
    }
    {
        SCOPED_TRACE("the second with its commands on a pipe");
        const programtest::ProgramResult second =
            programtest::runMarlevo(session.arguments(), session.home(), "tab 1\nquit\n", kScreenLimit,
                                    session.environment("C.UTF-8"));
        EXPECT_NE(second.code, 0);
        EXPECT_NE(second.code, 128 + SIGKILL) << "ended only when the test gave up on it";
        EXPECT_EQ(second.err, refusal + "\n");
        EXPECT_EQ(second.out, "");
    }

    first.typeCharacters("tab 1\r");
    EXPECT_TRUE(first.waitFor(kNewsScreen, kScreenLimit)) << first.output();
    ASSERT_TRUE(first.waitFor(kPrompt, kScreenLimit)) << first.output();
    EXPECT_EQ(first.output().find("error"), std::string::npos) << first.output();
    endSession(first);
}

// The home is held only while its client lives: one killed with SIGKILL, which runs nothing of
// the client on its way out, leaves its home to the next client at once.
TEST(TerminalSessionTest, AHomeLeftByAKilledClientTakesTheNextAtOnce) {
    TerminalSession session;
    TerminalMarlevo first(session.arguments(), session.environment("C.UTF-8"));
    awaitPrompt(first);
    first.signal(SIGKILL);
    EXPECT_EQ(first.waitForExit(kScreenLimit), 128 + SIGKILL);

    const programtest::ProgramResult next = programtest::runMarlevo(
        session.arguments(), session.home(), "tab 1\nquit\n", kScreenLimit, session.environment("C.UTF-8"));
    EXPECT_EQ(next.code, 0) << next.err << next.out;
    EXPECT_NE(next.out.find(kNewsScreen), std::string::npos) << next.out;
    EXPECT_EQ(next.err.find("in use"), std::string::npos) << next.err;
}

// A home where the lock cannot be made (here a link stands where its lock file goes, which is
// never followed) is said so on one line, and the client runs on.
TEST(TerminalSessionTest, AHomeThatCannotBeLockedIsSaidSoAndTheClientRunsOn) {
    TerminalSession session;
    const fs::path home = session.home() / "app";
    fs::create_directories(home);
    fs::create_symlink(session.home() / "elsewhere", home / ".lock");

    const programtest::ProgramResult run = programtest::runMarlevo(
        session.arguments(), session.home(), "tab 1\nquit\n", kScreenLimit, session.environment("C.UTF-8"));
    EXPECT_EQ(run.code, 0) << run.err << run.out;
    EXPECT_NE(run.out.find(kNewsScreen), std::string::npos) << run.out;
    const std::string said =
        "marlevo: cannot hold the app home " + home.string() + " (its lock file cannot be opened: ";
    EXPECT_EQ(run.err.rfind(said, 0), 0u) << run.err;
    EXPECT_NE(run.err.find("); a second client on it would not be refused\n"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(session.home() / "elsewhere"));
}

// Types the command line and waits for the next prompt.
bool runToPrompt(TerminalMarlevo& terminal, const std::string& line) {
    terminal.typeCharacters(line + "\r");
    return terminal.waitFor(kPrompt, kScreenLimit);
}

// The line of the last error printed so far, without its line end.
std::string lastErrorLine(const std::string& output) {
    const std::size_t start = output.rfind("error: ");
    if (start == std::string::npos) {
        return {};
    }
    return output.substr(start, output.find("\r\n", start) - start);
}

// The phone change's new-number step, with the new number typed: 确认 lies under the number pad.
// The refusal names a spot beside the fields (no control, not under the keyboard) that puts the
// keyboard away when tapped; `return` only where it does so: not in the new-number field, whose
// return key moves on to the code field, but in the code field, where it ends the editing.
TEST(TerminalSessionTest, TheWayOutFromUnderTheKeyboardIsOneThatWorksThere) {
    const std::regex besideTheFields(
        R"(error: "确认" is under the keyboard: put the keyboard away first with a tap beside the fields )"
        R"(\(`tap RegisterTwoStepViewController at (\d+) (\d+)`\))");
    const std::regex returnOrBeside(
        R"(error: "确认" is under the keyboard: put the keyboard away first with `return`, or a tap beside )"
        R"(the fields \(`tap RegisterTwoStepViewController at (\d+) (\d+)`\))");
    TerminalSession session;
    TerminalMarlevo terminal(session.arguments(), session.environment("C.UTF-8"));
    awaitPrompt(terminal);
    auto run = [&](const std::string& line) { return runToPrompt(terminal, line); };
    for (const char* line : {"open LoginViewController", "type 手机号码 13700137000", "type 密码 demo1234",
                             "tap 登录", "wait 1", "open RegisterOneStepViewController 3",
                             "type 输入密码 demo1234", "tap 下一步", "wait 1", "type * 13800138000"}) {
        ASSERT_TRUE(run(line)) << terminal.output();
    }
    ASSERT_NE(terminal.output().find("<输入新手机号码: 13800138000| #1>"), std::string::npos)
        << terminal.output();

    // In the new-number field: the spot only, and the spot works.
    ASSERT_TRUE(run("tap 确认")) << terminal.output();
    std::smatch spot;
    const std::string refusal = lastErrorLine(terminal.output());
    ASSERT_TRUE(std::regex_match(refusal, spot, besideTheFields)) << refusal;
    ASSERT_TRUE(run("tap RegisterTwoStepViewController at " + spot[1].str() + " " + spot[2].str()))
        << terminal.output();
    ASSERT_NE(terminal.output().rfind("<输入新手机号码: 13800138000 #1>"), std::string::npos)
        << terminal.output();
    ASSERT_TRUE(run("tap 确认")) << terminal.output();
    EXPECT_TRUE(terminal.output().find("验证码不正确，请重新输入") != std::string::npos) << terminal.output();

    // In the code field: `return` as well, and it works.
    ASSERT_TRUE(run("type 输入验证码 000000")) << terminal.output();
    ASSERT_TRUE(run("tap 确认")) << terminal.output();
    const std::string second = lastErrorLine(terminal.output());
    EXPECT_TRUE(std::regex_match(second, spot, returnOrBeside)) << second;
    ASSERT_TRUE(run("return")) << terminal.output();
    ASSERT_NE(terminal.output().rfind("<输入验证码: 000000>"), std::string::npos) << terminal.output();
    // The code is there now; the password is checked next.
    const std::size_t before = terminal.output().size();
    ASSERT_TRUE(run("tap 确认")) << terminal.output();
    const std::string confirmed = terminal.output().substr(before);
    EXPECT_NE(confirmed.find("(( 密码不能为空 ))"), std::string::npos) << confirmed;
    EXPECT_EQ(confirmed.find("error:"), std::string::npos) << confirmed;
    endSession(terminal);
}

// An article's share panel 更多 lies over the screen: what is under it says so in a person's
// words, and the panel's buttons answer to `alert BUTTON`, as an alert's do.
TEST(TerminalSessionTest, TheSharePanelAnswersToAlertAndWhatItCoversSaysSo) {
    const RefusedCommand covered[] = {
        {{},
         "back",
         "the back button is under the share panel \"更多\": choose one of its buttons with `alert BUTTON`, "
         "or close the panel with `alert 取 消`"},
        {{},
         "tap 我要说两句",
         "\"我要说两句\" is under the share panel \"更多\": choose one of its buttons with `alert BUTTON`, "
         "or close the panel with `alert 取 消`"},
    };
    TerminalSession session;
    TerminalMarlevo terminal(session.arguments(), session.environment("C.UTF-8"));
    awaitPrompt(terminal);
    auto run = [&](const std::string& line) { return runToPrompt(terminal, line); };
    for (const char* line : {"tab 1", "tap 新手入门：三分钟读懂挂牌交易流程", "tap geng_duo"}) {
        ASSERT_TRUE(run(line)) << terminal.output();
    }
    const std::string panel =
        "!! 更多  [关注版块]  [收藏]  [QQ好友]  [微信朋友圈]  [微信好友]  [新浪微博]  [取 消]";
    ASSERT_NE(terminal.output().find(panel), std::string::npos) << terminal.output();

    for (const RefusedCommand& refused : covered) {
        SCOPED_TRACE(refused.command);
        ASSERT_TRUE(run(refused.command)) << terminal.output();
        EXPECT_EQ(lastErrorLine(terminal.output()), "error: " + refused.reason);
    }

    // A button of the panel runs and the panel closes (收藏 without a login asks for one); 取 消
    // closes it, and back goes back.
    auto printedBy = [&](const std::string& line) {
        const std::size_t before = terminal.output().size();
        EXPECT_TRUE(run(line)) << terminal.output();
        return terminal.output().substr(before);
    };
    const std::string favourite = printedBy("alert 收藏");
    EXPECT_EQ(favourite.find("error:"), std::string::npos) << favourite;
    EXPECT_EQ(favourite.find(panel), std::string::npos) << favourite;
    EXPECT_NE(favourite.find("> LoginViewController =="), std::string::npos) << favourite;
    EXPECT_NE(printedBy("back").find("> NewDetailViewController =="), std::string::npos) << terminal.output();
    ASSERT_NE(printedBy("tap geng_duo").find(panel), std::string::npos) << terminal.output();
    const std::string cancel = printedBy("alert 取 消");
    EXPECT_EQ(cancel.find("error:"), std::string::npos) << cancel;
    EXPECT_EQ(cancel.find(panel), std::string::npos) << cancel;
    EXPECT_NE(printedBy("back").find(kNewsScreen), std::string::npos) << terminal.output();
    endSession(terminal);
}

}  // namespace
}  // namespace marlevo::console
