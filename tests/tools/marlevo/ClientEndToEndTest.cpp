// The client itself, started as the console starts it, against the demo server: a person's first
// session, run as a script.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "tests/tools/marlevo/DemoSession.h"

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
    DemoSession session;
    const fs::path picture = session.environment().home() / "shell.png";
    const DemoSession::Outcome outcome = session.run(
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

    EXPECT_EQ(outcome.code, 0) << outcome.err << outcome.out;
    EXPECT_NE(outcome.out.find("AdministrateViewController"), std::string::npos) << outcome.out;
    EXPECT_EQ(pngSize(picture), std::make_pair(640, 1136));
}

}  // namespace
}  // namespace marlevo::console
