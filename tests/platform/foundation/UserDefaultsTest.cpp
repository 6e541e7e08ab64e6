/*
 * Tests a key-value store reached through its shared standard instance. Reads of absent keys give
 * empty results, and setters change only memory until synchronize() writes the file; a second
 * instance opened on that file sees what was written. Values the file cannot hold are changed
 * rather than refused: null entries are dropped and NUL bytes are taken out of strings and keys. A
 * damaged file reads as empty and is replaced on the next write. The last test sets values in a
 * child process without synchronize and checks that a new process still finds them.
 */
#include "platform/foundation/UserDefaults.h"

#include <gtest/gtest.h>

#include "platform/foundation/Files.h"
#include "platform/foundation/PropertyList.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TestEnvironment.h"

using platform::Files;
using platform::UserDefaults;
using platform::Value;

namespace {

// The parent passes its temporary home folder to the child test through this environment variable.
constexpr const char* kHomeVariable = "MARLEVO_TEST_DEFAULTS_HOME";

class UserDefaultsTest : public testsupport::EnvironmentTest {
protected:
    // Tests go through the shared standard instance, the one app code would use, rather than
    // building their own store.
    UserDefaults& defaults() { return UserDefaults::standard(); }
};

}  // namespace

TEST_F(UserDefaultsTest, AbsentKeysReadAsNothing) {
    EXPECT_FALSE(defaults().boolForKey("APP_ISAUTOLOGIN"));
    EXPECT_EQ(defaults().integerForKey("missing"), 0);
    EXPECT_EQ(defaults().stringForKey("missing"), "");
    EXPECT_TRUE(defaults().stringArrayForKey("NEWS_READ_LISTKEY").empty());
    EXPECT_TRUE(defaults().objectForKey("missing").isNull());
}

TEST_F(UserDefaultsTest, KeepsValuesAndWritesThemOnSynchronize) {
    defaults().setBool("APP_ISAUTOLOGIN", true);
    defaults().setStringArray("NEWS_READ_LISTKEY", {"12", "7", "资讯"});
    defaults().setObject("SEARCHHISTORY", Value::array({"物流", 3, Value::dictionary()}));
    EXPECT_TRUE(defaults().boolForKey("APP_ISAUTOLOGIN"));
    // A string-array read keeps only the string items: from ["物流", 3, {}] it returns just ["物流"].
    EXPECT_EQ(defaults().stringArrayForKey("SEARCHHISTORY"), std::vector<std::string>{"物流"});
    // Setting values alone writes nothing; the file appears only once synchronize succeeds.
    EXPECT_FALSE(Files::exists(defaults().file()));
    ASSERT_TRUE(defaults().synchronize());

    auto stored = platform::PropertyList::readFile(defaults().file());
    ASSERT_TRUE(stored);
    EXPECT_EQ((*stored)["APP_ISAUTOLOGIN"], Value(true));
    EXPECT_EQ((*stored)["NEWS_READ_LISTKEY"], Value::array({"12", "7", "资讯"}));

    defaults().setObject("APP_ISAUTOLOGIN", nullptr);             // a null removes the key
    defaults().setObject("list", Value::array({1, nullptr, 2}));  // nulls cannot be stored
    ASSERT_TRUE(defaults().synchronize());
    // A separate instance on the same file shows what reached the disk, not the standard
    // instance's memory.
    UserDefaults reread(defaults().file());
    EXPECT_TRUE(reread.objectForKey("APP_ISAUTOLOGIN").isNull());
    // The null item was dropped on storing, so [1, null, 2] comes back as [1, 2].
    EXPECT_EQ(reread.objectForKey("list"), Value::array({1, 2}));
}

TEST_F(UserDefaultsTest, AValueTheFileCannotHoldNeverBlocksLaterWrites) {
    using namespace std::string_literals;
    defaults().setBool("APP_ISAUTOLOGIN", true);
    defaults().setStringArray("NEWS_READ_LISTKEY", {"12", "a\0b"s});
    defaults().setObject("bad\0key"s, Value("v"));
    // synchronize still succeeds with NUL bytes in a value and in a key; the reread below shows
    // they were removed, not kept.
    ASSERT_TRUE(defaults().synchronize());
    defaults().setBool("APP_ISAUTOLOGIN", false);
    // A second write after the unstorable values must also reach the file; the reread finds false,
    // not the true of the first write.
    ASSERT_TRUE(defaults().synchronize());

    UserDefaults reread(defaults().file());
    EXPECT_FALSE(reread.boolForKey("APP_ISAUTOLOGIN"));
    EXPECT_TRUE(reread.objectForKey("APP_ISAUTOLOGIN").isBool());
    EXPECT_EQ(reread.stringArrayForKey("NEWS_READ_LISTKEY"), (std::vector<std::string>{"12", "ab"}));
    EXPECT_EQ(reread.stringForKey("badkey"), "v");
}

TEST_F(UserDefaultsTest, ADamagedFileReadsAsEmptyAndIsReplacedOnTheNextWrite) {
    const auto file = environment_.env().library() / "Preferences" / "damaged.plist";
    // A plist cut off in the middle cannot be parsed.
    ASSERT_TRUE(Files::writeAtomically(file, "<plist><dict><key>a</key>"));
    UserDefaults damaged(file);
    EXPECT_TRUE(damaged.objectForKey("a").isNull());
    damaged.setInteger("count", 3);
    ASSERT_TRUE(damaged.synchronize());
    // The synchronize above replaced the damaged content with a file a new instance can read.
    EXPECT_EQ(UserDefaults(file).integerForKey("count"), 3);
}

// Runs in a child process: stores values in the home the parent names, as an app run would.
TEST(UserDefaultsInChild, StoresValues) {
    SKIP_UNLESS_CHILD_PROCESS();
    // The home comes from the parent, so the child writes where the parent will look.
    testsupport::TestEnvironment environment(std::getenv(kHomeVariable));
    // The parent sets the same identifier, so both processes reach the same store.
    environment.env().bundle().identifier = "com.marlevo.client";
    UserDefaults::standard().setBool("APP_ISAUTOLOGIN", true);
    UserDefaults::standard().setStringArray("NEWS_ZAN_LISTKEY", {"42"});
    // No synchronize: the store is written when the app environment ends, as at exit.
}

TEST(UserDefaults, SurviveANewProcess) {
    const auto home = testsupport::makeTemporaryFolder();
    // An exit status of 0 means the child's test passed.
    ASSERT_EQ(testsupport::runTestInChild("UserDefaultsInChild.StoresValues",
                                          {{{kHomeVariable, home.string()}}, {}}),
              0);
    {
        // A new environment over the child's home, in this process, reads only what the child left
        // on disk.
        testsupport::TestEnvironment environment(home);
        environment.env().bundle().identifier = "com.marlevo.client";
        EXPECT_TRUE(UserDefaults::standard().boolForKey("APP_ISAUTOLOGIN"));
        EXPECT_EQ(UserDefaults::standard().stringArrayForKey("NEWS_ZAN_LISTKEY"),
                  std::vector<std::string>{"42"});
    }
    // The inner scope has already ended the environment before its folder is removed.
    std::filesystem::remove_all(home);
}
