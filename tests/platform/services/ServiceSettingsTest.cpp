/*
 * Checks how service settings are read from a property list. The shipped file's values must have
 * the length and alphabet each service expects. A missing, damaged or non-dictionary file leaves
 * every field empty and logs one line. Values of the wrong kind stay empty and only their keys are
 * logged, while the push access id and the manifest base URL are normalised. writeFile wraps a
 * body in a plist header under the test home, and read parses one given file.
 */
#include "platform/services/ServiceSettings.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/foundation/Files.h"
#include "platform/foundation/Log.h"
#include "tests/support/TestEnvironment.h"

using namespace platform;

namespace {

class ServiceSettingsTest : public testsupport::EnvironmentTest {
protected:
    std::filesystem::path writeFile(const std::string& body) {
        // Every call writes to the same path, so each read sees only the latest body.
        auto path = environment_.home() / "Services.plist";
        Files::writeAtomically(path, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n" +
                                         body + "\n</plist>\n");
        return path;
    }
};

// The property list reader adds a line of its own about a damaged file.
int linesAbout(const LogCapture& log, const std::string& text) {
    // Counting only lines that contain the text lets a check for exactly one pass even when the
    // reader has logged more.
    int count = 0;
    for (const auto& line : log.lines()) {
        count += line.find(text) != std::string::npos ? 1 : 0;
    }
    return count;
}

constexpr std::string_view kUpperOrDigit = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr std::string_view kLowerHex = "0123456789abcdef";
constexpr std::string_view kDigits = "0123456789";

// Exactly `length` characters, all from the alphabet, after the prefix.
bool hasForm(const std::string& text, std::size_t length, std::string_view alphabet,
             std::string_view prefix = {}) {
    // The prefix must match first, and the default empty prefix always does.
    if (!text.starts_with(prefix)) {
        return false;
    }
    const std::string_view rest = std::string_view(text).substr(prefix.size());
    // For example, with prefix "wx" and length 16, an 18-character id made of "wx" and 16
    // lowercase hex digits passes, while one upper-case letter or a seventeenth digit fails.
    return rest.size() == length && rest.find_first_not_of(alphabet) == std::string_view::npos;
}

}  // namespace

TEST_F(ServiceSettingsTest, ShippedSettingsHaveTheFormsTheServicesExpect) {
    LogCapture log;
    const ServiceSettings& settings = ServiceSettings::shared();
    EXPECT_TRUE(hasForm(settings.analyticsAppKey, 12, kUpperOrDigit));
    // The id is checked by size alone, since ten digits means at least one billion.
    EXPECT_GE(settings.pushAccessId, 1'000'000'000u);  // ten digits
    EXPECT_TRUE(hasForm(settings.pushAppKey, 12, kUpperOrDigit));
    EXPECT_TRUE(hasForm(settings.shareAppKey, 12, kLowerHex));
    EXPECT_TRUE(hasForm(settings.sinaWeiboAppKey, 10, kDigits));
    EXPECT_TRUE(hasForm(settings.sinaWeiboAppSecret, 32, kLowerHex));
    EXPECT_TRUE(settings.sinaWeiboRedirectUrl.starts_with("https://"));
    EXPECT_TRUE(hasForm(settings.weChatAppId, 16, kLowerHex, "wx"));
    EXPECT_TRUE(hasForm(settings.weChatAppSecret, 32, kLowerHex));
    EXPECT_TRUE(hasForm(settings.qqAppKey, 10, kDigits));
    EXPECT_FALSE(settings.weChatMomentsFollow);
    EXPECT_FALSE(settings.weChatMomentsFollowAccount.empty());
    EXPECT_TRUE(settings.manifestServerBaseUrl.starts_with("https://"));
    EXPECT_TRUE(settings.manifestServerBaseUrl.ends_with("/"));
    // Reading the shipped file must log nothing at all.
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(&ServiceSettings::shared(), &settings);  // read once
}

TEST_F(ServiceSettingsTest, MissingOrUnreadableFileLeavesEverythingEmptyWithOneLine) {
    const std::string damaged = writeFile("<dict><key>ShareAppKey</key>").string();
    // Three sources: an empty path, a path with no file behind it, and a plist cut off inside its
    // dict.
    for (const std::filesystem::path& file :
         {std::filesystem::path(), environment_.home() / "absent.plist", std::filesystem::path(damaged)}) {
        LogCapture log;
        const ServiceSettings settings = ServiceSettings::read(file);
        EXPECT_TRUE(settings.analyticsAppKey.empty());
        EXPECT_EQ(settings.pushAccessId, 0u);
        EXPECT_TRUE(settings.shareAppKey.empty());
        EXPECT_TRUE(settings.manifestServerBaseUrl.empty());
        EXPECT_EQ(linesAbout(log, "Services.plist is missing or unreadable"), 1) << file;
    }
    // A root that is not a dictionary is no better.
    LogCapture log;
    // An array root parses as a plist but is not the dictionary the reader needs.
    const ServiceSettings settings = ServiceSettings::read(writeFile("<array><string>x</string></array>"));
    EXPECT_TRUE(settings.qqAppKey.empty());
    EXPECT_EQ(linesAbout(log, "Services.plist is missing or unreadable"), 1);
}

TEST_F(ServiceSettingsTest, ValuesOfTheWrongKindStayEmptyAndOnlyTheirKeysAreLogged) {
    LogCapture log;
    const ServiceSettings settings = ServiceSettings::read(writeFile(R"(<dict>
        <key>AnalyticsAppKey</key><integer>12</integer>
        <key>PushAccessId</key><integer>4294967296</integer>
        <key>PushAppKey</key><string>SECRETPUSHKEY</string>
        <key>SinaWeiboAppKey</key><string>1234567890</string>
        <key>SinaWeiboAppSecret</key><array><string>secret-in-an-array</string></array>
        <key>WeChatAppId</key><string>wx0123456789abcdef</string>
        <key>WeChatMomentsFollow</key><string>YES</string>
        <key>ManifestServerBaseURL</key><string>http://plain.example/</string>
    </dict>)"));
    EXPECT_TRUE(settings.analyticsAppKey.empty());
    EXPECT_EQ(settings.pushAccessId, 0u);
    // A string value is kept even when it lacks the shipped form, here thirteen characters.
    EXPECT_EQ(settings.pushAppKey, "SECRETPUSHKEY");
    EXPECT_EQ(settings.sinaWeiboAppKey, "1234567890");
    EXPECT_TRUE(settings.sinaWeiboAppSecret.empty());
    EXPECT_EQ(settings.weChatAppId, "wx0123456789abcdef");
    // The text YES is not a boolean, so the flag stays false and its key is logged.
    EXPECT_FALSE(settings.weChatMomentsFollow);
    // The http scheme is refused, so the base URL stays empty and its key is logged.
    EXPECT_TRUE(settings.manifestServerBaseUrl.empty());

    const auto lines = log.lines();
    // All problems share one line that names each bad key and quotes no value, not even the values
    // of keys that were read.
    ASSERT_EQ(lines.size(), 1u);
    for (const char* key : {"AnalyticsAppKey", "PushAccessId", "SinaWeiboAppSecret", "WeChatMomentsFollow",
                            "ManifestServerBaseURL"}) {
        EXPECT_NE(lines[0].find(key), std::string::npos) << key;
    }
    for (const char* value : {"SECRETPUSHKEY", "secret-in-an-array", "1234567890", "plain.example"}) {
        EXPECT_EQ(lines[0].find(value), std::string::npos) << value;
    }
}

TEST_F(ServiceSettingsTest, AccessIdMayBeDecimalTextAndTheManifestBaseGetsItsSlash) {
    const ServiceSettings settings = ServiceSettings::read(writeFile(R"(<dict>
        <key>PushAccessId</key><string>4294967295</string>
        <key>ManifestServerBaseURL</key><string>https://127.0.0.1:8443</string>
    </dict>)"));
    // Decimal text is accepted up to 4294967295, the largest unsigned 32-bit value.
    EXPECT_EQ(settings.pushAccessId, 4294967295u);
    // A base without a trailing slash gets one appended.
    EXPECT_EQ(settings.manifestServerBaseUrl, "https://127.0.0.1:8443/");

    // One past the 32-bit maximum, a sign, trailing letters and empty text each leave the id at
    // zero.
    for (const char* bad : {"4294967296", "-1", "12ab", ""}) {
        const ServiceSettings other = ServiceSettings::read(
            writeFile(std::string("<dict><key>PushAccessId</key><string>") + bad + "</string></dict>"));
        EXPECT_EQ(other.pushAccessId, 0u) << bad;
    }
}
