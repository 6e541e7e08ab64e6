// What the server holds in memory and how its database is shared between threads: pending codes
// and budget windows are swept once they end, and each thread reads the stored database on a
// connection of its own, so a write in progress never holds up (or leaks into) another thread's
// read.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <string>
#include <thread>

#include "tests/support/TestEnvironment.h"
#include "tools/demo-server/AttemptBudget.h"
#include "tools/demo-server/Database.h"
#include "tools/demo-server/SmsCodes.h"

namespace {

using marlevo::demo::AttemptBudget;
using marlevo::demo::Database;
using marlevo::demo::SmsCodes;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

const auto kStart = std::chrono::system_clock::time_point(std::chrono::hours(24 * 365 * 50));

std::string phoneNumber(int i) {
    return "139" + std::to_string(10000000 + i);
}

TEST(DemoSmsCodes, ExpiredCodesAreSweptAsNewOnesAreIssued) {
    SmsCodes codes;
    for (int i = 0; i < 5000; ++i) {
        codes.issue(phoneNumber(i), "1", kStart + std::chrono::milliseconds(i));
    }
    EXPECT_EQ(codes.size(), 5000u);
    // A new code for a number replaces its old one.
    const std::string code = codes.issue(phoneNumber(7), "1", kStart + 1min);
    EXPECT_EQ(codes.size(), 5000u);
    // Ten minutes after the first ones, issuing sweeps every code that has ended: 2,501 of them
    // (the 2,500 ms after the first included) less the one replaced; 2,499 are left, with the
    // replacement and the new one.
    codes.issue("13800000000", "2", kStart + 10min + 2500ms);
    EXPECT_EQ(codes.size(), 2501u);
    EXPECT_TRUE(codes.consume(phoneNumber(7), "1", code, kStart + 10min + 2500ms));
    codes.issue("13800000000", "2", kStart + 30min);
    EXPECT_EQ(codes.size(), 1u);
}

TEST(DemoSmsCodes, ACodeHoldsForTenMinutesAndFiveWrongTries) {
    struct Case {
        const char* what;
        int wrongTries;
        std::chrono::seconds after;
        bool accepted;
    };
    for (const Case& c : {Case{"at once", 0, 0s, true}, Case{"after four wrong tries", 4, 0s, true},
                          Case{"after five wrong tries", 5, 0s, false}, Case{"just in time", 0, 599s, true},
                          Case{"ten minutes later", 0, 600s, false}}) {
        SCOPED_TRACE(c.what);
        SmsCodes codes;
        const std::string code = codes.issue("13800000001", "1", kStart);
        const std::string wrong = code == "000000" ? "111111" : "000000";
        for (int i = 0; i < c.wrongTries; ++i) {
            EXPECT_FALSE(codes.consume("13800000001", "1", wrong, kStart));
        }
        EXPECT_EQ(codes.consume("13800000001", "1", code, kStart + c.after), c.accepted);
        EXPECT_FALSE(codes.consume("13800000001", "1", code, kStart + c.after)) << "used up, or gone";
    }
}

TEST(DemoAttemptBudget, TriesPerWindowAndEndedWindowsSwept) {
    AttemptBudget budget({3, std::chrono::seconds(60)});
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(budget.spend("a", kStart + std::chrono::seconds(i)));
    }
    EXPECT_FALSE(budget.spend("a", kStart + 10s));
    budget.refund("a", kStart + 11s);
    EXPECT_TRUE(budget.spend("a", kStart + 12s)) << "a refunded try can be spent again";
    EXPECT_FALSE(budget.spend("a", kStart + 59s));
    EXPECT_TRUE(budget.spend("a", kStart + 60s)) << "the window opened at the first try has ended";

    for (int i = 0; i < 1000; ++i) {
        budget.spend("key-" + std::to_string(i), kStart + 61s);
    }
    EXPECT_EQ(budget.size(), 1001u);
    budget.spend("late", kStart + 200s);
    EXPECT_EQ(budget.size(), 1u) << "only the window still open is held";
}

TEST(DemoDatabase, EachThreadReadsOnItsOwnConnectionWhileAnotherWrites) {
    const fs::path folder = testsupport::makeTemporaryFolder();
    {
        Database database(folder / "store.sqlite");
        database.executeScript("CREATE TABLE counts (n INTEGER NOT NULL); INSERT INTO counts VALUES (1);");
        std::promise<std::int64_t> seenByReader;
        auto seen = seenByReader.get_future();
        database.transaction([&] {
            database.execute("UPDATE counts SET n = 2");
            // Another thread reads while this write is open: it sees the last committed value
            // and does not wait for the commit.
            std::thread reader(
                [&] { seenByReader.set_value(database.queryNumber("SELECT n FROM counts", {}, -1)); });
            reader.join();
        });
        EXPECT_EQ(seen.get(), 1);
        EXPECT_EQ(database.queryNumber("SELECT n FROM counts", {}, -1), 2);
    }
    fs::remove_all(folder);
}

}  // namespace
