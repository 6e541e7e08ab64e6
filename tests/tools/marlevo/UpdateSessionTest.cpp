// A newer version on the server, offered at launch: "升级" has the system open the update's
// address and the app end the client. The console says so, and a script's commands after it are
// counted as not run.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/TestEnvironment.h"
#include "tests/tools/marlevo/DemoSession.h"
#include "tests/tools/marlevo/UpdateData.h"

namespace marlevo::console {
namespace {

TEST(UpdateSessionTest, UpgradeOpensTheAddressAndEndsTheScriptNamingWhatDidNotRun) {
    const std::filesystem::path data = testsupport::makeTemporaryFolder();
    demo::ServerOptions options = DemoSession::inMemory();
    options.dataDir = newerVersionData(data);
    DemoSession session(options);
    const DemoSession::Outcome outcome = session.run(
        "expect 最新版本:1.2.0\n"
        "alert 升级\n"
        "# a comment and a quit are not commands left\n"
        "tab 0\n"
        "quit\n");

    EXPECT_EQ(outcome.code, 1) << outcome.err << outcome.out;
    EXPECT_NE(outcome.out.find("system opens: " + session.server().baseUrl()), std::string::npos)
        << outcome.out;
    EXPECT_NE(outcome.out.find("the client has ended: the app quit (exit status 0)\n"), std::string::npos)
        << outcome.out;
    EXPECT_EQ(outcome.out.find("> tab 0"), std::string::npos) << outcome.out;
    EXPECT_EQ(outcome.err,
              "session.script:2: the client has ended; the 1 command after this line did not run\n");
    std::filesystem::remove_all(data);
}

TEST(UpdateSessionTest, UpgradeAsTheLastCommandEndsTheScriptWithTheAppsStatus) {
    const std::filesystem::path data = testsupport::makeTemporaryFolder();
    demo::ServerOptions options = DemoSession::inMemory();
    options.dataDir = newerVersionData(data);
    DemoSession session(options);
    const DemoSession::Outcome outcome = session.run(
        "expect 最新版本:1.2.0\n"
        "alert 升级\n"
        "quit\n");

    EXPECT_EQ(outcome.code, 0) << outcome.err << outcome.out;
    EXPECT_NE(outcome.out.find("the client has ended: the app quit (exit status 0)\n"), std::string::npos)
        << outcome.out;
    EXPECT_EQ(outcome.err, "");
    std::filesystem::remove_all(data);
}

}  // namespace
}  // namespace marlevo::console
