/*
 * Tests the keychain-backed store through its static calls. getKeychainQuery builds the item
 * description, save archives a Value and writes it, show and lookup read it back, and deleteItem
 * removes it. The fixture deletes the three protocol keys after each test so items from one test
 * never reach the next. The tests check the query's class and accessibility, round trips and
 * replacement, raw non-archive data reading as Undecodable, locked reads reading as Unavailable,
 * and a failed archive that leaves both the stored item and the log free of its contents.
 */
#include "src/Core/State/SaveDataInKeychain.h"

#include <gtest/gtest.h>

#include "platform/foundation/Log.h"
#include "platform/security/Keychain.h"
#include "src/Protocol/ProtocolConstants.h"
#include "tests/support/TestEnvironment.h"

using marlevo::SaveDataInKeychain;
using platform::Keychain;
using platform::KeychainStatus;
using platform::Value;
namespace protocol = marlevo::protocol;

namespace {

using Lookup = SaveDataInKeychain::Lookup;

class SaveDataInKeychainTest : public testsupport::EnvironmentTest {
protected:
    // TearDown runs after every test, failed ones included. Each of the three keys is deleted
    // whether or not that test wrote it, so a later test never finds an item left from an earlier
    // one.
    void TearDown() override {
        for (const char* key :
             {protocol::kKeychainUuid, protocol::kKeychainSignature, protocol::kKeychainUsername}) {
            SaveDataInKeychain::deleteItem(key);
        }
    }
};

// Builds a username entry holding two account dictionaries, one with a non-ASCII password, so a
// round trip also shows that non-ASCII text survives archiving. Each call builds a fresh but equal
// Value, which lets tests compare against it freely.
Value savedAccounts() {
    return Value::dictionary({{protocol::kKeychainUsername,
                               Value::array({Value::dictionary({{protocol::kLoginAccount, "13800000000"},
                                                                {protocol::kLoginPassword, "pw-1"}}),
                                             Value::dictionary({{protocol::kLoginAccount, "13900000000"},
                                                                {protocol::kLoginPassword, "密码"}})})}});
}

TEST_F(SaveDataInKeychainTest, TheQueryNamesAGenericPasswordByItsKeyReadableAfterFirstUnlock) {
    // Both the service and the account equal the key passed in, so the key alone identifies the
    // item.
    const marlevo::KeychainQuery query = SaveDataInKeychain::getKeychainQuery("com.rw.app.uuid");
    EXPECT_EQ(query.itemClass, "generic-password");
    EXPECT_EQ(query.service, "com.rw.app.uuid");
    EXPECT_EQ(query.account, "com.rw.app.uuid");
    EXPECT_EQ(query.accessibility, "after-first-unlock");
}

TEST_F(SaveDataInKeychainTest, TheStoredItemIsOfTheClassAndAccessibilityTheQueryNames) {
    ASSERT_TRUE(
        SaveDataInKeychain::save("com.rw.app.uuid", Value::dictionary({{"com.rw.app.uuid", "id-1"}})));
    const marlevo::KeychainQuery query = SaveDataInKeychain::getKeychainQuery("com.rw.app.uuid");
    platform::Keychain& keychain = platform::Keychain::standard();
    // Reads the platform keychain directly, bypassing SaveDataInKeychain, to show that the item
    // was written with exactly the query's class and accessibility.
    EXPECT_EQ(keychain.find(query.itemClass, query.service, query.account, query.accessibility),
              platform::KeychainStatus::Success);
    // The same item under another class or accessibility is not there.
    EXPECT_EQ(keychain.find("internet-password", query.service, query.account, query.accessibility),
              platform::KeychainStatus::ItemNotFound);
    EXPECT_EQ(keychain.find(query.itemClass, query.service, query.account, "always"),
              platform::KeychainStatus::ItemNotFound);
}

TEST_F(SaveDataInKeychainTest, ObjectsComeBackAsTheyWereSavedAndASecondSaveReplacesTheFirst) {
    // Before any save, show gives nullopt and lookup reports NotFound; the tests below compare
    // these against the other failure kinds.
    EXPECT_EQ(SaveDataInKeychain::show(protocol::kKeychainUsername), std::nullopt);
    EXPECT_EQ(SaveDataInKeychain::lookup(protocol::kKeychainUsername).lookup, Lookup::NotFound);

    const Value first = Value::dictionary({{protocol::kKeychainSignature, "sig-1"}});
    ASSERT_TRUE(SaveDataInKeychain::save(protocol::kKeychainSignature, first));
    EXPECT_EQ(SaveDataInKeychain::show(protocol::kKeychainSignature), first);

    // A second key is saved between the two saves of the signature to check that keys are stored
    // separately.
    ASSERT_TRUE(SaveDataInKeychain::save(protocol::kKeychainUsername, savedAccounts()));
    EXPECT_EQ(SaveDataInKeychain::show(protocol::kKeychainUsername), savedAccounts());

    const Value second = Value::dictionary({{protocol::kKeychainSignature, "sig-2"}});
    ASSERT_TRUE(SaveDataInKeychain::save(protocol::kKeychainSignature, second));
    EXPECT_EQ(SaveDataInKeychain::show(protocol::kKeychainSignature), second);
    // Exactly one item: once it is deleted nothing is left.
    SaveDataInKeychain::deleteItem(protocol::kKeychainSignature);
    // After the replacing save, one delete leaves NotFound; this would fail if the second save had
    // added an item beside the first.
    EXPECT_EQ(SaveDataInKeychain::lookup(protocol::kKeychainSignature).lookup, Lookup::NotFound);
    // The other key is untouched.
    EXPECT_EQ(SaveDataInKeychain::show(protocol::kKeychainUsername), savedAccounts());
}

TEST_F(SaveDataInKeychainTest, DataThatIsNotAKeyedArchiveReadsAsNothing) {
    // The raw string is written with Keychain::add instead of save, so the stored bytes are not an
    // archive.
    ASSERT_EQ(Keychain::standard().add(protocol::kKeychainUuid, protocol::kKeychainUuid, "not an archive"),
              KeychainStatus::Success);
    EXPECT_EQ(SaveDataInKeychain::show(protocol::kKeychainUuid), std::nullopt);
    // lookup names the decoding failure, while show folds it into the same nullopt a missing item
    // gives.
    EXPECT_EQ(SaveDataInKeychain::lookup(protocol::kKeychainUuid).lookup, Lookup::Undecodable);
    // Saving over it replaces it.
    const Value object = Value::dictionary({{protocol::kKeychainUuid, "id"}});
    ASSERT_TRUE(SaveDataInKeychain::save(protocol::kKeychainUuid, object));
    EXPECT_EQ(SaveDataInKeychain::show(protocol::kKeychainUuid), object);
}

TEST_F(SaveDataInKeychainTest, LockedReadsGiveNothingAndAreToldApartFromAMissingItem) {
    const Value object = Value::dictionary({{protocol::kKeychainUuid, "id"}});
    ASSERT_TRUE(SaveDataInKeychain::save(protocol::kKeychainUuid, object));
    // setReadsLocked makes keychain reads fail. show still gives nullopt, but lookup tells
    // Unavailable apart from NotFound and Undecodable.
    Keychain::standard().setReadsLocked(true);
    EXPECT_EQ(SaveDataInKeychain::show(protocol::kKeychainUuid), std::nullopt);
    EXPECT_EQ(SaveDataInKeychain::lookup(protocol::kKeychainUuid).lookup, Lookup::Unavailable);
    // Unlocking brings back the same object, so the locked read neither deleted nor overwrote the
    // item.
    Keychain::standard().setReadsLocked(false);
    EXPECT_EQ(SaveDataInKeychain::show(protocol::kKeychainUuid), object);
}

TEST_F(SaveDataInKeychainTest, AnObjectThatCannotBeArchivedLeavesTheStoredOneAndLogsNoContents) {
    // The stored object nests savedAccounts, so "pw-1" sits inside the item that the failed save
    // must leave alone.
    const Value object = Value::dictionary({{protocol::kKeychainUsername, savedAccounts()}});
    ASSERT_TRUE(SaveDataInKeychain::save(protocol::kKeychainUsername, object));

    Value tooDeep = Value::array();
    // Wraps an empty array 600 levels deep; the test expects save to return false for an object
    // nested this far.
    for (int depth = 0; depth < 600; ++depth) {
        tooDeep = Value::array({tooDeep});
    }
    // LogCapture collects log output while it lives, so the checks below see what the failed save
    // logged.
    platform::LogCapture log;
    EXPECT_FALSE(SaveDataInKeychain::save(protocol::kKeychainUsername,
                                          Value::dictionary({{"secret-marker", tooDeep}})));
    EXPECT_EQ(SaveDataInKeychain::show(protocol::kKeychainUsername), object);
    // Neither the rejected object's marker key nor the stored password may appear in the failure's
    // log lines.
    EXPECT_FALSE(log.contains("secret-marker"));
    EXPECT_FALSE(log.contains("pw-1"));
}

}  // namespace
