/*
 * Checks the state ManagerGlobeUntil keeps across simulated app runs. The notification message
 * list is stored as an XML property list under Documents. The read, like and dislike id lists live
 * in user defaults. The file also covers the logout rule and the base URLs read from
 * URL_Config.plist. Each TestEnvironment stands for one run, and HomeFolder keeps one home across
 * several so that a later run loads what an earlier one saved. Damaged or odd stored data must
 * load as an empty or cleaned store and must never block later saves.
 */
#include "src/Core/State/ManagerGlobeUntil.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/foundation/AppEnvironment.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/UserDefaults.h"
#include "src/Protocol/ProtocolConstants.h"
#include "tests/support/FileModes.h"
#include "tests/support/StrictXml.h"
#include "tests/support/TestEnvironment.h"

using marlevo::ManagerGlobeUntil;
using platform::PropertyList;
using platform::Value;
using testsupport::TestEnvironment;
namespace fs = std::filesystem;
namespace protocol = marlevo::protocol;

namespace {

// A home folder that outlives several environments, as the app's home outlives its runs.
class HomeFolder {
public:
    // Creates a fresh temporary folder. The destructor removes it through an error_code overload,
    // so a failed delete cannot throw during cleanup.
    HomeFolder() : path_(testsupport::makeTemporaryFolder()) {}
    ~HomeFolder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// Builds a message in the stored shape: alert text under aps, the id under xg.bid, and the read
// mark under kMsgIsReadKey. Two messages with the same bid and mark compare equal, which the
// round-trip checks rely on.
ManagerGlobeUntil::Message message(const std::string& bid, const char* read) {
    return std::make_shared<Value>(Value::dictionary({
        {"aps", Value::dictionary({{"alert", "text " + bid}})},
        {"xg", Value::dictionary({{"bid", bid}})},
        {protocol::kMsgIsReadKey, read},
    }));
}

// Reads the stored file directly, without going through the manager.
std::optional<Value> storedFile() {
    return PropertyList::readFile(ManagerGlobeUntil::notificationListFile());
}

// Writes URL_Config.plist into the folder and points the app's resources there, so the manager
// reads this config when it loads.
void writeConfig(const fs::path& folder, const Value& contents) {
    fs::create_directories(folder);
    ASSERT_TRUE(PropertyList::writeFile(folder / "URL_Config.plist", contents));
    platform::AppEnvironment::current().setResources(folder);
}

TEST(ManagerGlobeUntilTest, AFirstRunStartsEmptyAndWritesAnEmptyMessageStore) {
    TestEnvironment environment;
    ManagerGlobeUntil& state = ManagerGlobeUntil::sharedManager();
    // Repeated calls within one environment return the same object.
    EXPECT_EQ(&state, &ManagerGlobeUntil::sharedManager());
    EXPECT_EQ(state.signature(), std::nullopt);
    EXPECT_EQ(state.token(), std::nullopt);
    EXPECT_EQ(state.phoneNumber(), std::nullopt);
    EXPECT_EQ(state.currentShowMsgDic(), nullptr);
    EXPECT_FALSE(state.appIsWake());
    EXPECT_TRUE(state.newsCategory().empty());
    EXPECT_TRUE(state.newsHomeListArr().empty());
    EXPECT_TRUE(state.newsListArrOne().empty());
    EXPECT_TRUE(state.newsListArrTow().empty());
    EXPECT_TRUE(state.newsListArrThree().empty());
    EXPECT_TRUE(state.newsReadList().empty());
    EXPECT_TRUE(state.newsZanList().empty());
    EXPECT_TRUE(state.newsCaiList().empty());
    EXPECT_TRUE(state.notifactionMsgListArr().empty());

    EXPECT_EQ(ManagerGlobeUntil::notificationListFile(),
              environment.home() / "Documents" / "NOTIFICATION_MSG_PLIST.plist");
    // A first run with no store writes a dictionary whose kMsgAllKey holds an empty array.
    EXPECT_EQ(storedFile(), Value::dictionary({{protocol::kMsgAllKey, Value::array()}}));
    // The file is an XML property list.
    std::ifstream in(ManagerGlobeUntil::notificationListFile());
    // Only the first five bytes are read, enough to see the XML declaration.
    std::string head(5, '\0');
    in.read(head.data(), 5);
    EXPECT_EQ(head, "<?xml");
}

TEST(ManagerGlobeUntilTest, StoredMessagesSurviveARestartInTheirOrderAndMarks) {
    HomeFolder home;
    {
        TestEnvironment environment(home.path());
        ManagerGlobeUntil& state = ManagerGlobeUntil::sharedManager();
        state.notifactionMsgListArr().push_back(message("1", "Y"));
        state.notifactionMsgListArr().push_back(message("2", "N"));
        ASSERT_TRUE(state.updataNotificationListData());
        // A mark made in memory reaches the file with the next save.
        state.notifactionMsgListArr()[1]->set(protocol::kMsgIsReadKey, "Y");
        ASSERT_TRUE(state.updataNotificationListData());
    }
    // A new environment on the same home acts as a restart, so the manager must reload the list
    // from the file.
    TestEnvironment environment(home.path());
    auto& messages = ManagerGlobeUntil::sharedManager().notifactionMsgListArr();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(*messages[0], *message("1", "Y"));
    EXPECT_EQ(*messages[1], *message("2", "Y"));
}

TEST(ManagerGlobeUntilTest, AValueTheFileCannotHoldIsCleanedOnceAndNeverBlocksLaterSaves) {
    using namespace std::string_literals;
    HomeFolder home;
    {
        TestEnvironment environment(home.path());
        ManagerGlobeUntil& state = ManagerGlobeUntil::sharedManager();
        state.notifactionMsgListArr().push_back(message("1", "Y"));
        ASSERT_TRUE(state.updataNotificationListData());

        // The console's push {"aps":{"alert":"a\u0000b"}}, a null and nesting past 512 levels.
        Value tooDeep = Value::array();
        // Nests 600 levels deep, which is past the 512 levels named above.
        for (int depth = 0; depth < 600; ++depth) {
            tooDeep = Value::array({tooDeep});
        }
        auto odd = std::make_shared<Value>(Value::dictionary({
            {"aps", Value::dictionary({{"alert", "a\0b"s}})},
            {"xg", Value::dictionary({{"bid", "2"}})},
            {"custom", Value::dictionary({{"link", nullptr}, {"kept", "yes"}, {"deep", tooDeep}})},
            {protocol::kMsgIsReadKey, "N"},
        }));
        state.notifactionMsgListArr().push_back(odd);
        // The log is captured only after the first, ordinary save, so only the lines written by
        // the cleaning save are counted.
        platform::LogCapture log;
        ASSERT_TRUE(state.updataNotificationListData());
        // The whole cleaning produces exactly one log line, and that line names the file.
        EXPECT_EQ(log.lines().size(), 1u);
        EXPECT_TRUE(log.contains("NOTIFICATION_MSG_PLIST.plist"));
        // Cleaned where it is kept: later saves have nothing more to say.
        EXPECT_EQ((*odd)["aps"]["alert"], Value("ab"));
        state.notifactionMsgListArr().push_back(message("3", "N"));
        log.clear();
        // Once cleaned, the odd entry saves alongside a new one without any further log lines.
        ASSERT_TRUE(state.updataNotificationListData());
        EXPECT_TRUE(log.lines().empty());
    }
    TestEnvironment environment(home.path());
    auto& messages = ManagerGlobeUntil::sharedManager().notifactionMsgListArr();
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(*messages[0], *message("1", "Y"));
    EXPECT_EQ((*messages[1])["aps"]["alert"], Value("ab"));
    EXPECT_EQ((*messages[1])["custom"]["kept"], Value("yes"));
    // The null link is dropped while its sibling "kept" survives. What happens to "deep" is not
    // checked.
    EXPECT_EQ((*messages[1])["custom"].find("link"), nullptr);
    EXPECT_EQ(*messages[2], *message("3", "N"));
}

TEST(ManagerGlobeUntilTest, APushHoldingCharactersXmlCannotHoldLeavesAFileAnyXmlReaderReads) {
    using namespace std::string_literals;
    HomeFolder home;
    {
        TestEnvironment environment(home.path());
        ManagerGlobeUntil& state = ManagerGlobeUntil::sharedManager();
        // The console's push {"aps":{"alert":"\u0007 bell \u001b[2J \uffff"},"xg":{"bid":"b\u0001"}}.
        state.notifactionMsgListArr().push_back(std::make_shared<Value>(Value::dictionary({
            {"aps", Value::dictionary({{"alert", "\x07 bell \x1B[2J \xEF\xBF\xBF"s}})},
            {"xg", Value::dictionary({{"bid", "b\x01"s}})},
            {"MSG_ISREAD_KEY", "N"},
        })));
        state.notifactionMsgListArr().push_back(message("2", "Y"));
        platform::LogCapture log;
        ASSERT_TRUE(state.updataNotificationListData());
        // One log line is written, and it must not echo the message's text.
        EXPECT_EQ(log.lines().size(), 1u);
        EXPECT_FALSE(log.contains("bell"));
    }
    // The raw bytes are read in binary mode, so the strict XML check sees exactly what was
    // written.
    std::ifstream in(home.path() / "Documents" / "NOTIFICATION_MSG_PLIST.plist", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const testsupport::StrictXml xml = testsupport::readStrictXml(bytes);
    EXPECT_TRUE(xml.wellFormed) << xml.error << "\n" << bytes;

    TestEnvironment environment(home.path());
    auto& messages = ManagerGlobeUntil::sharedManager().notifactionMsgListArr();
    ASSERT_EQ(messages.size(), 2u);
    // Each character XML cannot hold comes back as the same three-byte replacement sequence. The
    // surrounding text, such as "[2J", survives unchanged.
    EXPECT_EQ((*messages[0])["aps"]["alert"], Value("\xEF\xBF\xBD bell \xEF\xBF\xBD[2J \xEF\xBF\xBD"))
        << messages[0]->description();
    EXPECT_EQ((*messages[0])["xg"]["bid"], Value("b\xEF\xBF\xBD")) << messages[0]->description();
    EXPECT_EQ((*messages[0])["MSG_ISREAD_KEY"], Value("N"));
    EXPECT_EQ(*messages[1], *message("2", "Y"));
}

TEST(ManagerGlobeUntilTest, TheMessagesAndTheReadListsAreTheUsersAlone) {
    // Under umask 022, which lets group and others read new files, both files must still come out
    // readable and writable by the owner only.
    testsupport::ScopedUmask mask(022);
    TestEnvironment environment;
    ManagerGlobeUntil& state = ManagerGlobeUntil::sharedManager();
    state.notifactionMsgListArr().push_back(message("1", "N"));
    ASSERT_TRUE(state.updataNotificationListData());
    state.newsReadList().push_back("1001");
    state.updataNewReadListData();
    // Flushes the defaults to the file whose permissions are checked below.
    ASSERT_TRUE(platform::UserDefaults::standard().synchronize());
    EXPECT_EQ(testsupport::permissionsText(environment.home() / "Documents" / "NOTIFICATION_MSG_PLIST.plist"),
              "0600");
    EXPECT_EQ(testsupport::permissionsText(platform::UserDefaults::standard().file()), "0600");
}

TEST(ManagerGlobeUntilTest, ADamagedMessageFileIsReplacedByAnEmptyStore) {
    struct Case {
        const char* name;
        std::string contents;
    };
    const std::vector<Case> cases = {
        {"not a property list", "garbage \x01\x02"},
        {"an array at the top", "<?xml version=\"1.0\"?><plist version=\"1.0\"><array/></plist>"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        HomeFolder home;
        fs::create_directories(home.path() / "Documents");
        // The damaged contents are written before the environment starts, so the manager's load
        // sees them.
        std::ofstream(home.path() / "Documents" / protocol::kNotificationMsgFile) << test.contents;
        TestEnvironment environment(home.path());
        EXPECT_TRUE(ManagerGlobeUntil::sharedManager().notifactionMsgListArr().empty());
        // The load replaces the damaged file with an empty store.
        EXPECT_EQ(storedFile(), Value::dictionary({{protocol::kMsgAllKey, Value::array()}}));
    }
}

TEST(ManagerGlobeUntilTest, EntriesOfTheWrongKindAreSkippedAndOtherRootKeysKept) {
    HomeFolder home;
    {
        TestEnvironment environment(home.path());
        fs::create_directories(environment.home() / "Documents");
        ASSERT_TRUE(PropertyList::writeFile(
            ManagerGlobeUntil::notificationListFile(),
            Value::dictionary(
                {{protocol::kMsgAllKey, Value::array({"text", *message("1", "Y"), 5})}, {"other", "kept"}})));
    }
    TestEnvironment environment(home.path());
    ManagerGlobeUntil& state = ManagerGlobeUntil::sharedManager();
    ASSERT_EQ(state.notifactionMsgListArr().size(), 1u);
    EXPECT_EQ(*state.notifactionMsgListArr()[0], *message("1", "Y"));
    ASSERT_TRUE(state.updataNotificationListData());
    EXPECT_EQ((*storedFile())["other"], Value("kept"));
}

TEST(ManagerGlobeUntilTest, IdListsSurviveARestart) {
    HomeFolder home;
    // The same app in every run: its defaults are named after its bundle identifier.
    const auto relaunch = [&](TestEnvironment& environment) {
        // Giving every run the same bundle identifier makes each run use the same defaults file.
        environment.env().bundle().identifier = "com.marlevo.test.relaunch";
    };
    {
        TestEnvironment environment(home.path());
        relaunch(environment);
        ManagerGlobeUntil& state = ManagerGlobeUntil::sharedManager();
        state.newsReadList().push_back("11");
        state.newsZanList().push_back("21");
        state.newsCaiList().push_back("31");
        // Each list is saved through its own call.
        state.updataNewReadListData();
        state.updataNewZanListData();
        state.updataNewCaiListData();
    }
    {
        TestEnvironment environment(home.path());
        relaunch(environment);
        ManagerGlobeUntil& state = ManagerGlobeUntil::sharedManager();
        EXPECT_EQ(state.newsReadList(), std::vector<std::string>{"11"});
        EXPECT_EQ(state.newsCaiList(), std::vector<std::string>{"31"});
        // Liking another after a restart keeps both.
        state.newsZanList().push_back("22");
        state.updataNewZanListData();
    }
    TestEnvironment environment(home.path());
    relaunch(environment);
    EXPECT_EQ(ManagerGlobeUntil::sharedManager().newsZanList(), (std::vector<std::string>{"21", "22"}));
    EXPECT_EQ(platform::UserDefaults::standard().stringArrayForKey(protocol::kNewsZanListKey),
              (std::vector<std::string>{"21", "22"}));
}

TEST(ManagerGlobeUntilTest, LoggingOutForgetsTokenAndPhoneOnly) {
    TestEnvironment environment;
    ManagerGlobeUntil& state = ManagerGlobeUntil::sharedManager();
    state.setSignature("sig");
    state.setToken("token");
    state.setPhoneNumber("13800000000");
    // Logging out clears the token and phone number but keeps the signature.
    state.userLoginOut();
    EXPECT_EQ(state.token(), std::nullopt);
    EXPECT_EQ(state.phoneNumber(), std::nullopt);
    EXPECT_EQ(state.signature(), std::optional<std::string>("sig"));
}

TEST(ManagerGlobeUntilTest, TheArticleAddressStandsOnTheNormalisedBaseUrl) {
    struct Case {
        const char* base;
        std::optional<std::string> expected;
    };
    // A base URL without a trailing slash gets one added. The article address is the normalised
    // base followed by "article_view?id=".
    const std::vector<Case> cases = {
        {"http://127.0.0.1:8080/app/", "http://127.0.0.1:8080/app/"},
        {"http://127.0.0.1:8080/app", "http://127.0.0.1:8080/app/"},
        {"http://127.0.0.1:8080", "http://127.0.0.1:8080/"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.base);
        TestEnvironment environment;
        writeConfig(environment.home() / "resources",
                    Value::dictionary({{protocol::kConfigBaseUrl, test.base}}));
        ManagerGlobeUntil& state = ManagerGlobeUntil::sharedManager();
        EXPECT_EQ(state.baseUrl(), test.expected);
        EXPECT_EQ(state.detailBaseUrl(), *test.expected + "article_view?id=");
    }
}

TEST(ManagerGlobeUntilTest, AMissingBaseUrlLeavesItAndTheArticleAddressUnsetAndSaysSo) {
    TestEnvironment environment;
    writeConfig(environment.home() / "resources", Value::dictionary({{protocol::kConfigAdapter, "svc"}}));
    // The log is captured before the manager is first fetched in this environment, so the message
    // written while the config loads is caught.
    platform::LogCapture log;
    ManagerGlobeUntil& state = ManagerGlobeUntil::sharedManager();
    EXPECT_EQ(state.baseUrl(), std::nullopt);
    EXPECT_EQ(state.detailBaseUrl(), std::nullopt);
    EXPECT_TRUE(log.contains("URL_Config.plist has no BASEURL"));
}

}  // namespace
