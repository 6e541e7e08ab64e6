// The app home holds one user's messages, read lists and downloads: whatever the app makes in it
// is that user's alone.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/foundation/AppEnvironment.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/support/FileModes.h"
#include "tests/support/TestEnvironment.h"

using platform::Files;
using platform::Value;
using testsupport::permissionsText;
using testsupport::ScopedUmask;
namespace fs = std::filesystem;

namespace {

// Owns a new temporary folder and removes it with all its content when destroyed. The error_code
// overload keeps a failed removal from throwing out of the destructor.
class RemovedFolder {
public:
    RemovedFolder() : path_(testsupport::makeTemporaryFolder()) {}
    ~RemovedFolder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// A path, the octal mode text that permissionsText is expected to give for it, and a label for
// failure messages.
struct Expected {
    const char* what;
    fs::path path;
    const char* mode;
};

}  // namespace

TEST(PrivateFiles, TheHomeItsFoldersAndItsFilesAreMadeForTheUserAlone) {
    // With umask 022, new folders would default to 0755 and files to 0644. The 0700 and 0600
    // checked below must therefore be set by the code itself.
    ScopedUmask mask(022);
    RemovedFolder parent;
    // A home that does not exist yet, two levels below an existing folder.
    const fs::path home = parent.path() / "data" / "marlevo";
    std::string defaultsName;
    {
        // The test expects the environment to create the missing home, the folders that lead to
        // it, and its Library folders.
        testsupport::TestEnvironment environment(home);
        platform::UserDefaults::standard().setBool("APP_ISAUTOLOGIN", true);
        ASSERT_TRUE(platform::UserDefaults::standard().synchronize());
        // The defaults file name comes from UserDefaults itself. The table below fixes only its
        // folder.
        defaultsName = platform::UserDefaults::standard().file().filename().string();
        ASSERT_TRUE(Files::writeAtomically(home / "Documents" / "notes.txt", "private"));
        ASSERT_TRUE(platform::PropertyList::writeFile(home / "Documents" / "list.plist",
                                                      Value::dictionary({{"MAS_ALL_KEY", Value::array()}})));
        // The parent DownLoad does not exist yet, so both folders are created here.
        ASSERT_TRUE(Files::createDirectory(home / "Documents" / "DownLoad" / "Temp"));
    }
    const std::vector<Expected> expected = {
        {"a folder made on the way to the home", parent.path() / "data", "0700"},
        {"the home", home, "0700"},
        {"Documents", home / "Documents", "0700"},
        {"Library", home / "Library", "0700"},
        {"Library/Preferences", home / "Library" / "Preferences", "0700"},
        {"the vendor identifier", home / "Library" / "vendor_identifier", "0600"},
        {"the user defaults", home / "Library" / "Preferences" / defaultsName, "0600"},
        {"an atomically written file", home / "Documents" / "notes.txt", "0600"},
        {"a property list", home / "Documents" / "list.plist", "0600"},
        {"a folder made with its parent", home / "Documents" / "DownLoad", "0700"},
        {"the folder inside it", home / "Documents" / "DownLoad" / "Temp", "0700"},
    };
    for (const Expected& entry : expected) {
        EXPECT_EQ(permissionsText(entry.path), entry.mode) << entry.what << ": " << entry.path;
    }
    // The folder that was there before is left as it was.
    EXPECT_EQ(permissionsText(parent.path()), "0700");
}

TEST(PrivateFiles, AHomeMadeOpenByAnEarlierVersionIsClosedAtStart) {
    ScopedUmask mask(022);
    RemovedFolder home;
    // Both folders are opened to 0755 by hand before the environment starts.
    ASSERT_EQ(::chmod(home.path().c_str(), 0755), 0);
    ASSERT_TRUE(Files::createDirectory(home.path() / "Documents"));
    ASSERT_EQ(::chmod((home.path() / "Documents").c_str(), 0755), 0);
    {
        testsupport::TestEnvironment environment(home.path());
        // The home is already narrowed to 0700 while the environment exists, and it stays so
        // afterwards.
        EXPECT_EQ(permissionsText(home.path()), "0700");
    }
    EXPECT_EQ(permissionsText(home.path()), "0700");
    // What is inside is out of reach through the home; it is left as it is.
    EXPECT_EQ(permissionsText(home.path() / "Documents"), "0755");
}

TEST(PrivateFiles, AHomeOfAnotherUserIsLeftAsItIs) {
    // Giving a folder to another user needs root, so the test is skipped otherwise.
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only root can give a folder to another user";
    }
    ScopedUmask mask(022);
    RemovedFolder parent;
    const fs::path home = parent.path() / "shared";
    ASSERT_TRUE(Files::createDirectory(home));
    ASSERT_EQ(::chmod(home.c_str(), 0755), 0);
    // "nobody" on Debian.
    ASSERT_EQ(::chown(home.c_str(), 65534, 65534), 0);
    { testsupport::TestEnvironment environment(home); }
    EXPECT_EQ(permissionsText(home), "0755");
}
