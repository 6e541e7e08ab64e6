// A person reads the news against the demo server, as a console script: Home's banners and rows,
// an article and its read mark, the News tab, a category, the next category and older pages.

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "src/Core/State/UrlConfig.h"
#include "tests/support/TestEnvironment.h"
#include "tools/demo-server/DemoServer.h"
#include "tools/marlevo/Client.h"

namespace marlevo::console {
namespace {

TEST(FeedSessionTest, HomeNewsACategoryAndItsOlderPages) {
    demo::ServerOptions options;
    options.port = 0;
    options.memory = true;
    options.dataDir = demo::ServerOptions::defaultDataDir();
    demo::DemoServer server(options, [](const std::string&, const std::string&) {});
    server.start();
    // Made after the server so that it ends first.
    testsupport::TestEnvironment environment;
    ASSERT_TRUE(UrlConfig::setBaseUrlOverride(server.baseUrl()));

    std::istringstream script(
        "expect banner page 1/4  仓单质押融资服务上线\n"
        // Ten rows: three in view under the banners.
        "expect (7 more rows below)\n"
        "tap banner\n"
        "expect NewDetailViewController\n"
        "back\n"
        "row 2\n"
        "expect 物流资讯\n"
        "back\n"
        "expect 北方线路注意低温与限行  物流中心  12-11 08:45  (read)\n"
        "tab 1\n"
        "expect banner page 1/2  农产品专区上线\n"
        "expect [物流资讯 #2]\n"
        "tap 物流资讯\n"
        "expect NewsListViewController\n"
        "expect 冬季干线运输提示\n"
        "swipe left\n"
        "expect 仓单质押融资服务上线，最快当日放款\n"
        "scroll down\n"
        "scroll down\n"
        "scroll down\n"
        "scroll down\n"
        "scroll down\n"
        "scroll down\n"
        // The end of the first page: the last scroll pulled up the next twenty.
        "expect more rows below\n"
        "scroll down\n"
        "scroll down\n"
        "expect （第2\n"
        "quit\n");
    std::ostringstream out;
    std::ostringstream err;
    const int code = runScript(clientDelegate(), script, "feed.script", out, err, clientSettings());
    EXPECT_EQ(code, 0) << err.str() << out.str();
}

}  // namespace
}  // namespace marlevo::console
