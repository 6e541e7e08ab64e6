// Accounts that a person can really use: codes by SMS, login, passwords, the phone number, the
// profile, and all of it kept in the data folder across a restart.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/tools/demo-server/DemoServerHarness.h"
#include "tools/demo-server/Secrets.h"

namespace {

using demotest::DemoServerHarness;
using demotest::stateOf;
using demotest::textOf;
using marlevo::OperationId;
namespace fs = std::filesystem;

// The phone number most tests register. Other tests use neighbouring numbers so that one number
// can stay free while another is taken.
constexpr char kPhone[] = "13600000001";
// The password given at registration. Later steps check that it stops working once it is changed
// or the number moves.
constexpr char kPassword[] = "first-secret";

// Each test builds its own harness from environment_. The two helpers below wrap the login and
// code requests that most tests repeat.
class DemoAccountsTest : public testsupport::EnvironmentTest {
protected:
    // Returns the token of a successful login. It returns an empty string when there is no reply
    // or its state is not 0, so callers test for success with empty().
    std::string login(DemoServerHarness& harness, const std::string& phone, const std::string& password) {
        const auto reply = harness.send(OperationId::KVR2102, {{"PHONE", phone}, {"PASSWORD", password}});
        return reply && stateOf(*reply) == 0 ? textOf(*reply, "TOKEN") : "";
    }
    // Asks for an SMS code of the given TYPE. The tests use "1" where the number must be free
    // (registration, the new number of a phone change) and "2" where it must be registered
    // (password change and reset). The reply must not carry the code, so the code is read back
    // from the harness with lastCode instead.
    std::string sendCode(DemoServerHarness& harness, const char* type, const std::string& phone) {
        const auto reply = harness.send(OperationId::KVR2104, {{"TYPE", type}, {"PHONE", phone}});
        EXPECT_TRUE(reply && stateOf(*reply) == 0);
        EXPECT_EQ(reply->find("CODE"), nullptr) << "the code goes by SMS only";
        return harness.lastCode(phone);
    }
};

// The code must match and is spent by the first successful registration. After that, the number
// itself counts as taken, so both a second registration and a new TYPE 1 code are refused.
TEST_F(DemoAccountsTest, RegistrationNeedsTheCodeSentAndUsesItOnce) {
    DemoServerHarness harness(environment_);
    harness.registerDevice();
    const std::string code = sendCode(harness, "1", kPhone);
    // Only the length is relied on here, not the digits, which differ between runs unless a fixed
    // code is configured.
    ASSERT_EQ(code.size(), 6u);

    // Picks six digits that surely differ from the issued code: if the code happens to be 000000,
    // the wrong one is 111111.
    const std::string wrong = code == "000000" ? "111111" : "000000";
    auto reply =
        harness.send(OperationId::KVR2101, {{"PHONE", kPhone}, {"CODE", wrong}, {"PASSWORD", kPassword}});
    // A wrong code is refused. As the next request shows, the refusal does not spend the right
    // code.
    EXPECT_NE(stateOf(*reply), 0);
    reply = harness.send(OperationId::KVR2101, {{"PHONE", kPhone}, {"CODE", code}, {"PASSWORD", kPassword}});
    EXPECT_EQ(stateOf(*reply), 0);
    EXPECT_FALSE(textOf(*reply, "TOKEN").empty());
    // Used up, and the number is taken now.
    reply = harness.send(OperationId::KVR2101, {{"PHONE", kPhone}, {"CODE", code}, {"PASSWORD", kPassword}});
    EXPECT_NE(stateOf(*reply), 0);
    // A registration code is not sent for a number that is already taken; the reply says so in
    // MSG.
    reply = harness.send(OperationId::KVR2104, {{"TYPE", "1"}, {"PHONE", kPhone}});
    EXPECT_EQ(textOf(*reply, "MSG"), "该手机号码已注册");
    // The password flows need a registered number.
    reply = harness.send(OperationId::KVR2104, {{"TYPE", "2"}, {"PHONE", "13600000009"}});
    EXPECT_EQ(textOf(*reply, "MSG"), "该手机号码未注册");
}

TEST_F(DemoAccountsTest, ACodeIsVoidAfterFiveWrongTries) {
    DemoServerHarness harness(environment_);
    harness.registerDevice();
    const std::string code = sendCode(harness, "1", kPhone);
    const std::string wrong = code == "000000" ? "111111" : "000000";
    // Five wrong tries in a row. After them the issued code is refused too, with the same message
    // as an unknown or expired code.
    for (int i = 0; i < 5; ++i) {
        harness.send(OperationId::KVR2101, {{"PHONE", kPhone}, {"CODE", wrong}, {"PASSWORD", kPassword}});
    }
    const auto reply =
        harness.send(OperationId::KVR2101, {{"PHONE", kPhone}, {"CODE", code}, {"PASSWORD", kPassword}});
    EXPECT_EQ(textOf(*reply, "MSG"), "验证码错误或已过期");
}

TEST_F(DemoAccountsTest, LoginPasswordChangeAndReset) {
    DemoServerHarness harness(environment_);
    harness.registerDevice();
    // The token from createAccount is kept so that the end of the test can show that the reset
    // ended this earlier login.
    const std::string firstToken = harness.createAccount(kPhone, kPassword);
    EXPECT_FALSE(login(harness, kPhone, kPassword).empty());
    // Any other password gives no token.
    EXPECT_TRUE(login(harness, kPhone, "wrong-secret").empty());

    // Change: a wrong old password is refused, "" (not kept by the client) is not asked for.
    std::string code = sendCode(harness, "2", kPhone);
    auto reply =
        harness.send(OperationId::KVR2105,
                     {{"PHONE", kPhone}, {"OLDPWD", "not-it"}, {"NEWPWD", "second-secret"}, {"CODE", code}});
    EXPECT_EQ(textOf(*reply, "MSG"), "原密码错误");
    // A fresh code is asked for before each attempt. This way the next attempt does not depend on
    // whether the refused one spent the code.
    code = sendCode(harness, "2", kPhone);
    reply = harness.send(OperationId::KVR2105,
                         {{"PHONE", kPhone}, {"OLDPWD", ""}, {"NEWPWD", "second-secret"}, {"CODE", code}});
    EXPECT_EQ(stateOf(*reply), 0);
    // After the change, the first password no longer logs in and the new one does.
    EXPECT_TRUE(login(harness, kPhone, kPassword).empty());
    EXPECT_FALSE(login(harness, kPhone, "second-secret").empty());

    // Reset: the new password works and every earlier login ends.
    code = sendCode(harness, "2", kPhone);
    reply =
        harness.send(OperationId::KVR2103, {{"PHONE", kPhone}, {"NEWPWD", "third-secret"}, {"CODE", code}});
    EXPECT_EQ(stateOf(*reply), 0);
    EXPECT_FALSE(login(harness, kPhone, "third-secret").empty());
    // KVR2108 reads the profile. With the token issued before the reset, it answers with the
    // message that the login has lapsed.
    reply = harness.send(OperationId::KVR2108, {}, firstToken);
    EXPECT_EQ(textOf(*reply, "MSG"), "登录已失效，请重新登录");
}

TEST_F(DemoAccountsTest, PhoneChangeMovesTheAccountToTheNewNumber) {
    DemoServerHarness harness(environment_);
    harness.registerDevice();
    harness.createAccount(kPhone, kPassword);
    // Two accounts exist so that the refusal of a taken number can be shown alongside the move to
    // a free one.
    harness.createAccount("13600000002", kPassword);

    // The new number must be free; the code goes to the new number.
    auto reply = harness.send(OperationId::KVR2104, {{"TYPE", "1"}, {"PHONE", "13600000002"}});
    EXPECT_NE(stateOf(*reply), 0);
    // The code is issued with TYPE 1 to the new, free number, as for a registration.
    const std::string code = sendCode(harness, "1", "13600000003");
    // NEWPWD carries the account's current password here. A wrong one is refused with the password
    // message even though the code is valid.
    reply = harness.send(
        OperationId::KVR2109,
        {{"OLDPHONE", kPhone}, {"NEWPHONE", "13600000003"}, {"NEWPWD", "wrong-one"}, {"CODE", code}});
    EXPECT_EQ(textOf(*reply, "MSG"), "密码错误");
    reply = harness.send(
        OperationId::KVR2109,
        {{"OLDPHONE", kPhone}, {"NEWPHONE", "13600000003"}, {"NEWPWD", kPassword}, {"CODE", code}});
    ASSERT_EQ(stateOf(*reply), 0);
    // The move answers with a fresh token. That token reads back a profile that already shows the
    // new number.
    const std::string token = textOf(*reply, "TOKEN");
    EXPECT_FALSE(token.empty());
    // The old number no longer logs in, and the same password works with the new one.
    EXPECT_TRUE(login(harness, kPhone, kPassword).empty());
    EXPECT_FALSE(login(harness, "13600000003", kPassword).empty());
    reply = harness.send(OperationId::KVR2108, {}, token);
    EXPECT_EQ(textOf(*reply, "PHONE"), "13600000003");
}

TEST_F(DemoAccountsTest, TheProfileIsSavedAndReadBack) {
    DemoServerHarness harness(environment_);
    harness.registerDevice();
    const std::string token = harness.createAccount(kPhone, kPassword);
    auto reply = harness.send(OperationId::KVR2108, {}, token);
    // A new account reads back SEX "N" and an empty NICK_NAME before any profile is saved.
    EXPECT_EQ(textOf(*reply, "SEX"), "N");
    EXPECT_EQ(textOf(*reply, "NICK_NAME"), "");

    // All five fields are saved in one request with the account's token, and each one is checked
    // on the read-back below.
    reply = harness.send(OperationId::KVR2107,
                         {{"SEX", "F"},
                          {"NICK_NAME", "小禾"},
                          {"PROVINCE_NAME", "四川省"},
                          {"CITY_NAME", "成都市"},
                          {"COUNTY_NAME", "武侯区"}},
                         token);
    ASSERT_EQ(stateOf(*reply), 0);
    reply = harness.send(OperationId::KVR2108, {}, token);
    EXPECT_EQ(textOf(*reply, "SEX"), "F");
    EXPECT_EQ(textOf(*reply, "NICK_NAME"), "小禾");
    EXPECT_EQ(textOf(*reply, "PROVINCE_NAME"), "四川省");
    EXPECT_EQ(textOf(*reply, "CITY_NAME"), "成都市");
    EXPECT_EQ(textOf(*reply, "COUNTY_NAME"), "武侯区");
}

TEST_F(DemoAccountsTest, ARestartOnTheSameDataFolderKeepsAccountsAndFavourites) {
    // A private folder holds a copy of the default data file, so the run may write into it without
    // touching the default data.
    const fs::path data = testsupport::makeTemporaryFolder();
    fs::copy_file(marlevo::demo::ServerOptions::defaultDataDir() / "demo.json", data / "demo.json");
    std::string token;
    {
        // The third argument, false, turns memory mode off so this run writes to the folder.
        // Ending the block ends this server before the second one starts on the same folder.
        DemoServerHarness harness(environment_, data, false);
        // The same device name in both runs ties the feedback conversation to one device across
        // the restart.
        harness.registerDevice("restart-device");
        token = harness.createAccount(kPhone, kPassword);
        // A favourite article and a feedback message are made so that the second run has something
        // of each to find.
        harness.send(OperationId::KVR4108, {{"OBJ_ID", "n1004"}, {"TYPE", "A"}}, token);
        harness.send(OperationId::KVR7102, {{"CONTENT", "你好"}});
    }
    {
        DemoServerHarness harness(environment_, data, false);
        harness.registerDevice("restart-device");
        EXPECT_FALSE(login(harness, kPhone, kPassword).empty());
        // The earlier login still holds, with its favourite; the device keeps its conversation.
        auto reply = harness.send(OperationId::KVR4116, {}, token);
        ASSERT_EQ(stateOf(*reply), 0);
        EXPECT_EQ(textOf(*reply, "TOTAL_COUNT"), "1");
        reply = harness.send(OperationId::KVR7101, {});
        EXPECT_EQ(reply->find("DATAS")->asArray()->size(), 3u);  // the message, the answer, the greeting
    }
    fs::remove_all(data);
}

TEST_F(DemoAccountsTest, TheDatabaseHoldsNoPasswordOrTokenInTheClear) {
    const fs::path data = testsupport::makeTemporaryFolder();
    fs::copy_file(marlevo::demo::ServerOptions::defaultDataDir() / "demo.json", data / "demo.json");
    std::string token;
    std::string signature;
    {
        DemoServerHarness harness(environment_, data, false);
        // registerDevice returns the device's signature. Below, it is checked against the stored
        // bytes like the password and the token.
        signature = harness.registerDevice();
        token = harness.createAccount(kPhone, kPassword);
    }
    std::string stored;
    // Every file in the folder is read as raw bytes and joined. The check therefore covers
    // whatever files the server wrote, not just demo.json.
    for (const auto& entry : fs::directory_iterator(data)) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        stored += bytes.str();
    }
    EXPECT_NE(stored.find(kPhone), std::string::npos);  // the file is the store indeed
    // Neither the password, the token nor the signature may appear anywhere in those bytes.
    EXPECT_EQ(stored.find(kPassword), std::string::npos);
    EXPECT_EQ(stored.find(token), std::string::npos);
    EXPECT_EQ(stored.find(signature), std::string::npos);
    fs::remove_all(data);
}

TEST_F(DemoAccountsTest, MemoryRunsWriteNothing) {
    const fs::path data = testsupport::makeTemporaryFolder();
    fs::copy_file(marlevo::demo::ServerOptions::defaultDataDir() / "demo.json", data / "demo.json");
    {
        // true runs in memory. The folder must end with the copied demo.json alone, counted as one
        // entry below.
        DemoServerHarness harness(environment_, data, true);
        harness.registerDevice();
        harness.createAccount(kPhone, kPassword);
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(data), fs::directory_iterator()), 1);
    fs::remove_all(data);
}

}  // namespace

namespace {

TEST_F(DemoAccountsTest, TheSampleAccountLogsInFromTheStartAndOnlyWithItsPassword) {
    DemoServerHarness harness(environment_);
    harness.registerDevice();
    // The sample account comes with the default data. Its sample password logs in, and the same
    // password with one more character does not.
    EXPECT_FALSE(login(harness, "13700137000", "demo1234").empty());
    EXPECT_TRUE(login(harness, "13700137000", "demo12345").empty());
}

}  // namespace

namespace {

TEST_F(DemoAccountsTest, TheSampleAccountStartsWithFavouriteArticlesAndApps) {
    DemoServerHarness harness(environment_);
    harness.registerDevice();
    const std::string token = login(harness, "13700137000", "demo1234");
    ASSERT_FALSE(token.empty());
    // Collects the IDs of DATAS and sorts them, so the check does not depend on the order in which
    // favourites are listed. A reply without a DATAS array gives an empty list.
    auto ids = [](const platform::Value& reply) {
        std::vector<std::string> out;
        if (const platform::Value::Array* items = reply["DATAS"].asArray()) {
            for (const platform::Value& item : *items) {
                out.push_back(item["ID"].stringValue());
            }
        }
        std::sort(out.begin(), out.end());
        return out;
    };
    const auto articles = harness.send(OperationId::KVR4116, {}, token);
    ASSERT_TRUE(articles && stateOf(*articles) == 0);
    EXPECT_EQ(ids(*articles), (std::vector<std::string>{"n1002", "n1003", "n1004"}));
    const auto apps = harness.send(OperationId::KVR3111, {}, token);
    ASSERT_TRUE(apps && stateOf(*apps) == 0);
    EXPECT_EQ(ids(*apps), (std::vector<std::string>{"p2001", "p2003"}));
}

TEST_F(DemoAccountsTest, AFixedSmsCodeIsIssuedEveryTimeAndStillOnlyPrinted) {
    std::string error;
    // --sms-code fixes the code that every request is given. Without the flag, smsCode stays empty
    // and codes are issued as usual.
    auto options = marlevo::demo::ServerOptions::parse({"--sms-code", "246810", "--memory"}, error);
    ASSERT_TRUE(options) << error;
    EXPECT_EQ(options->smsCode, "246810");
    EXPECT_EQ(marlevo::demo::ServerOptions::parse({}, error)->smsCode, std::nullopt);
    // Refused values: too short, too long, a letter, empty and a leading minus.
    for (const char* bad : {"123", "123456789", "12a456", "", "-1234"}) {
        EXPECT_FALSE(marlevo::demo::ServerOptions::parse({"--sms-code", bad}, error)) << bad;
    }

    // The parsed options start the harness, with the data folder set to the default data.
    options->dataDir = marlevo::demo::ServerOptions::defaultDataDir();
    DemoServerHarness harness(environment_, *options);
    harness.registerDevice();
    // Two different numbers get the same fixed code. sendCode still checks that the reply does not
    // carry it.
    EXPECT_EQ(sendCode(harness, "1", kPhone), "246810");
    EXPECT_EQ(sendCode(harness, "1", "13600000002"), "246810");
    // The fixed code registers an account like an issued one.
    auto reply =
        harness.send(OperationId::KVR2101, {{"PHONE", kPhone}, {"CODE", "246810"}, {"PASSWORD", kPassword}});
    EXPECT_EQ(stateOf(*reply), 0);
}

}  // namespace

namespace {

// A stored password is checked with the iteration count its text names, whatever count this build
// hashes new passwords with (fewer under the address sanitizer): a data folder written by one
// build logs in with the other. The hashes were made with another PBKDF2-HMAC-SHA256.
TEST(DemoSecretsTest, AStoredPasswordIsCheckedWithTheCountItNames) {
    using marlevo::demo::Secrets;
    const std::string salt = "00112233445566778899aabbccddeeff";
    // The stored form is the scheme name, the iteration count, the salt in hex and the hash in
    // hex, joined by "$".
    const std::string at60000 =
        "pbkdf2-sha256$60000$" + salt + "$3ef8f629012c416951dbaba9b37a0c62615b9a00888bab63b4aa902963ea2e95";
    const std::string at1000 =
        "pbkdf2-sha256$1000$" + salt + "$d099f7068b995ffa1baffc8bf9f80555661f0ce8d454dbed99c0b86a61a2002f";
    struct Case {
        std::string stored;
        std::string password;
        bool right;
    };
    // Each known hash verifies only its own password. The fifth case puts the hash made at 60000
    // under the count 1000 and must fail, which shows that the named count is the one used. A zero
    // or non-numeric count, a bare password and an empty string are all refused.
    const Case cases[] = {
        {at60000, "demo1234", true},
        {at60000, "demo12345", false},
        {at1000, "demo1234", true},
        {at1000, "demo1235", false},
        {"pbkdf2-sha256$1000$" + salt + "$3ef8f629012c416951dbaba9b37a0c62615b9a00888bab63b4aa902963ea2e95",
         "demo1234", false},  // another count's hash
        {"pbkdf2-sha256$0$" + salt + "$00", "demo1234", false},
        {"pbkdf2-sha256$x$" + salt + "$00", "demo1234", false},
        {"demo1234", "demo1234", false},
        {"", "", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Secrets::verifyPassword(c.password, c.stored), c.right) << c.stored << " / " << c.password;
    }
    // A hash made by this build, at whatever count it uses, verifies the same password and refuses
    // a shorter one.
    const std::string made = Secrets::hashPassword("demo1234");
    EXPECT_TRUE(Secrets::verifyPassword("demo1234", made)) << made;
    EXPECT_FALSE(Secrets::verifyPassword("demo123", made)) << made;
}

}  // namespace
