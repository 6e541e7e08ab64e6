// The client itself, started as the console starts it, against the demo server: a person's first
// session, run as a script.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "src/Core/State/UrlConfig.h"
#include "tests/support/TestEnvironment.h"
#include "tools/demo-server/DemoServer.h"
#include "tools/marlevo/Client.h"

namespace marlevo::console {
namespace {

namespace fs = std::filesystem;

// The width and height a PNG file's header gives, or {0, 0}.
std::pair<int, int> pngSize(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    unsigned char bytes[24] = {};
    if (!in.read(reinterpret_cast<char*>(bytes), sizeof bytes) || bytes[1] != 'P' || bytes[12] != 'I') {
        return {0, 0};
    }
    auto bigEndian = [&](int at) {
        return (bytes[at] << 24) | (bytes[at + 1] << 16) | (bytes[at + 2] << 8) | bytes[at + 3];
    };
    return {bigEndian(16), bigEndian(20)};
}

TEST(ClientEndToEndTest, LaunchesIntoTheShellTabsThroughItAndSnapsTheWindow) {
    demo::ServerOptions options;
    options.port = 0;
    options.memory = true;
    options.dataDir = demo::ServerOptions::defaultDataDir();
    demo::DemoServer server(options, [](const std::string&, const std::string&) {});
    server.start();
    // Made after the server so that it ends first: the client's connections close before the
    // server stops.
    testsupport::TestEnvironment environment;
    ASSERT_TRUE(UrlConfig::setBaseUrlOverride(server.baseUrl()));

    const fs::path picture = environment.home() / "shell.png";
    std::istringstream script(
        "expect 首页\n"
        "tab 1\n"
        "expect 资讯\n"
        "tab 2\n"
        "tab 3\n"
        "tab 0\n"
        "snap " +
        picture.string() +
        "\n"
        "quit\n");
    std::ostringstream out;
    std::ostringstream err;
    const int code = runScript(clientDelegate(), script, "session.script", out, err, clientSettings());

    EXPECT_EQ(code, 0) << err.str() << out.str();
    EXPECT_NE(out.str().find("AdministrateViewController"), std::string::npos) << out.str();
    EXPECT_EQ(pngSize(picture), std::make_pair(640, 1136));
}

}  // namespace
}  // namespace marlevo::console
