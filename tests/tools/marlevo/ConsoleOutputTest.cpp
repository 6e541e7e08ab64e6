// The console's one way to the terminal: lines with their controls escaped, a character split
// over two writes kept whole; and file arguments with "~" for the home folder.

#include "tools/marlevo/ConsoleOutput.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tools/marlevo/HomePath.h"

namespace marlevo::console {
namespace {

TEST(ConsoleOutputTest, EveryLineShowsItsControlsEscaped) {
    struct Case {
        std::vector<std::string> writes;
        std::string shown;
    };
    const std::vector<Case> cases = {
        {{"plain 资讯\n"}, "plain 资讯\n"},
        {{"opened: http://x/\x1b]0;t\x07\n"}, "opened: http://x/\\x1b]0;t\\x07\n"},
        {{"a\tb\rc\x7f\n"}, "a\\tb\\rc\\x7f\n"},
        // C1 controls: CSI (U+009B) and NEL (U+0085), also split between two writes.
        {{"page \xc2\x9b"
          "31m\n"},
         "page \\u009b31m\n"},
        {{"page \xc2", "\x85 end\n"}, "page \\u0085 end\n"},
        // Other two-byte characters stay: U+00A0 and U+00E9.
        {{"\xc2\xa0\xc3\xa9\n"}, "\xc2\xa0\xc3\xa9\n"},
        {{"one\ntwo\n", "three\n"}, "one\ntwo\nthree\n"},
        // Bytes that are no UTF-8 character: a lone CSI byte, a cut character, an overlong form.
        {{"lone \x9b"
          "31m\n"},
         "lone \\x9b31m\n"},
        {{"cut \xe8\xb5 x\n"}, "cut \\xe8\\xb5 x\n"},
        {{"over \xc0\xaf\n"}, "over \\xc0\\xaf\n"},
        {{"\xf0\x9f\x98\x80 four bytes\n"}, "\xf0\x9f\x98\x80 four bytes\n"},
    };
    for (const Case& c : cases) {
        std::ostringstream target;
        {
            ConsoleOutput output(target);
            for (const std::string& write : c.writes) {
                output << write;
            }
        }
        EXPECT_EQ(target.str(), c.shown) << c.shown;
    }
}

TEST(ConsoleOutputTest, AFlushWritesTheLineSoFarButNotHalfACharacter) {
    std::ostringstream target;
    ConsoleOutput output(target);
    output << "marlevo> \xe8\xb5";  // 资 cut after two of its three bytes
    output.flush();
    EXPECT_EQ(target.str(), "marlevo> ");
    output << "\x84\x1b" << std::flush;
    EXPECT_EQ(target.str(), "marlevo> 资\\x1b");
}

// Sets (or, with nullptr, removes) an environment variable for one test and puts the old value
// back.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const char* value) : name_(name) {
        if (const char* old = ::getenv(name)) {
            old_ = old;
        }
        if (value != nullptr) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~ScopedVariable() {
        if (old_) {
            ::setenv(name_.c_str(), old_->c_str(), 1);
        } else {
            ::unsetenv(name_.c_str());
        }
    }

private:
    std::string name_;
    std::optional<std::string> old_;
};

TEST(HomePathTest, ATildeAtTheStartNamesTheHomeFolder) {
    const ScopedVariable home("HOME", "/home/mei");
    const ScopedVariable userHome("MARLEVO_USER_HOME", nullptr);
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"~", "/home/mei"},
        {"~/", "/home/mei/"},
        {"~/Pictures/photo.png", "/home/mei/Pictures/photo.png"},
        {"docs/sample-photo.png", "docs/sample-photo.png"},
        {"/tmp/~/x.png", "/tmp/~/x.png"},
        {"~mei/x.png", "~mei/x.png"},
        {"cancel", "cancel"},
        {"", ""},
    };
    for (const auto& [given, expanded] : cases) {
        EXPECT_EQ(HomePath::expanded(given), expanded) << given;
    }
}

// scripts/run runs the client in a private session whose HOME is a temporary folder, and names the
// caller's home in MARLEVO_USER_HOME: "~" is that one whenever it is set and not empty.
TEST(HomePathTest, TheCallersHomeGivenByTheRunScriptComesBeforeHome) {
    struct Case {
        const char* userHome;  // nullptr: not set
        const char* home;
        const char* given;
        const char* expanded;
    };
    const std::vector<Case> cases = {
        {"/home/mei", "/tmp/tmp.Xk3/session", "~/x.png", "/home/mei/x.png"},
        {"/home/mei", "/tmp/tmp.Xk3/session", "~", "/home/mei"},
        {"/", "/tmp/tmp.Xk3/session", "~/x.png", "/x.png"},
        {"", "/tmp/tmp.Xk3/session", "~/x.png", "/tmp/tmp.Xk3/session/x.png"},
        {nullptr, "/home/li", "~/x.png", "/home/li/x.png"},
        {"/home/mei", "/tmp/tmp.Xk3/session", "shots/~/x.png", "shots/~/x.png"},
    };
    for (const Case& c : cases) {
        const ScopedVariable userHome("MARLEVO_USER_HOME", c.userHome);
        const ScopedVariable home("HOME", c.home);
        EXPECT_EQ(HomePath::expanded(c.given), c.expanded)
            << (c.userHome != nullptr ? c.userHome : "(unset)") << " " << c.given;
    }
}

}  // namespace
}  // namespace marlevo::console
