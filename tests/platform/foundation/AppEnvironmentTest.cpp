/*
 * Tests the app environment and the device information it carries. Most tests work through
 * `TestEnvironment`, which installs an `AppEnvironment` as the current one. They check the home
 * layout, the bundle values, the lookup of resources and the vendor identifier, which is kept per
 * home folder. One test builds `AppEnvironment` directly under `ScopedVariable` overrides to see
 * how `XDG_DATA_HOME`, `LANGUAGE` and `LANG` choose the home and the preferred languages. The last
 * test checks that singletons die with the environment, newest first.
 */
#include "platform/foundation/AppEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Files.h"
#include "tests/support/TestEnvironment.h"

using platform::AppEnvironment;
using platform::DeviceInfo;
using platform::Files;

namespace {

// Sets an environment variable for the life of the object.
class ScopedVariable {
public:
    // Saves the variable's previous value before changing it. A null value unsets the variable
    // instead of setting it.
    ScopedVariable(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            old_ = old;
        }
        if (value) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    // Restores the saved value, or unsets the variable when it was absent before, so each case
    // leaves the process environment as it found it.
    ~ScopedVariable() {
        if (old_) {
            setenv(name_, old_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }

private:
    // Only the pointer is kept, so the name must outlive the object. The tests pass string
    // literals.
    const char* name_;
    std::optional<std::string> old_;
};

}  // namespace

TEST(DeviceInfo, ReadsTheSystemVersionBothWays) {
    struct Case {
        const char* version;
        int major;
        double real;
    };
    // Only the first two parts count: "8.0.2" gives 8.0 and "6.1.3" gives 6.1. An empty version
    // gives 0 for both readings.
    const Case cases[] = {{"8.1", 8, 8.1}, {"10.3", 10, 10.3}, {"8.0.2", 8, 8.0},
                          {"7", 7, 7},     {"6.1.3", 6, 6.1},  {"", 0, 0}};
    for (const Case& c : cases) {
        DeviceInfo device;
        device.systemVersion = c.version;
        EXPECT_EQ(device.systemMajorVersion(), c.major) << c.version;
        EXPECT_DOUBLE_EQ(device.systemVersionFloat(), c.real) << c.version;
    }
}

TEST(AppEnvironment, LaysOutTheHomeAndReadsTheBundle) {
    testsupport::TestEnvironment environment;
    AppEnvironment& env = environment.env();
    EXPECT_EQ(&AppEnvironment::current(), &env);
    EXPECT_TRUE(Files::isDirectory(env.documents()));
    EXPECT_EQ(env.documents(), env.home() / "Documents");
    EXPECT_EQ(env.bundle().version, "1.0.0");
    EXPECT_EQ(env.bundle().executableName, "marlevo");
    EXPECT_NE(env.manualClock(), nullptr);
    EXPECT_EQ(env.device().screenWidth, 320);
    EXPECT_EQ(env.device().screenHeight, 568);
    EXPECT_EQ(env.device().screenScale, 2);
    // The identifier is 36 characters long.
    EXPECT_EQ(env.device().vendorIdentifier.size(), 36u);
}

TEST(AppEnvironment, FindsOnlyResourcesInsideTheResourceFolder) {
    testsupport::TestEnvironment environment;
    AppEnvironment& env = environment.env();
    EXPECT_EQ(env.pathForResource("Info", "plist"), env.resources() / "Info.plist");
    EXPECT_TRUE(env.pathForResource("Missing", "plist").empty());
    // A name or a type that climbs out with ".." yields an empty path, even when the target file
    // exists.
    EXPECT_TRUE(env.pathForResource("../Resources/Info", "plist").empty());
    EXPECT_TRUE(env.pathForResource("Info", "plist/../../x").empty());
}

TEST(AppEnvironment, KeepsTheVendorIdentifierPerHome) {
    // Two environments on the same home must report the same identifier, and a fresh home a
    // different one. The folder is removed afterwards.
    const std::filesystem::path home = testsupport::makeTemporaryFolder();
    std::string first;
    std::string again;
    std::string other;
    {
        testsupport::TestEnvironment environment(home);
        first = environment.env().device().vendorIdentifier;
    }
    {
        testsupport::TestEnvironment environment(home);
        again = environment.env().device().vendorIdentifier;
    }
    {
        testsupport::TestEnvironment environment;
        other = environment.env().device().vendorIdentifier;
    }
    std::filesystem::remove_all(home);
    EXPECT_EQ(first, again);
    EXPECT_NE(first, other);
}

TEST(AppEnvironment, TakesTheHomeAndLanguagesFromTheProcessEnvironment) {
    const std::filesystem::path data = testsupport::makeTemporaryFolder();
    // The home is named after the executable in the resources' Info.plist.
    const std::filesystem::path home = data / "marlevo";
    struct Case {
        const char* language;
        const char* lang;
        std::vector<std::string> expected;
    };
    // `LANGUAGE` is a colon list that wins over `LANG` when it is non-empty. Underscores become
    // hyphens, and ".UTF-8" or "@euro" suffixes are dropped. "C", or no setting at all, gives
    // "en", and repeats collapse, so "en:en" gives one "en".
    const Case cases[] = {
        {"zh_CN:en_US", "de_DE.UTF-8", {"zh-CN", "en-US"}},
        {nullptr, "zh_CN.UTF-8", {"zh-CN"}},
        {"", "fr_FR@euro", {"fr-FR"}},
        {nullptr, "C", {"en"}},
        {nullptr, nullptr, {"en"}},
        {"en:en", nullptr, {"en"}},
    };
    for (const Case& c : cases) {
        // Declared inside the loop so that every case restores all three variables before the next
        // one sets them.
        ScopedVariable dataHome("XDG_DATA_HOME", data.c_str());
        ScopedVariable language("LANGUAGE", c.language);
        ScopedVariable lang("LANG", c.lang);
        // Known before the environment is made, and nothing made for it.
        EXPECT_EQ(AppEnvironment::homeFor({}), home);
        AppEnvironment env;
        EXPECT_EQ(env.home(), home);
        EXPECT_EQ(env.device().preferredLanguages, c.expected)
            << (c.language ? c.language : "-") << " " << (c.lang ? c.lang : "-");
        // A plain `AppEnvironment` has no manual clock, unlike the one `TestEnvironment` provides.
        EXPECT_EQ(env.manualClock(), nullptr);
    }
    std::filesystem::remove_all(data);
}

TEST(AppEnvironment, DropsSingletonsNewestFirstWithTheEnvironment) {
    std::vector<std::string> order;
    struct First {
        explicit First(std::vector<std::string>* log) : order(log) {}
        std::vector<std::string>* order;
        ~First() { order->push_back("first"); }
    };
    struct Second {
        explicit Second(std::vector<std::string>* log) : order(log) {}
        std::vector<std::string>* order;
        ~Second() { order->push_back("second"); }
    };
    {
        testsupport::TestEnvironment environment;
        AppEnvironment& env = environment.env();
        // The factory runs only on the first request for a type. The later request below passes a
        // failing factory and must get the same object back.
        First& first = env.singleton<First>([&] { return std::make_shared<First>(&order); });
        env.singleton<Second>([&] { return std::make_shared<Second>(&order); });
        EXPECT_EQ(&env.singleton<First>([&]() -> std::shared_ptr<First> {
            ADD_FAILURE() << "made twice";
            return nullptr;
        }),
                  &first);
        // Nothing is destroyed while the environment lives.
        EXPECT_TRUE(order.empty());
    }
    // `Second` was made last, so it is dropped first.
    EXPECT_EQ(order, (std::vector<std::string>{"second", "first"}));
    EXPECT_FALSE(AppEnvironment::exists());
}
