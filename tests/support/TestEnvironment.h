#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "platform/foundation/AppEnvironment.h"

namespace platform {
class RunLoop;
}

namespace testsupport {

// A new empty folder under the system's temporary folder.
std::filesystem::path makeTemporaryFolder();

// A fresh app environment for one test: a temporary home folder (removed afterwards unless the
// test passed its own), a manual clock, the source Resources folder and a bundle identifier of its
// own, so tests running in parallel never share a file or a keychain item.
class TestEnvironment {
public:
    explicit TestEnvironment(std::filesystem::path home = {});
    ~TestEnvironment();
    TestEnvironment(const TestEnvironment&) = delete;
    TestEnvironment& operator=(const TestEnvironment&) = delete;

    platform::AppEnvironment& env() { return *env_; }
    platform::RunLoop& loop();
    const std::filesystem::path& home() const { return env_->home(); }
    // Moves the manual clock, running what falls due.
    void advance(double seconds);

private:
    std::filesystem::path ownedHome_;
    std::unique_ptr<platform::AppEnvironment> env_;
};

// Base for tests that need an environment.
class EnvironmentTest : public ::testing::Test {
protected:
    TestEnvironment environment_;
};

}  // namespace testsupport
