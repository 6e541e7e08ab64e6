#include "tools/demo-server/GeneratedPackages.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/foundation/RunLoop.h"
#include "platform/net/DownloadTransfer.h"
#include "tests/tools/demo-server/DemoServerHarness.h"
#include "tools/demo-server/ServerOptions.h"

using marlevo::demo::GeneratedPackages;
using marlevo::demo::ServerOptions;

namespace {

std::string sha256Hex(const std::string& bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < length; ++i) {
        out += kHex[digest[i] >> 4];
        out += kHex[digest[i] & 0x0F];
    }
    return out;
}

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(GeneratedPackages, FourSizesWhoseBytesDependOnlyOnTheirOffset) {
    const std::vector<std::pair<std::string, std::optional<std::uint64_t>>> sizes = {
        {"marlevo-1m.ipa", 1048576},     {"marlevo-16m.ipa", 16777216},
        {"marlevo-256m.ipa", 268435456}, {"marlevo-1g.ipa", 1073741824},
        {"missing.ipa", std::nullopt},   {"marlevo-1m.ipa.sha256", std::nullopt},
    };
    for (const auto& [name, length] : sizes) {
        EXPECT_EQ(GeneratedPackages::lengthOf(name), length) << name;
    }
    std::string whole(100, '\0');
    GeneratedPackages::fill("marlevo-1m.ipa", 0, whole);
    std::string tail(63, '\0');
    GeneratedPackages::fill("marlevo-1m.ipa", 37, tail);
    EXPECT_EQ(whole.substr(37), tail);
    std::string other(100, '\0');
    GeneratedPackages::fill("marlevo-16m.ipa", 0, other);
    EXPECT_NE(whole, other);
}

TEST(GeneratedPackages, AResumedDownloadEndsWithTheAnnouncedDigestAndACompleteFileGets416) {
    testsupport::TestEnvironment environment;
    demotest::DemoServerHarness harness(environment);
    const std::string url = harness.baseUrl() + "downloads/marlevo-1m.ipa";

    const demotest::RawReply digest = harness.rawGet("/downloads/marlevo-1m.ipa.sha256");
    EXPECT_EQ(digest.status, 200);
    ASSERT_GE(digest.body.size(), 64u);
    EXPECT_EQ(digest.body.substr(64), "  marlevo-1m.ipa\n");

    std::string first(1000, '\0');
    GeneratedPackages::fill("marlevo-1m.ipa", 0, first);
    const auto file = environment.home() / "package";
    std::ofstream(file, std::ios::binary) << first;
    platform::DownloadTransfer transfer(environment.loop(), url, file);
    int ends = 0;
    std::optional<platform::DownloadError> error;
    transfer.setFinishedHandler([&](const std::optional<platform::DownloadError>& e) {
        ++ends;
        error = e;
    });
    // Every package reply publishes the digest, and names the package's version by it.
    std::optional<platform::DownloadReply> reply;
    transfer.setReplyHandler([&](const platform::DownloadReply& told) { reply = told; });
    transfer.start();
    ASSERT_TRUE(environment.loop().runUntil([&] { return ends == 1; }, 30));
    EXPECT_FALSE(error);
    const std::string bytes = readFile(file);
    EXPECT_EQ(bytes.size(), 1048576u);
    EXPECT_EQ(sha256Hex(bytes), digest.body.substr(0, 64));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 206);
    EXPECT_EQ(reply->sha256, std::optional<std::string>(digest.body.substr(0, 64)));
    EXPECT_EQ(reply->validator, std::optional<std::string>("\"" + digest.body.substr(0, 64) + "\""));

    // Asked again for the rest of a whole file: 416 "bytes */1048576", which is complete.
    transfer.start();
    ASSERT_TRUE(environment.loop().runUntil([&] { return ends == 2; }, 30));
    EXPECT_FALSE(error);
    EXPECT_EQ(readFile(file).size(), 1048576u);

    EXPECT_EQ(harness.rawGet("/downloads/missing.ipa").status, 404);
    EXPECT_EQ(harness.rawGet("/downloads/missing.ipa.sha256").status, 404);
}

TEST(GeneratedPackages, TheThrottleIsAnOptionOfBytesASecond) {
    std::string error;
    const auto options = ServerOptions::parse({"--throttle", "4000000"}, error);
    ASSERT_TRUE(options) << error;
    EXPECT_EQ(options->throttle, 4000000);
    EXPECT_EQ(ServerOptions::parse({}, error)->throttle, 0);
    for (const char* bad : {"0", "-5", "fast", "1.5"}) {
        EXPECT_FALSE(ServerOptions::parse({"--throttle", bad}, error)) << bad;
    }
    EXPECT_FALSE(ServerOptions::parse({"--throttle"}, error));
}

}  // namespace
