/*
 * Checks Files, the helper behind stored files. writeAtomically writes a temporary file beside the
 * target, then renames it over the target, in reported steps. Alongside it are reading, sizing,
 * moving, removing and listing, cleaning up temporary leftovers, and checking plain file names.
 * The FilesTest fixture keeps each test inside one folder of a test home, so names() shows exactly
 * what a test left behind. FileSizeLimit and the write-fault hook make writes fail partway, so the
 * tests can show that the old file stays whole and no temporary file survives.
 */
#include "platform/foundation/Files.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/PropertyList.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/support/TestEnvironment.h"

using platform::Files;
namespace fs = std::filesystem;

namespace {

class FilesTest : public testsupport::EnvironmentTest {
protected:
    // Every test works inside this folder, so a listing of it holds only what the test made.
    fs::path folder() const { return environment_.home() / "files"; }

    void SetUp() override { ASSERT_TRUE(Files::createDirectory(folder())); }

    // Only the target should be left: no temporary file may survive a write, good or bad.
    std::vector<std::string> names() const { return Files::contentsOfDirectory(folder()).value(); }
};

// Makes every write past `bytes` fail with EFBIG, as a full disk would, even for root.
class FileSizeLimit {
public:
    // SIGXFSZ is ignored before the limit is lowered. Under the default action, a write past
    // RLIMIT_FSIZE kills the process; with the signal ignored, the write fails with EFBIG instead.
    // Only the soft limit rlim_cur changes, so the destructor can raise it back.
    explicit FileSizeLimit(rlim_t bytes) {
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit limited = previous_;
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    // The limit is restored before the handler, so no write meets the lowered limit while the
    // fatal default action is back.
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousHandler_);
    }

private:
    // The limit and the SIGXFSZ handler as they were before construction; the destructor puts both
    // back.
    rlimit previous_{};
    void (*previousHandler_)(int) = nullptr;
};

}  // namespace

TEST_F(FilesTest, AtomicWriteReplacesTheWholeFile) {
    const fs::path target = folder() / "messages.plist";
    ASSERT_TRUE(Files::writeAtomically(target, "first version, rather long"));
    ASSERT_TRUE(Files::writeAtomically(target, "second"));
    EXPECT_EQ(Files::read(target), "second");
    EXPECT_EQ(Files::size(target), 6u);
    EXPECT_EQ(names(), std::vector<std::string>{"messages.plist"});
}

TEST_F(FilesTest, AFailedWriteLeavesTheOldFileIntact) {
    const fs::path target = folder() / "messages.plist";
    ASSERT_TRUE(Files::writeAtomically(target, "old contents"));
    {
        // 64 bytes is far below the 4096 to be written, so the write into the temporary file fails
        // partway.
        FileSizeLimit limit(64);
        EXPECT_FALSE(Files::writeAtomically(target, std::string(4096, 'x')));
    }
    EXPECT_EQ(Files::read(target), "old contents");
    // Not even a partly written temporary file is left beside the target.
    EXPECT_EQ(names(), std::vector<std::string>{"messages.plist"});
}

TEST_F(FilesTest, AWriteThatCannotBeRenamedLeavesNothingBehind) {
    const fs::path target = folder() / "taken";
    // The target is a folder with something in it, so renaming a file onto it fails.
    ASSERT_TRUE(Files::createDirectory(target / "inside"));
    EXPECT_FALSE(Files::writeAtomically(target, "data"));
    EXPECT_TRUE(Files::isDirectory(target));
    EXPECT_EQ(names(), std::vector<std::string>{"taken"});
    // A missing parent folder makes the write fail.
    EXPECT_FALSE(Files::writeAtomically(folder() / "missing-folder" / "file", "data"));
}

TEST_F(FilesTest, ManagesFilesAndFolders) {
    const fs::path a = folder() / "b" / "a.txt";
    EXPECT_TRUE(Files::createDirectory(folder() / "b"));
    EXPECT_TRUE(Files::createDirectory(folder() / "b"));  // already there
    EXPECT_FALSE(Files::exists(a));
    // A missing file has size 0. Only read tells it apart from an empty file, by returning
    // nullopt.
    EXPECT_EQ(Files::size(a), 0u);
    EXPECT_EQ(Files::read(a), std::nullopt);
    ASSERT_TRUE(Files::writeAtomically(a, "abc"));
    EXPECT_TRUE(Files::move(a, folder() / "c.txt"));
    EXPECT_FALSE(Files::exists(a));
    ASSERT_TRUE(Files::writeAtomically(folder() / "a.txt", ""));
    EXPECT_EQ(names(), (std::vector<std::string>{"a.txt", "b", "c.txt"}));
    EXPECT_FALSE(Files::remove(folder()));  // not empty: never removed recursively
    EXPECT_TRUE(Files::remove(folder() / "c.txt"));
    EXPECT_TRUE(Files::remove(folder() / "c.txt"));  // already gone
    EXPECT_FALSE(Files::move(folder() / "nothing", folder() / "x"));
    EXPECT_EQ(Files::contentsOfDirectory(folder() / "nothing"), std::nullopt);
}

// A leftover is a regular file named with a dot, a non-empty target name, ".tmp-" and exactly 16
// lower-case hex digits. Each kept row breaks one of these parts. Subfolders such as
// Documents/DownLoad are searched too.
TEST_F(FilesTest, LeftoversOfInterruptedWritesAreRemovedAndNothingElse) {
    const fs::path sub = folder() / "Documents" / "DownLoad";
    ASSERT_TRUE(Files::createDirectory(sub));
    struct Case {
        fs::path path;
        bool removed;
    };
    const std::vector<Case> cases = {
        {folder() / ".NOTIFICATION_MSG_PLIST.plist.tmp-0123456789abcdef", true},
        {sub / ".finishPlist.plist.tmp-fedcba9876543210", true},
        {folder() / "NOTIFICATION_MSG_PLIST.plist", false},
        {folder() / ".NOTIFICATION_MSG_PLIST.plist.tmp-0123", false},              // too few digits
        {folder() / ".NOTIFICATION_MSG_PLIST.plist.tmp-0123456789ABCDEF", false},  // not ours: upper case
        {folder() / ".NOTIFICATION_MSG_PLIST.plist.tmp-0123456789abcdeg", false},  // not hex
        {folder() / "a.plist.tmp-0123456789abcdef", false},                        // no leading dot
        {folder() / "..tmp-0123456789abcdef", false},                              // no target name
        {sub / "package.ipa", false},
    };
    for (const Case& test : cases) {
        // writeAtomically creates each of these, so a name in leftover form is a valid target in
        // its own right.
        ASSERT_TRUE(Files::writeAtomically(test.path, "x"));
    }
    // A folder that looks like a leftover, and a link to a file outside, are left alone.
    ASSERT_TRUE(Files::createDirectory(folder() / ".folder.tmp-0123456789abcdef"));
    const fs::path outside = environment_.home() / ".outside.tmp-0123456789abcdef";
    ASSERT_TRUE(Files::writeAtomically(outside, "x"));
    fs::create_symlink(outside, folder() / ".link.tmp-0123456789abcdef");

    // Only the two real leftovers count. The folder and the link bearing leftover names stay, and
    // so does the file outside that the link points at.
    EXPECT_EQ(Files::removeTemporaryLeftovers(folder()), 2u);
    for (const Case& test : cases) {
        EXPECT_EQ(Files::exists(test.path), !test.removed) << test.path;
    }
    EXPECT_TRUE(Files::isDirectory(folder() / ".folder.tmp-0123456789abcdef"));
    EXPECT_TRUE(Files::exists(outside));
    EXPECT_TRUE(fs::is_symlink(folder() / ".link.tmp-0123456789abcdef"));
    // A missing folder is no error: nothing is removed.
    EXPECT_EQ(Files::removeTemporaryLeftovers(folder() / "missing"), 0u);
}

// A plain name is one path component of 1 to 255 bytes, non-ASCII and extra dots allowed. "." and
// "..", slashes, backslashes and NUL bytes are refused. join gives a path for exactly those names,
// directly inside the folder.
TEST(FileNames, OnlyPlainNamesJoinTheirFolder) {
    struct Case {
        std::string name;
        bool plain;
    };
    const Case cases[] = {
        {"app.ipa", true},
        {"微信 6.0.ipa", true},
        {".hidden", true},
        {"...", true},
        {std::string(255, 'a'), true},
        {std::string(256, 'a'), false},
        {"", false},
        {".", false},
        {"..", false},
        {"../app.ipa", false},
        {"a/b", false},
        {"/etc/passwd", false},
        {"a\\b", false},
        {std::string("a\0b", 3), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Files::isPlainFileName(c.name), c.plain) << c.name;
        auto joined = Files::join("/data/files", c.name);
        EXPECT_EQ(joined.has_value(), c.plain) << c.name;
        if (joined) {
            EXPECT_EQ(joined->parent_path(), fs::path("/data/files"));
        }
    }
}

// Every stored file of the app (messages, read lists, user defaults, the downloads' lists, info
// files and manifests) is saved through the atomic write; a failure between its steps, as a kill
// or a full disk there, leaves the old file whole and nothing else.
TEST_F(FilesTest, AWriteThatFailsBetweenItsStepsLeavesTheOldFileWhole) {
    using Step = Files::WriteStep;
    const fs::path target = folder() / "stored.plist";
    const platform::Value old = platform::Value::dictionary({{"kept", platform::Value("old")}});
    const platform::Value fresh = platform::Value::dictionary({{"kept", platform::Value("new")}});
    struct Save {
        const char* name;
        std::function<bool()> save;
    };
    const std::vector<Save> saves = {
        {"a file", [&] { return Files::writeAtomically(target, "new"); }},
        {"a property list", [&] { return platform::PropertyList::writeFile(target, fresh); }},
        {"user defaults",
         [&] {
             platform::UserDefaults defaults(target);
             defaults.setObject("kept", platform::Value("new"));
             return defaults.synchronize();
         }},
    };
    ASSERT_TRUE(platform::PropertyList::writeFile(target, old));
    const std::optional<std::string> oldBytes = Files::read(target);
    for (const Save& save : saves) {
        // Each kind of save starts again from the old property list, since the previous kind's
        // last save replaced it.
        ASSERT_TRUE(platform::PropertyList::writeFile(target, old));
        for (const Step failing : {Step::TemporaryCreated, Step::TemporaryWritten}) {
            SCOPED_TRACE(std::string(save.name) +
                         (failing == Step::TemporaryCreated ? ", created" : ", written"));
            std::vector<Step> seen;
            // Fails only for the target and only at the chosen step, while recording every step it
            // is called at.
            Files::setWriteFaultForTesting([&](Step step, const fs::path& path) {
                seen.push_back(step);
                return path == target && step == failing;
            });
            EXPECT_FALSE(save.save());
            // Cleared before the checks, so no later write calls a lambda whose captured seen and
            // failing are about to go out of scope.
            Files::setWriteFaultForTesting(nullptr);
            // The failing step is the last one reported, so the write went no further after the
            // fault.
            EXPECT_EQ(seen.back(), failing);
            // The old bytes themselves must remain, with no temporary file beside them.
            EXPECT_EQ(Files::read(target), oldBytes);
            EXPECT_EQ(names(), std::vector<std::string>{"stored.plist"});
        }
        // Without the fault, the same save goes through both steps and replaces the file.
        std::vector<Step> seen;
        Files::setWriteFaultForTesting([&](Step step, const fs::path&) {
            seen.push_back(step);
            return false;
        });
        EXPECT_TRUE(save.save());
        Files::setWriteFaultForTesting(nullptr);
        // A successful save reports the two steps once each, in this order.
        EXPECT_EQ(seen, (std::vector<Step>{Step::TemporaryCreated, Step::TemporaryWritten}));
        EXPECT_NE(Files::read(target), oldBytes);
    }
}
