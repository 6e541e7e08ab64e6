/*
 * Gives each test its own AppEnvironment: the constructor makes a temporary home when none is
 * passed, turns on a manual clock and sets a random bundle identifier, and the destructor releases
 * the environment before it deletes that home.
 */
#include "tests/support/TestEnvironment.h"

#include <cstdlib>
#include <random>
#include <system_error>

#include "platform/foundation/RunLoop.h"

namespace testsupport {

namespace fs = std::filesystem;

fs::path makeTemporaryFolder() {
    std::string pattern = (fs::temp_directory_path() / "marlevo-test-XXXXXX").string();
    // mkdtemp rewrites the X characters of the pattern in place, so the returned path is the
    // folder it made; on failure the test is marked failed and a fallback path that was never
    // created is returned.
    if (::mkdtemp(pattern.data()) == nullptr) {
        ADD_FAILURE() << "cannot make a temporary folder";
        return fs::temp_directory_path() / "marlevo-test-fallback";
    }
    return pattern;
}

namespace {

std::string uniqueSuffix() {
    std::random_device device;
    return std::to_string(device()) + std::to_string(device());
}

}  // namespace

TestEnvironment::TestEnvironment(fs::path home) {
    if (home.empty()) {
        ownedHome_ = makeTemporaryFolder();
        home = ownedHome_;
    }
    platform::AppEnvironment::Options options;
    options.home = home;
    options.resources = MARLEVO_SOURCE_RESOURCES;
    options.manualClock = true;
    env_ = std::make_unique<platform::AppEnvironment>(options);
    env_->bundle().identifier = "com.marlevo.test." + uniqueSuffix();
}

TestEnvironment::~TestEnvironment() {
    // The environment is released first so it lets go of the home before the home is removed; only
    // a home this object made is deleted, and errors are ignored.
    env_.reset();
    if (!ownedHome_.empty()) {
        std::error_code ignored;
        fs::remove_all(ownedHome_, ignored);
    }
}

platform::RunLoop& TestEnvironment::loop() {
    return env_->mainLoop();
}

void TestEnvironment::advance(double seconds) {
    env_->mainLoop().advance(seconds);
}

}  // namespace testsupport
