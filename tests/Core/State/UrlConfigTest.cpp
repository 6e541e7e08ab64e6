/*
 * Tests the base URL override under the test environment. baseUrl first comes from the
 * configuration file, setBaseUrlOverride replaces it with an accepted http or https URL, and
 * nullopt clears it. Accepted overrides come back with the scheme lowercased and a trailing slash
 * added, while refused ones return false and keep the previous base. A second test shows that an
 * override does not outlive the TestEnvironment it was set in.
 */
#include "src/Core/State/UrlConfig.h"

#include <gtest/gtest.h>

#include "tests/support/TestEnvironment.h"

namespace marlevo {
namespace {

using UrlConfigTest = testsupport::EnvironmentTest;

TEST_F(UrlConfigTest, AServerOverrideTakesThePlaceOfTheFilesBaseUntilItIsCleared) {
    const auto fromFile = UrlConfig::baseUrl();
    ASSERT_TRUE(fromFile);

    EXPECT_TRUE(UrlConfig::setBaseUrlOverride("http://127.0.0.1:41234"));
    EXPECT_EQ(UrlConfig::baseUrl(), "http://127.0.0.1:41234/");
    EXPECT_TRUE(UrlConfig::setBaseUrlOverride("HTTPS://example.test/app"));
    EXPECT_EQ(UrlConfig::baseUrl(), "https://example.test/app/");

    // Refused overrides change nothing.
    for (const char* bad :
         {"", "not a url", "ftp://example.test/", "file:///etc/passwd", "javascript:alert(1)"}) {
        // Each refused input leaves the last accepted override in place, not the file's base.
        EXPECT_FALSE(UrlConfig::setBaseUrlOverride(bad)) << bad;
        EXPECT_EQ(UrlConfig::baseUrl(), "https://example.test/app/") << bad;
    }

    EXPECT_TRUE(UrlConfig::setBaseUrlOverride(std::nullopt));
    EXPECT_EQ(UrlConfig::baseUrl(), fromFile);
}

TEST(UrlConfigOverrideTest, AnOverrideEndsWithItsAppEnvironment) {
    {
        testsupport::TestEnvironment environment;
        ASSERT_TRUE(UrlConfig::setBaseUrlOverride("http://127.0.0.1:1/"));
    }
    // A fresh environment, made after the first one is destroyed, must not see the override set
    // inside the first.
    testsupport::TestEnvironment environment;
    EXPECT_NE(UrlConfig::baseUrl(), "http://127.0.0.1:1/");
}

}  // namespace
}  // namespace marlevo
