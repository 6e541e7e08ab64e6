#include "platform/foundation/FolderLock.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "tests/support/TestEnvironment.h"

using platform::FolderLock;
namespace fs = std::filesystem;

namespace {

// A second lock on a held folder is refused, in this process as in another; once the holder lets
// go, the next one takes it, the lock file left behind standing in nobody's way.
TEST(FolderLock, OneHolderAtATime) {
    const fs::path root = testsupport::makeTemporaryFolder();
    const fs::path folder = root / "not" / "made" / "yet";
    {
        auto first = std::make_unique<FolderLock>(folder);
        ASSERT_EQ(first->state(), FolderLock::State::Held) << first->failure();
        EXPECT_TRUE(fs::is_directory(folder));
        EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
        EXPECT_EQ(fs::status(folder / ".lock").permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write);

        const FolderLock second(folder);
        EXPECT_EQ(second.state(), FolderLock::State::InUse);
        // Through another name of the same folder too.
        fs::create_directory_symlink(folder, root / "link");
        EXPECT_EQ(FolderLock(root / "link").state(), FolderLock::State::InUse);

        first.reset();
        EXPECT_TRUE(fs::exists(folder / ".lock"));
        EXPECT_EQ(FolderLock(folder).state(), FolderLock::State::Held);
    }
    fs::remove_all(root);
}

TEST(FolderLock, AFolderThatCannotHoldALockFileFails) {
    const fs::path root = testsupport::makeTemporaryFolder();
    struct Case {
        const char* what;
        fs::path folder;
    };
    std::ofstream(root / "a file") << "not a folder";
    fs::create_directories(root / "link");
    fs::create_symlink(root / "elsewhere", root / "link" / ".lock");
    const Case cases[] = {
        {"a file in the folder's place", root / "a file"},
        {"a folder inside a file", root / "a file" / "home"},
        {"a link in the lock file's place", root / "link"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const FolderLock lock(c.folder);
        EXPECT_EQ(lock.state(), FolderLock::State::Failed);
        EXPECT_FALSE(lock.failure().empty());
    }
    EXPECT_FALSE(fs::exists(root / "elsewhere"));
    fs::remove_all(root);
}

}  // namespace
