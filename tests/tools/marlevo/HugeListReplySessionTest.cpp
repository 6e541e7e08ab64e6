// A server that answers every list with a million rows more than asked for: the client, started as
// the console starts it, keeps the page each list asked for, says in its log what it dropped, and
// goes on working through the tabs.

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "platform/foundation/Log.h"
#include "src/Core/State/UrlConfig.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/TestEnvironment.h"
#include "tools/marlevo/Client.h"

namespace marlevo::console {
namespace {

using testsupport::FixtureReply;

FixtureReply json(const std::string& body) {
    return FixtureReply(200, "text/html", body);
}

// 25 rows named by their place (an app, an article and a category each), then `empties` empty rows.
std::string hugeList(int empties) {
    std::string out = R"({"STATE":0,"TOTAL_COUNT":1,"DATAS":[)";
    for (int i = 0; i < 25; ++i) {
        const std::string n = std::to_string(i);
        out += R"({"ID":"x)" + n + R"(","APP_NAME":"应用)" + n + R"(","TITLE":"标题)" + n +
               R"(","NAME":"类别)" + n + R"(","CREATE_TIME":"2026-12-14 10:00:00"},)";
    }
    out.reserve(out.size() + static_cast<std::size_t>(empties) * 3 + 2);
    for (int i = 0; i < empties; ++i) {
        out += i ? ",{}" : "{}";
    }
    return out + "]}";
}

TEST(HugeListReplySessionTest, EveryListKeepsItsPageAndTheTabsGoOn) {
    testsupport::FixtureServer server;
    server.reply("mobile/common", "MT1001", json(R"({"STATE":0,"SIGNATURE":"sig-1"})"));
    server.reply("mobile/common", "MT1002", json(R"({"STATE":0,"UPDATEFLG":"A"})"));
    // A million empty rows after the named ones: 3 MB, well inside the reply cap.
    server.setDefaultReply(json(hugeList(1000000)));
    testsupport::TestEnvironment environment;
    ASSERT_TRUE(UrlConfig::setBaseUrlOverride(server.url()));
    platform::LogCapture log;

    std::istringstream in(
        "expect 首页\n"
        "tab 1\n"
        "expect 标题0\n"
        "tab 2\n"
        "expect 应用0\n"
        "scroll end\n"
        "expect 应用19\n"
        "tab 0\n"
        "quit\n");
    std::ostringstream out;
    std::ostringstream err;
    const int code = runScript(clientDelegate(), in, "huge.script", out, err, clientSettings());

    EXPECT_EQ(code, 0) << err.str() << out.str();
    // The Apps tab's list holds the 20 rows its page asked for: the 21st is nowhere.
    EXPECT_EQ(out.str().find("应用20"), std::string::npos) << out.str();
    for (const char* line : {"KVR4115 reply brought 1000025 rows, 10 asked for: the rows past 10 are dropped",
                             "KVR4112 reply brought 1000025 rows, 20 asked for: the rows past 20 are dropped",
                             "KVR3105 reply brought 1000025 rows, 20 asked for: the rows past 20 are dropped",
                             "KVR4111 reply brought 1000025 rows, 10000 asked for: the rows past 10000 are "
                             "dropped"}) {
        EXPECT_TRUE(log.contains(line)) << line;
    }
}

}  // namespace
}  // namespace marlevo::console
