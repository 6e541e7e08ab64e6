/*
 * Exercises Keychain, which stores byte strings under an application, service and account key, and
 * the Secret Service where those items land. Most tests use a fixture that gives each test a
 * random application name and clears its items in TearDown, and countItems checks what is stored
 * by asking the Secret Service over D-Bus directly. Tests that need another environment run a
 * KeychainInChild test in a separate process through runTestInChild, passing the application and
 * an expected failure reason in environment variables, sometimes inside a private bus session
 * whose keyring is unlocked with a given password. OutputPipe and processesCarrying then check
 * that nothing those children start outlives them.
 */
#include "platform/security/Keychain.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <libsecret/secret.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "platform/foundation/Log.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/ProcessKeeper.h"
#include "tests/support/TestEnvironment.h"

using namespace std::string_literals;
using platform::Keychain;
using platform::KeychainStatus;
using platform::LogCapture;

namespace platform {

// Lets gtest print a KeychainStatus by name in failure messages; it sits in namespace platform so
// argument-dependent lookup finds it. A value outside the listed cases falls past the switch and
// prints as its number, e.g. "KeychainStatus(7)".
void PrintTo(KeychainStatus status, std::ostream* out) {
    switch (status) {
        case KeychainStatus::Success:
            *out << "Success";
            return;
        case KeychainStatus::ItemNotFound:
            *out << "ItemNotFound";
            return;
        case KeychainStatus::DuplicateItem:
            *out << "DuplicateItem";
            return;
        case KeychainStatus::InteractionNotAllowed:
            *out << "InteractionNotAllowed";
            return;
        case KeychainStatus::Error:
            *out << "Error";
            return;
    }
    *out << "KeychainStatus(" << static_cast<int>(status) << ")";
}

}  // namespace platform

namespace {

// Service and account used by most tests; the random application per test keeps their items apart
// between tests and between runs.
constexpr const char* kService = "com.example.session";
constexpr const char* kAccount = "member-42";
// What a parent test tells the child test it starts.
constexpr const char* kApplicationVariable = "MARLEVO_KEYCHAIN_TEST_APPLICATION";
// Set only when the child is expected to fail for a known reason; FailsEveryOperation then looks
// for this text in its one log line.
constexpr const char* kExpectedReasonVariable = "MARLEVO_KEYCHAIN_TEST_EXPECTED_REASON";

// Bytes no log line may ever show: a NUL, text that reads like a token, and Chinese text.
const std::string kSecret = "tok\0en-5c9e1f7a 钥匙串密码"s;
// The "s" suffix on kSecret keeps its NUL and everything after it; the marker comes from after the
// NUL, so a log that shows the bytes past it is caught too.
const std::string kSecretMarker = "5c9e1f7a";

// suffix holds 16 hex digits of one 64-bit random value plus the terminating NUL, hence 17 chars,
// so items left by other runs or tests do not match this name.
std::string randomApplication() {
    std::mt19937_64 random{std::random_device{}()};
    char suffix[17];
    std::snprintf(suffix, sizeof suffix, "%016llx", static_cast<unsigned long long>(random()));
    return "org.marlevo.tests.keychain-"s + suffix;
}

// Removes every item of the application, whatever schema stored it.
void removeAllItems(const std::string& application) {
    // Built once. SECRET_SCHEMA_DONT_MATCH_NAME makes the search ignore the schema name, so
    // matching rests on the application attribute alone; the null error argument means a failed
    // clear is not reported.
    static const SecretSchema anyItem = [] {
        SecretSchema s{};
        s.name = "org.marlevo.tests.AnyItem";
        s.flags = SECRET_SCHEMA_DONT_MATCH_NAME;
        s.attributes[0] = {"application", SECRET_SCHEMA_ATTRIBUTE_STRING};
        return s;
    }();
    secret_password_clear_sync(&anyItem, nullptr, nullptr, "application", application.c_str(), nullptr);
}

// Items stored for (application, service, account), locked or not, asked of the Secret Service
// over D-Bus itself, past the class under test and libsecret; -1 when it cannot be asked.
int countItems(const std::string& application, const std::string& service, const std::string& account) {
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    // Reporting a failure and returning -1 makes any EXPECT_EQ against a count fail too, instead
    // of reading as zero items.
    if (bus == nullptr) {
        ADD_FAILURE() << "no session bus: " << error->message;
        g_error_free(error);
        return -1;
    }
    GVariantBuilder attributes;
    g_variant_builder_init(&attributes, G_VARIANT_TYPE("a{ss}"));
    g_variant_builder_add(&attributes, "{ss}", "application", application.c_str());
    g_variant_builder_add(&attributes, "{ss}", "service", service.c_str());
    g_variant_builder_add(&attributes, "{ss}", "account", account.c_str());
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.secrets", "/org/freedesktop/secrets", "org.freedesktop.Secret.Service",
        "SearchItems", g_variant_new("(a{ss})", &attributes), G_VARIANT_TYPE("(aoao)"),
        G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
    // The connection is released as soon as the call returns; only the reply is used after this.
    g_object_unref(bus);
    if (reply == nullptr) {
        ADD_FAILURE() << "SearchItems failed: " << error->message;
        g_error_free(error);
        return -1;
    }
    GVariant* unlocked = nullptr;
    GVariant* locked = nullptr;
    // SearchItems answers two object path arrays, unlocked then locked; their lengths are summed
    // so a locked item still counts.
    g_variant_get(reply, "(@ao@ao)", &unlocked, &locked);
    const int count = static_cast<int>(g_variant_n_children(unlocked) + g_variant_n_children(locked));
    g_variant_unref(unlocked);
    g_variant_unref(locked);
    g_variant_unref(reply);
    return count;
}

// Counts lines, not occurrences: a line holding the text twice counts once.
int countLinesContaining(const LogCapture& log, const std::string& text) {
    const std::vector<std::string> lines = log.lines();
    return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
        return line.find(text) != std::string::npos;
    }));
}

// A fresh folder under the system's temporary folder, removed with everything in it.
class TemporaryFolder {
public:
    // mkdtemp replaces the XXXXXX in place; if it fails path_ stays empty, which callers check
    // with ASSERT_FALSE(path().empty()).
    TemporaryFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "keychain-test-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) {
            path_ = pattern;
        }
    }
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    ~TemporaryFolder() {
        if (!path_.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(path_, ignored);
        }
    }
    // Not copyable, so the folder has one owner and is removed once.
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

    // Paths relative to the folder, nested entries included; an empty vector means nothing was
    // created under it.
    std::vector<std::string> contents() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(path_)) {
            names.push_back(entry.path().lexically_relative(path_).string());
        }
        return names;
    }

private:
    std::filesystem::path path_;
};

// A child whose home and every per-user folder is `home`.
std::map<std::string, std::string> homeEnvironment(const std::filesystem::path& home) {
    // Every XDG location is under home, so files a child keeps in those locations show up in
    // TemporaryFolder::contents and go with the folder. XDG_RUNTIME_DIR is home/run, which this
    // function does not create.
    return {
        {"HOME", home.string()},
        {"XDG_DATA_HOME", (home / ".local/share").string()},
        {"XDG_CONFIG_HOME", (home / ".config").string()},
        {"XDG_CACHE_HOME", (home / ".cache").string()},
        {"XDG_RUNTIME_DIR", (home / "run").string()},
    };
}

// Starts the child in a session bus of its own whose keyring is unlocked with `password`.
std::vector<std::string> privateKeyringSession(const std::string& password) {
    // dbus-run-session gives the child a bus of its own. The shell unsets GNOME_KEYRING_CONTROL so
    // no value from the parent's environment carries over, pipes the password into
    // gnome-keyring-daemon --unlock, and only on success execs the remaining arguments; the
    // trailing "sh" fills $0, so arguments appended after it become "$@". The password sits
    // between single quotes, so it must hold none.
    return {"dbus-run-session",
            "--",
            "sh",
            "-c",
            "unset GNOME_KEYRING_CONTROL; printf %s '" + password +
                "' | gnome-keyring-daemon --unlock --components=secrets >/dev/null && exec \"$@\"",
            "sh"};
}

// Members are initialized in declaration order, so application is set before keychain is built
// from it. TearDown also runs after a failed test, so no test leaves items behind.
class KeychainTest : public testing::Test {
protected:
    void TearDown() override { removeAllItems(application); }

    const std::string application = randomApplication();
    Keychain keychain{application};
};

TEST_F(KeychainTest, AddCopyAndRemoveAnswerTheirStatuses) {
    // A lookup that finds nothing must leave the output string as it was.
    std::string data = "untouched";
    EXPECT_EQ(keychain.copyMatching(kService, kAccount, data), KeychainStatus::ItemNotFound);
    EXPECT_EQ(data, "untouched");
    EXPECT_EQ(keychain.remove(kService, kAccount), KeychainStatus::ItemNotFound);

    ASSERT_EQ(keychain.add(kService, kAccount, "first"), KeychainStatus::Success);
    EXPECT_EQ(keychain.copyMatching(kService, kAccount, data), KeychainStatus::Success);
    EXPECT_EQ(data, "first");

    // A second add under the same key fails and keeps the first bytes; countItems below confirms a
    // single stored item.
    EXPECT_EQ(keychain.add(kService, kAccount, "second"), KeychainStatus::DuplicateItem);
    EXPECT_EQ(keychain.copyMatching(kService, kAccount, data), KeychainStatus::Success);
    EXPECT_EQ(data, "first");
    EXPECT_EQ(countItems(application, kService, kAccount), 1);

    EXPECT_EQ(keychain.remove(kService, kAccount), KeychainStatus::Success);
    data = "untouched";
    EXPECT_EQ(keychain.copyMatching(kService, kAccount, data), KeychainStatus::ItemNotFound);
    EXPECT_EQ(data, "untouched");
    EXPECT_EQ(keychain.remove(kService, kAccount), KeychainStatus::ItemNotFound);
    EXPECT_EQ(countItems(application, kService, kAccount), 0);

    // The key can be used again once its item is removed.
    EXPECT_EQ(keychain.add(kService, kAccount, "third"), KeychainStatus::Success);
    EXPECT_EQ(keychain.copyMatching(kService, kAccount, data), KeychainStatus::Success);
    EXPECT_EQ(data, "third");
}

TEST_F(KeychainTest, BytesComeBackExactly) {
    // All 256 byte values in order, including NUL and bytes that are not valid UTF-8.
    std::string everyByte;
    for (int byte = 0; byte < 256; ++byte) {
        everyByte.push_back(static_cast<char>(byte));
    }
    struct Case {
        const char* account;
        std::string bytes;
    };
    // Each case has its own account, so all are stored first and then read back; "stale" shows the
    // output is replaced, not appended to. The large case is 262144 bytes plus "end", 262147 in
    // all.
    const Case cases[] = {
        {"empty", ""},
        {"nuls", "\0\0a\0b\0"s},
        {"chinese", "钥匙串里的密码：令牌"},
        {"every-byte", everyByte},
        {"large", std::string(256 * 1024, '\x9c') + "end"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(keychain.add(kService, c.account, c.bytes), KeychainStatus::Success) << c.account;
    }
    for (const Case& c : cases) {
        std::string data = "stale";
        EXPECT_EQ(keychain.copyMatching(kService, c.account, data), KeychainStatus::Success) << c.account;
        EXPECT_EQ(data, c.bytes) << c.account;
    }
}

TEST_F(KeychainTest, ReplaceStoresTheNewBytesInOneItem) {
    ASSERT_EQ(keychain.add(kService, kAccount, "old"), KeychainStatus::Success);
    // Bytes holding a NUL come back whole, and the count stays 1, so replace updates the item
    // rather than adding a second.
    EXPECT_EQ(keychain.replace(kService, kAccount, "new\0bytes"s), KeychainStatus::Success);
    std::string data;
    EXPECT_EQ(keychain.copyMatching(kService, kAccount, data), KeychainStatus::Success);
    EXPECT_EQ(data, "new\0bytes"s);
    EXPECT_EQ(countItems(application, kService, kAccount), 1);

    EXPECT_EQ(keychain.replace(kService, kAccount, "newer"), KeychainStatus::Success);
    EXPECT_EQ(keychain.copyMatching(kService, kAccount, data), KeychainStatus::Success);
    EXPECT_EQ(data, "newer");
    EXPECT_EQ(countItems(application, kService, kAccount), 1);

    // With no item yet, replace adds one.
    EXPECT_EQ(keychain.replace(kService, "other", "created"), KeychainStatus::Success);
    EXPECT_EQ(keychain.copyMatching(kService, "other", data), KeychainStatus::Success);
    EXPECT_EQ(data, "created");
    EXPECT_EQ(countItems(application, kService, "other"), 1);
}

TEST_F(KeychainTest, AnItemIsFoundOnlyByItsWholeKey) {
    ASSERT_EQ(keychain.add(kService, kAccount, "mine"), KeychainStatus::Success);
    const std::string otherApplication = randomApplication();
    struct Case {
        std::string application;
        std::string service;
        std::string account;
    };
    // Each case differs from the stored key in one part: another application, a longer application
    // or service, a shorter service, a shorter or differently cased account, or empty strings.
    // None may find or remove the item, so matching is exact and case-sensitive.
    const Case cases[] = {
        {otherApplication, kService, kAccount},
        {application + ".extension", kService, kAccount},
        {application, "com.example", kAccount},
        {application, kService + ".more"s, kAccount},
        {application, kService, "member-4"},
        {application, kService, "Member-42"},
        {application, kService, ""},
        {application, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.application + " / " + c.service + " / " + c.account);
        Keychain other(c.application);
        std::string data = "untouched";
        EXPECT_EQ(other.copyMatching(c.service, c.account, data), KeychainStatus::ItemNotFound);
        EXPECT_EQ(data, "untouched");
        EXPECT_EQ(other.remove(c.service, c.account), KeychainStatus::ItemNotFound);
    }

    // Another application keeps an item of its own under the same service and account.
    Keychain other(otherApplication);
    // The other application's add succeeds although this service and account are taken, and its
    // replace and remove leave this application's item untouched.
    EXPECT_EQ(other.add(kService, kAccount, "theirs"), KeychainStatus::Success);
    EXPECT_EQ(other.replace(kService, kAccount, "theirs, replaced"), KeychainStatus::Success);
    std::string data;
    EXPECT_EQ(keychain.copyMatching(kService, kAccount, data), KeychainStatus::Success);
    EXPECT_EQ(data, "mine");
    EXPECT_EQ(other.remove(kService, kAccount), KeychainStatus::Success);
    EXPECT_EQ(keychain.copyMatching(kService, kAccount, data), KeychainStatus::Success);
    EXPECT_EQ(data, "mine");
    // TearDown clears only the fixture's application, so this one is cleared here.
    removeAllItems(otherApplication);
}

TEST_F(KeychainTest, KeysThatAreNotTextAreRefused) {
    ASSERT_EQ(keychain.add(kService, "member", "stored"), KeychainStatus::Success);
    struct Case {
        std::string application;
        std::string service;
        std::string account;
    };
    // Keys holding a NUL or bytes that are not valid UTF-8: every operation must answer Error, not
    // ItemNotFound or DuplicateItem, and the NUL key must not be cut short to "member".
    const Case cases[] = {
        {application, kService, "member\0-42"s},  // must not reach the item of "member"
        {application, "com.\xff.session", kAccount},
        {application, kService, "\xc3"},
        {"org.\xfe\xfe", kService, kAccount},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.application + " / " + c.service + " / " + c.account));
        Keychain other(c.application);
        std::string data = "untouched";
        EXPECT_EQ(other.add(c.service, c.account, "x"), KeychainStatus::Error);
        EXPECT_EQ(other.replace(c.service, c.account, "x"), KeychainStatus::Error);
        EXPECT_EQ(other.copyMatching(c.service, c.account, data), KeychainStatus::Error);
        EXPECT_EQ(data, "untouched");
        EXPECT_EQ(other.remove(c.service, c.account), KeychainStatus::Error);
    }
    std::string data;
    // The refused NUL key left the "member" item as it was.
    EXPECT_EQ(keychain.copyMatching(kService, "member", data), KeychainStatus::Success);
    EXPECT_EQ(data, "stored");
}

TEST_F(KeychainTest, ReadSwitchAnswersInteractionNotAllowed) {
    ASSERT_EQ(keychain.add(kService, kAccount, "guarded"), KeychainStatus::Success);
    keychain.setReadsLocked(true);
    std::string data = "untouched";
    // With reads locked, copyMatching answers InteractionNotAllowed whether or not the item
    // exists, and data is untouched.
    EXPECT_EQ(keychain.copyMatching(kService, kAccount, data), KeychainStatus::InteractionNotAllowed);
    EXPECT_EQ(keychain.copyMatching(kService, "missing", data), KeychainStatus::InteractionNotAllowed);
    EXPECT_EQ(data, "untouched");
    // Only reads are held back.
    EXPECT_EQ(keychain.replace(kService, kAccount, "guarded, replaced"), KeychainStatus::Success);

    keychain.setReadsLocked(false);
    EXPECT_EQ(keychain.copyMatching(kService, kAccount, data), KeychainStatus::Success);
    EXPECT_EQ(data, "guarded, replaced");
}

TEST_F(KeychainTest, ItemContentsNeverReachTheLog) {
    LogCapture log;
    std::string data;
    // Each kind of call is driven once: success, duplicate add, replace, read, locked read,
    // refused keys and removal. Results are ignored; only the captured log lines are checked.
    keychain.add(kService, kAccount, kSecret);
    keychain.add(kService, kAccount, kSecret);
    keychain.replace(kService, kAccount, kSecret);
    keychain.copyMatching(kService, kAccount, data);
    keychain.setReadsLocked(true);
    keychain.copyMatching(kService, kAccount, data);
    keychain.setReadsLocked(false);
    keychain.add("bad\xff", kAccount, kSecret);
    keychain.replace(kService, "bad\0"s, kSecret);
    keychain.remove(kService, kAccount);

    EXPECT_FALSE(log.lines().empty()) << "the refused keys should have been logged";
    // Both the marker and the Chinese part are searched, in case only one of them reached a line.
    EXPECT_EQ(countLinesContaining(log, kSecretMarker), 0);
    EXPECT_EQ(countLinesContaining(log, "钥匙串密码"), 0);
}

TEST_F(KeychainTest, ItemWrittenByAChildProcessIsReadByTheParent) {
    testsupport::ChildOptions child;
    // The child takes the application from the environment, so the item it adds is under the same
    // key this process reads.
    child.environment[kApplicationVariable] = application;
    ASSERT_EQ(testsupport::runTestInChild("KeychainInChild.AddsTheItem", child), 0);

    std::string data;
    EXPECT_EQ(keychain.copyMatching(kService, kAccount, data), KeychainStatus::Success);
    EXPECT_EQ(data, kSecret);
}

TEST_F(KeychainTest, UnreachableSecretServiceFailsEveryOperation) {
    TemporaryFolder home;
    ASSERT_FALSE(home.path().empty());
    testsupport::ChildOptions child;
    child.environment = homeEnvironment(home.path());
    // The bus address names a socket that does not exist, so the child cannot reach any Secret
    // Service.
    child.environment["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=" + (home.path() / "no-bus-here").string();
    child.environment[kApplicationVariable] = application;

    EXPECT_EQ(testsupport::runTestInChild("KeychainInChild.FailsEveryOperation", child), 0);
    EXPECT_EQ(home.contents(), std::vector<std::string>{}) << "nothing may be kept in a file instead";
}

// A locked keyring answers lookups with "nothing" and no error; the keychain must still say Error,
// never ItemNotFound. The item is stored in one session and asked for in a second session whose
// keyring was opened with the wrong password.
TEST_F(KeychainTest, LockedKeyringFailsEveryOperation) {
    TemporaryFolder home;
    ASSERT_FALSE(home.path().empty());
    // The runtime folder is made with owner-only permissions before the children, whose
    // XDG_RUNTIME_DIR points there, start.
    ASSERT_TRUE(std::filesystem::create_directory(home.path() / "run"));
    std::filesystem::permissions(home.path() / "run", std::filesystem::perms::owner_all);
    testsupport::ChildOptions child;
    child.environment = homeEnvironment(home.path());
    child.environment[kApplicationVariable] = application;

    // The first session creates the keyring under home with this password and stores the item; the
    // second opens the same home with another password, so the keyring stays locked.
    child.launcher = privateKeyringSession("right password");
    ASSERT_EQ(testsupport::runTestInChild("KeychainInChild.AddsTheItem", child), 0);

    child.launcher = privateKeyringSession("wrong password");
    // The child expects its single log line to contain "locked".
    child.environment[kExpectedReasonVariable] = "locked";
    EXPECT_EQ(testsupport::runTestInChild("KeychainInChild.FailsEveryOperation", child), 0);
}

// This program's standard output and error going to a pipe for a while. Once they are given back,
// the pipe reaches its end only when no process still holds it.
class OutputPipe {
public:
    OutputPipe() {
        int ends[2];
        // On failure every descriptor stays -1 and open() reports false; the output is left where
        // it was.
        if (pipe2(ends, O_CLOEXEC) != 0) {
            return;
        }
        read_ = ends[0];
        // Room for all the child prints: the pipe is read only once the output is given back.
        fcntl(read_, F_SETPIPE_SZ, 1 << 20);
        // Flushing first sends output already buffered to the original targets, not into the pipe.
        std::fflush(nullptr);
        // The copies are placed at 3 or above with close-on-exec, so they never take the place of
        // 0 to 2 and no child inherits the way back to the real output.
        savedOut_ = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
        savedErr_ = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
        dup2(ends[1], STDOUT_FILENO);
        dup2(ends[1], STDERR_FILENO);
        // From here the write end exists only as this process's 1 and 2 and in children that
        // inherit them.
        close(ends[1]);
    }
    ~OutputPipe() {
        giveBack();
        if (read_ >= 0) {
            close(read_);
        }
    }
    OutputPipe(const OutputPipe&) = delete;
    OutputPipe& operator=(const OutputPipe&) = delete;

    bool open() const { return read_ >= 0; }

    // Does nothing after the first call, since savedOut_ is then -1. Restoring 1 and 2 drops this
    // process's hold on the write end, so the end of the pipe then depends only on children.
    void giveBack() {
        if (savedOut_ >= 0) {
            std::fflush(nullptr);
            dup2(savedOut_, STDOUT_FILENO);
            dup2(savedErr_, STDERR_FILENO);
            close(savedOut_);
            close(savedErr_);
            savedOut_ = savedErr_ = -1;
        }
    }

    // Reads the pipe until its end, for up to the seconds; whether the end came.
    bool reachesEnd(double seconds) {
        // Polls in 100 ms steps until the deadline; read returning 0 is the end, and data read on
        // the way is kept for the failure message. A poll that fails or times out, or a failing
        // read, just goes on to the next step; 30 seconds allows about 300 rounds.
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < until) {
            pollfd ready{read_, POLLIN, 0};
            if (poll(&ready, 1, 100) <= 0) {
                continue;
            }
            char buffer[4096];
            const ssize_t got = read(read_, buffer, sizeof buffer);
            if (got == 0) {
                return true;
            }
            if (got > 0) {
                text_.append(buffer, static_cast<std::size_t>(got));
            }
        }
        return false;
    }
    const std::string& text() const { return text_; }

private:
    int read_ = -1;
    int savedOut_ = -1;
    int savedErr_ = -1;
    std::string text_;
};

// Whatever a child test starts (its private session's bus and keyring, or a keyring daemon that
// lost its bus and would run on forever) ends with it: nothing is left running and nothing holds
// the output the test run reads (a test run waits for that output to end). The cases share one home
// folder, in order: the keyring is made, then opened with the wrong password.
TEST_F(KeychainTest, WhatAChildTestStartsEndsWithItAndHoldsNoOutput) {
    // The cases run in order on one home: the first creates the keyring with the right password,
    // the second opens it with the wrong one, the third starts a daemon with no bus.
    TemporaryFolder home;
    ASSERT_FALSE(home.path().empty());
    ASSERT_TRUE(std::filesystem::create_directory(home.path() / "run"));
    std::filesystem::permissions(home.path() / "run", std::filesystem::perms::owner_all);
    struct Case {
        const char* what;
        std::vector<std::string> launcher;
        const char* test;
        std::map<std::string, std::string> environment;
    };
    // The third case has no launcher: the child runs directly, with a bus address that leads
    // nowhere.
    const std::vector<Case> cases = {
        {"a private session whose keyring is unlocked",
         privateKeyringSession("right password"),
         "KeychainInChild.AddsTheItem",
         {}},
        {"a private session whose keyring stays locked",
         privateKeyringSession("wrong password"),
         "KeychainInChild.FailsEveryOperation",
         {{kExpectedReasonVariable, "locked"}}},
        {"a keyring daemon started without a bus",
         {},
         "KeychainInChild.LeavesAKeyringDaemonRunning",
         {{"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (home.path() / "no-bus").string()}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::ChildOptions child;
        child.environment = homeEnvironment(home.path());
        child.environment[kApplicationVariable] = application;
        // std::map::insert keeps keys already present, so a case can only add variables the base
        // environment lacks.
        child.environment.insert(c.environment.begin(), c.environment.end());
        child.launcher = c.launcher;

        // The pipe takes this process's output before the child starts, so the child and what it
        // starts inherit the write end.
        OutputPipe output;
        ASSERT_TRUE(output.open());
        const int status = testsupport::runTestInChild(c.test, child);
        // Output is given back before waiting, so only processes the child left behind can keep
        // the pipe open.
        output.giveBack();
        EXPECT_TRUE(output.reachesEnd(30)) << "the output is still held open by something the child started";
        // The status is checked after reading so a failing child's output can be shown.
        EXPECT_EQ(status, 0) << output.text();

        // Leftovers are found by the application variable in their environment, which they inherit
        // from the child.
        const std::vector<pid_t> left = testsupport::processesCarrying(kApplicationVariable, application);
        EXPECT_EQ(left, std::vector<pid_t>{}) << "processes the child started are still running";
        // Only processes this test started: they carry its application name.
        for (const pid_t pid : left) {
            kill(pid, SIGKILL);
        }
    }
}

// Run by the tests above in a process of their own.

TEST(KeychainInChild, AddsTheItem) {
    SKIP_UNLESS_CHILD_PROCESS();
    // The application comes from the parent, which reads the item back under the same key.
    const char* application = std::getenv(kApplicationVariable);
    ASSERT_NE(application, nullptr);
    Keychain keychain(application);
    EXPECT_EQ(keychain.add(kService, kAccount, kSecret), KeychainStatus::Success);
}

// Starts a keyring daemon, in the background, with no bus to talk to (as happens when a session bus
// starts one for a request just before the session ends): it runs on until it is ended.
TEST(KeychainInChild, LeavesAKeyringDaemonRunning) {
    SKIP_UNLESS_CHILD_PROCESS();
    // The trailing & makes the shell return at once with status 0 while the daemon keeps running
    // after this test ends.
    ASSERT_EQ(std::system("gnome-keyring-daemon --start --foreground --components=secrets &"), 0);
}

TEST(KeychainInChild, FailsEveryOperation) {
    SKIP_UNLESS_CHILD_PROCESS();
    const char* application = std::getenv(kApplicationVariable);
    ASSERT_NE(application, nullptr);
    LogCapture log;
    Keychain keychain(application);
    // Two rounds of all four operations: each must answer Error, never ItemNotFound, and data
    // stays untouched.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        std::string data = "untouched";
        EXPECT_EQ(keychain.copyMatching(kService, kAccount, data), KeychainStatus::Error);
        EXPECT_EQ(data, "untouched");
        EXPECT_EQ(keychain.add(kService, kAccount, kSecret), KeychainStatus::Error);
        EXPECT_EQ(keychain.replace(kService, kAccount, kSecret), KeychainStatus::Error);
        EXPECT_EQ(keychain.remove(kService, kAccount), KeychainStatus::Error);
    }

    // Eight failing calls produce exactly one log line, so the unavailability is logged once, not
    // once per call.
    EXPECT_EQ(log.lines().size(), 1u) << testing::PrintToString(log.lines());
    EXPECT_EQ(countLinesContaining(log, "secure storage is unavailable"), 1);
    // When the parent names a reason, e.g. "locked", that same line must contain it.
    if (const char* reason = std::getenv(kExpectedReasonVariable)) {
        EXPECT_EQ(countLinesContaining(log, reason), 1) << testing::PrintToString(log.lines());
    }
    EXPECT_EQ(countLinesContaining(log, kSecretMarker), 0);
}

}  // namespace

TEST(KeychainStandard, BelongsToTheEnvironmentsApplication) {
    testsupport::TestEnvironment environment;
    // standard() answers the same object on each call, and its application is the bundle
    // identifier of the test environment.
    Keychain& keychain = Keychain::standard();
    EXPECT_EQ(&keychain, &Keychain::standard());
    EXPECT_EQ(keychain.application(), environment.env().bundle().identifier);
    // Storing through standard() and reading through a new Keychain for the same identifier shows
    // items follow the application string, not the instance. This test has no fixture, so it
    // removes its item itself.
    EXPECT_EQ(keychain.replace("com.rw.app.uuid", "com.rw.app.uuid", "id"), KeychainStatus::Success);
    std::string data;
    EXPECT_EQ(Keychain(environment.env().bundle().identifier)
                  .copyMatching("com.rw.app.uuid", "com.rw.app.uuid", data),
              KeychainStatus::Success);
    EXPECT_EQ(data, "id");
    EXPECT_EQ(keychain.remove("com.rw.app.uuid", "com.rw.app.uuid"), KeychainStatus::Success);
}
