// Guessing is bounded: SMS codes, code checks and password checks each have a budget per phone
// number and per client address in a window of time; once spent, the operation is refused with
// "STATE" 5 and a message to wait, whatever it holds, until the window passes. Logins expire when
// unused, and a device keeps one signature.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tests/tools/demo-server/DemoServerHarness.h"
#include "tests/tools/demo-server/RawConnection.h"
#include "tools/demo-server/Database.h"
#include "tools/demo-server/HashingPool.h"

namespace {

using demotest::DemoServerHarness;
using demotest::RawConnection;
using demotest::stateOf;
using demotest::SteppedClock;
using demotest::textOf;
using marlevo::OperationId;
using marlevo::demo::HashingPool;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

// The number whose budgets most tests spend; other numbers are used to show budgets are kept per
// number.
constexpr char kLimitedPhone[] = "13500000001";
constexpr char kLimitedPassword[] = "right-secret";
// MSG texts the server gives for these outcomes; each is compared exactly with the reply.
constexpr char kTooManyCodes[] = "验证码发送过于频繁，请稍后再试";
constexpr char kTooManyTries[] = "尝试次数过多，请稍后再试";
constexpr char kWrongLogin[] = "手机号码或密码错误";
constexpr char kTooManyLogins[] = "登录人数过多，请稍后再试";

// Every server in these tests reads time from clock_, so a window of minutes or days is crossed by
// advancing it instead of waiting.
class DemoAccountLimitsTest : public testsupport::EnvironmentTest {
protected:
    marlevo::demo::ServerOptions options() {
        marlevo::demo::ServerOptions options = demotest::memoryOptions();
        options.clock = clock_.clock();
        return options;
    }
    // "STATE" and "MSG" of a reply.
    static std::pair<std::int64_t, std::string> outcome(const std::optional<platform::Value>& reply) {
        // A missing reply becomes (-1, ""), which matches no expected outcome, so a lost reply
        // fails the comparison instead of reading an empty optional.
        return reply ? std::make_pair(stateOf(*reply), textOf(*reply, "MSG"))
                     : std::make_pair(-1L, std::string());
    }
    static std::pair<std::int64_t, std::string> sendCode(DemoServerHarness& harness, const char* type,
                                                         const std::string& phone) {
        return outcome(harness.send(OperationId::KVR2104, {{"TYPE", type}, {"PHONE", phone}}));
    }
    static std::pair<std::int64_t, std::string> login(DemoServerHarness& harness, const std::string& phone,
                                                      const std::string& password) {
        return outcome(harness.send(OperationId::KVR2102, {{"PHONE", phone}, {"PASSWORD", password}}));
    }

    SteppedClock clock_;
};

TEST_F(DemoAccountLimitsTest, FiveCodesPerNumberAnHour) {
    DemoServerHarness harness(environment_, options());
    harness.registerDevice();
    for (int i = 1; i <= 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(sendCode(harness, "1", kLimitedPhone).first, 0);
    }
    const std::string lastSent = harness.lastCode(kLimitedPhone);
    EXPECT_EQ(sendCode(harness, "1", kLimitedPhone), std::make_pair(5L, std::string(kTooManyCodes)));
    EXPECT_EQ(sendCode(harness, "1", kLimitedPhone).first, 5) << "still refused within the hour";
    EXPECT_EQ(harness.lastCode(kLimitedPhone), lastSent) << "no SMS goes out for a refused request";
    EXPECT_EQ(sendCode(harness, "1", "13500000002").first, 0) << "another number has its own budget";

    // The window is a full hour: at 59 minutes the number is still refused, at 60 it is served
    // again.
    clock_.advance(59min);
    EXPECT_EQ(sendCode(harness, "1", kLimitedPhone).first, 5);
    clock_.advance(1min);
    EXPECT_EQ(sendCode(harness, "1", kLimitedPhone).first, 0) << "a new hour, a new budget";
}

// Each case tightens one per-address rule to 3 per window; every request comes from the harness's
// one address and each number is tried once, so only the address budget runs out: three numbers
// get their normal state (0 for a code, 2 for a wrong password or code), the fourth is refused
// with 5.
TEST_F(DemoAccountLimitsTest, BudgetsPerClientAddressSpanNumbers) {
    struct Case {
        const char* what;
        std::function<void(marlevo::demo::AccountLimitRules&)> tighten;
        std::function<std::pair<std::int64_t, std::string>(DemoServerHarness&, const std::string& phone)>
            attempt;
        std::int64_t allowedState;
        const char* refusal;
    };
    const std::vector<Case> cases = {
        {"codes sent",
         [](auto& rules) {
             rules.codesPerAddress = {3, std::chrono::hours(1)};
         },
         [](DemoServerHarness& harness, const std::string& phone) { return sendCode(harness, "1", phone); },
         0, kTooManyCodes},
        {"wrong passwords",
         [](auto& rules) {
             rules.wrongPasswordsPerAddress = {3, std::chrono::minutes(15)};
         },
         [](DemoServerHarness& harness, const std::string& phone) {
             return login(harness, phone, "guess-1");
         },
         2, kTooManyTries},
        {"wrong codes",
         [](auto& rules) {
             rules.wrongCodesPerAddress = {3, std::chrono::hours(1)};
         },
         [](DemoServerHarness& harness, const std::string& phone) {
             return outcome(harness.send(OperationId::KVR2101,
                                         {{"PHONE", phone}, {"CODE", "000000"}, {"PASSWORD", "secret-9"}}));
         },
         2, kTooManyTries},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh server per case, so the budget one case spends does not carry into the next.
        auto tightened = options();
        c.tighten(tightened.accountLimits);
        DemoServerHarness harness(environment_, tightened);
        harness.registerDevice();
        for (const char* phone : {"13500000011", "13500000012", "13500000013"}) {
            EXPECT_EQ(c.attempt(harness, phone).first, c.allowedState) << phone;
        }
        EXPECT_EQ(c.attempt(harness, "13500000014"), std::make_pair(5L, std::string(c.refusal)));
    }
}

TEST_F(DemoAccountLimitsTest, TenWrongPasswordsPerNumberThenRefusedUntilTheWindowPasses) {
    DemoServerHarness harness(environment_, options());
    harness.registerDevice();
    harness.createAccount(kLimitedPhone, kLimitedPassword);
    struct Guess {
        OperationId operation;
        platform::FormFields fields;
        const char* message;
    };
    // Logins, old passwords of a change and the password of a number change guess one secret.
    const std::vector<Guess> guesses = {
        {OperationId::KVR2102, {{"PHONE", kLimitedPhone}, {"PASSWORD", "guess-a"}}, kWrongLogin},
        {OperationId::KVR2105,
         {{"PHONE", kLimitedPhone}, {"OLDPWD", "guess-b"}, {"NEWPWD", "new-secret"}, {"CODE", "123456"}},
         "原密码错误"},
        {OperationId::KVR2109,
         {{"OLDPHONE", kLimitedPhone},
          {"NEWPHONE", "13500000009"},
          {"NEWPWD", "guess-c"},
          {"CODE", "123456"}},
         "密码错误"},
    };
    // The guesses cycle by i % 3, so the ten tries are 4 logins, 3 password changes and 3 number
    // changes, all counted against the one number's budget of ten.
    for (int i = 0; i < 10; ++i) {
        const Guess& guess = guesses[static_cast<std::size_t>(i) % guesses.size()];
        SCOPED_TRACE(i);
        EXPECT_EQ(outcome(harness.send(guess.operation, guess.fields)),
                  std::make_pair(2L, std::string(guess.message)));
    }
    EXPECT_EQ(login(harness, kLimitedPhone, kLimitedPassword), std::make_pair(5L, std::string(kTooManyTries)))
        << "the right password too, once the budget is spent";
    // The password change is refused with 5 as well, so the spent budget covers all three
    // operations.
    EXPECT_EQ(outcome(harness.send(guesses[1].operation, guesses[1].fields)).first, 5);
    EXPECT_EQ(login(harness, "13500000002", "guess-d").second, kWrongLogin) << "another number is not held";

    // The window is 15 minutes: still refused at 14, served at 15.
    clock_.advance(14min);
    EXPECT_EQ(login(harness, kLimitedPhone, kLimitedPassword).first, 5);
    clock_.advance(1min);
    EXPECT_EQ(login(harness, kLimitedPhone, kLimitedPassword).first, 0) << "the window has passed";
}

TEST_F(DemoAccountLimitsTest, RightPasswordsAndUnknownNumbers) {
    DemoServerHarness harness(environment_, options());
    harness.registerDevice();
    harness.createAccount(kLimitedPhone, kLimitedPassword);
    // Right answers give their try back: a person logging in often is never held.
    for (int i = 0; i < 12; ++i) {
        // Twelve right logins, two more than the wrong-guess budget, all succeed.
        EXPECT_EQ(login(harness, kLimitedPhone, kLimitedPassword).first, 0) << i;
    }
    // A number without an account is counted the same, and says nothing about the number.
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(login(harness, "13500000003", "guess").second, kWrongLogin) << i;
    }
    // The eleventh try on the unknown number is refused just as for a real account.
    EXPECT_EQ(login(harness, "13500000003", "guess"), std::make_pair(5L, std::string(kTooManyTries)));
}

TEST_F(DemoAccountLimitsTest, TenWrongCodesPerNumberAnHourEvenAcrossNewCodes) {
    DemoServerHarness harness(environment_, options());
    harness.registerDevice();
    auto registration = [&](const std::string& code) {
        return outcome(
            harness.send(OperationId::KVR2101,
                         {{"PHONE", kLimitedPhone}, {"CODE", code}, {"PASSWORD", kLimitedPassword}}));
    };
    // Each code takes five wrong tries; a new code does not restore the number's budget.
    for (int round = 0; round < 2; ++round) {
        // Each round sends a fresh code and makes five wrong attempts with it, 10 in all against
        // the number.
        ASSERT_EQ(sendCode(harness, "1", kLimitedPhone).first, 0);
        const std::string code = harness.lastCode(kLimitedPhone);
        // The wrong code is whichever of "000000" and "111111" differs from the code sent.
        const std::string wrong = code == "000000" ? "111111" : "000000";
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(registration(wrong), std::make_pair(2L, std::string("验证码错误或已过期")));
        }
    }
    ASSERT_EQ(sendCode(harness, "1", kLimitedPhone).first, 0);
    const std::string code = harness.lastCode(kLimitedPhone);
    // With ten wrong codes spent, even the right code of a third, fresh send is refused; an hour
    // later a new code is accepted.
    EXPECT_EQ(registration(code), std::make_pair(5L, std::string(kTooManyTries)));
    clock_.advance(1h);
    ASSERT_EQ(sendCode(harness, "1", kLimitedPhone).first, 0);
    EXPECT_EQ(registration(harness.lastCode(kLimitedPhone)).first, 0) << "the hour has passed";
}

TEST_F(DemoAccountLimitsTest, LoginsEndAfterThirtyDaysUnusedAndAreSwept) {
    // The server runs on a copy of demo.json in a temporary folder with memory off, so its
    // sessions land in demo.sqlite there and can be counted once the harness scope ends.
    const fs::path data = testsupport::makeTemporaryFolder();
    fs::copy_file(marlevo::demo::ServerOptions::defaultDataDir() / "demo.json", data / "demo.json");
    {
        auto stored = options();
        stored.dataDir = data;
        stored.memory = false;
        DemoServerHarness harness(environment_, stored);
        harness.registerDevice();
        // Both tokens start on day 0; the one from createAccount is never used again.
        const std::string unused = harness.createAccount(kLimitedPhone, kLimitedPassword);
        auto profile = [&](const std::string& token) {
            return outcome(harness.send(OperationId::KVR2108, {}, token));
        };
        const auto loggedIn =
            harness.send(OperationId::KVR2102, {{"PHONE", kLimitedPhone}, {"PASSWORD", kLimitedPassword}});
        const std::string used = loggedIn ? textOf(*loggedIn, "TOKEN") : "";
        ASSERT_FALSE(used.empty());
        // Day 20: the used token is touched. Day 31: the unused token has gone 31 days untouched
        // and is refused with 3, while the used one is 11 days past its use. Day 62: 42 days since
        // the used token's last use, so it is refused too.
        clock_.advance(std::chrono::hours(24 * 20));
        EXPECT_EQ(profile(used).first, 0);  // used on day 20: it runs to day 50
        clock_.advance(std::chrono::hours(24 * 11));
        EXPECT_EQ(profile(unused), std::make_pair(3L, std::string("登录已失效，请重新登录")));
        EXPECT_EQ(profile(used).first, 0);
        clock_.advance(std::chrono::hours(24 * 31));
        EXPECT_EQ(profile(used).first, 3);
        // A new login sweeps the ended ones.
        EXPECT_EQ(login(harness, kLimitedPhone, kLimitedPassword).first, 0);
    }
    marlevo::demo::Database database(data / "demo.sqlite");
    // After the sweep only the login just made remains, so the count is 1.
    EXPECT_EQ(database.queryNumber("SELECT COUNT(*) FROM sessions", {}), 1);
    fs::remove_all(data);
}

TEST_F(DemoAccountLimitsTest, ADeviceRegisteredAgainKeepsOnlyItsNewSignature) {
    const fs::path data = testsupport::makeTemporaryFolder();
    fs::copy_file(marlevo::demo::ServerOptions::defaultDataDir() / "demo.json", data / "demo.json");
    {
        auto stored = options();
        stored.dataDir = data;
        stored.memory = false;
        DemoServerHarness harness(environment_, stored);
        // The same device registers 22 times, with another device once in between; only the
        // signature from its last registration is accepted.
        const std::string first = harness.registerDevice("same-device");
        for (int i = 0; i < 20; ++i) {
            harness.registerDevice("same-device");
        }
        harness.registerDevice("other-device");
        const std::string latest = harness.registerDevice("same-device");
        const platform::FormFields check = {{"VERSION", "1.0.0"}, {"SIGNATURE", "set by the harness"}};
        EXPECT_EQ(outcome(harness.send(OperationId::MT1002, check)).first, 0);
        // setSignature makes the harness send the first, replaced signature, which is refused with
        // state 4.
        harness.setSignature(first);
        EXPECT_EQ(outcome(harness.send(OperationId::MT1002, check)),
                  std::make_pair(4L, std::string("设备未注册，请重新打开应用")));
    }
    marlevo::demo::Database database(data / "demo.sqlite");
    EXPECT_EQ(database.queryNumber("SELECT COUNT(*) FROM signatures", {}), 2);  // one per device
    fs::remove_all(data);
}

// Logins spread over many numbers and addresses escape every budget, but not the bound on password
// hashing: past a few at a time, the rest are told at once to try later and hash nothing.
TEST_F(DemoAccountLimitsTest, ALoginFloodOverManyNumbersAndAddressesIsToldToTryLater) {
    DemoServerHarness harness(environment_, options());
    const std::string signature = harness.registerDevice();
    const std::string path = DemoServerHarness::pathOf(OperationId::KVR2102);
    // 24 senders per round, up to 20 rounds, stopping after the first round that sees a refusal.
    constexpr int kAtOnce = 24;
    int wrong = 0;
    int busy = 0;
    // Rounds of simultaneous wrong logins, each from an address and for a number of its own, until
    // one is refused (the hashing of one login outlasts the sending of the others by far).
    for (int round = 0; round < 20 && busy == 0; ++round) {
        std::vector<std::string> replies(kAtOnce);
        std::vector<std::thread> senders;
        for (int i = 0; i < kAtOnce; ++i) {
            senders.emplace_back([&, i] {
                // Phone and address are unique per round and sender, so no per-number or
                // per-address budget is touched: round 1, sender 5 uses 13521000105 from
                // 127.9.1.6.
                const std::string phone = "1352" + std::to_string(1000000 + round * 100 + i);
                const std::string body = "ADAPTER=KVR2102&PASSWORD=guess-" + std::to_string(i) +
                                         "&PHONE=" + phone + "&SIGNATURE=" + signature;
                RawConnection client(harness.server().port(),
                                     "127.9." + std::to_string(round) + "." + std::to_string(i + 1));
                client.send("POST /" + path +
                            " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: "
                            "application/x-www-form-urlencoded\r\nContent-Length: " +
                            std::to_string(body.size()) + "\r\n\r\n" + body);
                // Each thread writes only its own slot of a vector sized before any thread starts,
                // so the replies need no lock.
                replies[i] = client.readReply().body;
            });
        }
        for (std::thread& sender : senders) {
            sender.join();
        }
        for (const std::string& reply : replies) {
            if (reply.find("\"STATE\":2") != std::string::npos &&
                reply.find(std::string("\"MSG\":\"") + kWrongLogin + "\"") != std::string::npos) {
                ++wrong;
            } else if (reply.find("\"STATE\":5") != std::string::npos &&
                       reply.find(std::string("\"MSG\":\"") + kTooManyLogins + "\"") != std::string::npos) {
                ++busy;
            } else {
                ADD_FAILURE() << "neither a wrong login nor a refusal to wait: " << reply;
            }
        }
    }
    // Both counts above zero show the bound refuses some logins while still hashing others.
    EXPECT_GT(busy, 0) << "every login of the flood was hashed";
    EXPECT_GT(wrong, 0) << "no login of the flood was hashed";

    // Once it has passed, logins are checked again.
    EXPECT_EQ(login(harness, "13700137000", "demo1234").first, 0);
    // A wrong password for that same account gets the ordinary wrong-login answer, so normal
    // checking has resumed.
    EXPECT_EQ(login(harness, "13700137000", "not-it"), std::make_pair(2L, std::string(kWrongLogin)));
}

// Two threads and a queue of one: three places, a fourth refused at once while they are held, all
// given back when their work ends (or goes unused); the work runs on the pool's threads and what it
// throws reaches the caller.
TEST(DemoHashingPool, PlacesForTheThreadsAndTheQueueThenRefusedAtOnce) {
    // Two threads and a queue of one give three places; take returns an empty optional when none
    // is free.
    HashingPool pool(2, 1);
    std::mutex mutex;
    std::condition_variable changed;
    int running = 0;
    int ran = 0;
    bool released = false;
    std::vector<std::optional<HashingPool::Place>> places;
    for (int i = 0; i < 3; ++i) {
        places.push_back(pool.take());
        ASSERT_TRUE(places.back()) << i;
    }
    EXPECT_FALSE(pool.take()) << "two running and one waiting";

    const auto caller = std::this_thread::get_id();
    std::vector<std::thread> callers;
    for (auto& place : places) {
        // Each caller thread owns its moved-out place and hands it to run; the work blocks until
        // released, so two works can run while the third waits in the queue.
        callers.emplace_back([&, held = std::move(*place)]() mutable {
            pool.run(std::move(held), [&] {
                std::unique_lock lock(mutex);
                EXPECT_NE(std::this_thread::get_id(), caller);
                ++running;
                changed.notify_all();
                changed.wait(lock, [&] { return released; });
                ++ran;
            });
        });
    }
    {
        std::unique_lock lock(mutex);
        // With two running, the third work is still queued and its place still held.
        changed.wait(lock, [&] { return running == 2; });
    }
    EXPECT_FALSE(pool.take()) << "still two running and one waiting";
    {
        std::lock_guard lock(mutex);
        released = true;
    }
    changed.notify_all();
    for (std::thread& thread : callers) {
        thread.join();
    }
    // All three works ran once released, the queued one after a thread came free.
    EXPECT_EQ(ran, 3);

    { auto unused = pool.take(); }
    std::vector<std::optional<HashingPool::Place>> again;
    for (int i = 0; i < 3; ++i) {
        again.push_back(pool.take());
        EXPECT_TRUE(again.back()) << "given back: " << i;
    }
    EXPECT_FALSE(pool.take());
    // Dropping one of the three frees the place taken on the next line; run rethrows the work's
    // exception to the caller and still gives the place back, so the take after it succeeds.
    again.pop_back();
    EXPECT_THROW(pool.run(std::move(*pool.take()), [] { throw std::runtime_error("hashing failed"); }),
                 std::runtime_error);
    EXPECT_TRUE(pool.take()) << "given back after a failure too";
}

// The hashing runs at the server's own priority: at a lower one a single login on a busy machine
// (two cores, a dozen busy processes) went unanswered for over ten seconds, past the client's
// time-out.
TEST(DemoHashingPool, TheHashingKeepsTheServersPriority) {
    const auto niceness = [] {
        // errno is cleared first because getpriority can return -1 as a valid niceness, so only
        // errno tells a failure apart.
        errno = 0;
        // The thread id from SYS_gettid makes getpriority read the calling thread's own niceness
        // on Linux, not the process's.
        const int value = getpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)));
        EXPECT_EQ(errno, 0);
        return value;
    };
    // One thread and no queue: the single place is taken and run at once, and the work records the
    // pool thread's niceness to compare with the test thread's.
    HashingPool pool(1, 0);
    int hashing = -100;
    pool.run(std::move(*pool.take()), [&] { hashing = niceness(); });
    EXPECT_EQ(hashing, niceness());
}

}  // namespace
