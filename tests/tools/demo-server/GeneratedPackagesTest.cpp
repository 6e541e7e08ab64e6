/*
 * Tests generated download packages: files of fixed sizes whose bytes are computed from their name
 * and offset, served on a package port that the main port redirects to. Replies read straight off
 * the wire are compared with fill() output, and the tests also cover lengthOf(), the .sha256
 * digest file, parsing of the throttle option, a resumed DownloadTransfer ending in 416, slow
 * clients that must not stall the port, the redirect host under a public URL, and ETag/If-Range
 * and HEAD behaviour. Helpers find the package port from the main port's redirect and build Range
 * requests.
 */
#include "tools/demo-server/GeneratedPackages.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <thread>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/net/DownloadTransfer.h"
#include "tests/support/FileBytes.h"
#include "tests/tools/demo-server/DemoServerHarness.h"
#include "tests/tools/demo-server/RawConnection.h"
#include "tools/demo-server/ServerOptions.h"

using demotest::RawConnection;
using demotest::WireReply;
using marlevo::demo::GeneratedPackages;
using marlevo::demo::ServerOptions;

namespace {

using testsupport::readFile;
using testsupport::sha256Hex;
// The port the packages stream from, read off the main port's redirect.
int packagePort(demotest::DemoServerHarness& harness) {
    RawConnection main(harness.server().port());
    main.send("GET /downloads/marlevo-1m.ipa HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    const WireReply redirect = main.readReply();
    EXPECT_EQ(redirect.status, 302);
    const std::string location = redirect.header("Location");
    const std::string start = "http://127.0.0.1:";
    const std::size_t end = location.find("/downloads/marlevo-1m.ipa");
    // rfind(start, 0) == 0 tests for a prefix.
    if (location.rfind(start, 0) != 0 || end == std::string::npos) {
        ADD_FAILURE() << "redirected to " << location;
        return 0;
    }
    return std::stoi(location.substr(start.size(), end - start.size()));
}

// The expected body of any range, computed directly; every wire body below is compared with it.
std::string packageBytes(const std::string& name, std::uint64_t offset, std::size_t size) {
    std::string bytes(size, '\0');
    GeneratedPackages::fill(name, offset, bytes);
    return bytes;
}

// An empty ifRange sends no If-Range header, which the "" case of the If-Range test relies on.
std::string rangeRequest(const std::string& name, const std::string& range, const std::string& ifRange = "") {
    std::string request =
        "GET /downloads/" + name + " HTTP/1.1\r\nHost: 127.0.0.1\r\nRange: " + range + "\r\n";
    if (!ifRange.empty()) {
        request += "If-Range: " + ifRange + "\r\n";
    }
    return request + "\r\n";
}

TEST(GeneratedPackages, FourSizesWhoseBytesDependOnlyOnTheirOffset) {
    // Only the four package names have a length; an unknown name and the digest file of a package
    // have none.
    const std::vector<std::pair<std::string, std::optional<std::uint64_t>>> sizes = {
        {"marlevo-1m.ipa", 1048576},     {"marlevo-16m.ipa", 16777216},
        {"marlevo-256m.ipa", 268435456}, {"marlevo-1g.ipa", 1073741824},
        {"missing.ipa", std::nullopt},   {"marlevo-1m.ipa.sha256", std::nullopt},
    };
    for (const auto& [name, length] : sizes) {
        EXPECT_EQ(GeneratedPackages::lengthOf(name), length) << name;
    }
    // Filling from offset 37 must equal the tail of a fill from 0 (100 - 37 = 63 bytes), so any
    // range can be generated on its own.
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

    // The digest body is 64 hex characters, then two spaces, the name and a newline, the layout of
    // sha256sum.
    const demotest::RawReply digest = harness.rawGet("/downloads/marlevo-1m.ipa.sha256");
    EXPECT_EQ(digest.status, 200);
    ASSERT_GE(digest.body.size(), 64u);
    EXPECT_EQ(digest.body.substr(64), "  marlevo-1m.ipa\n");

    // The first 1000 bytes are written beforehand as a partial download that the transfer resumes
    // from byte 1000.
    std::string first(1000, '\0');
    GeneratedPackages::fill("marlevo-1m.ipa", 0, first);
    const auto file = environment.home() / "package";
    std::ofstream(file, std::ios::binary) << first;
    platform::DownloadTransfer transfer(environment.loop(), url, file);
    // What an earlier transfer kept of the package's first reply: its strong tag.
    transfer.setIfRange("\"p1-100000-marlevo-1m.ipa\"");
    transfer.setVersion("\"p1-100000-marlevo-1m.ipa\"");
    int ends = 0;
    std::optional<platform::DownloadError> error;
    transfer.setFinishedHandler([&](const std::optional<platform::DownloadError>& e) {
        ++ends;
        error = e;
    });
    // Every package reply publishes the digest and names the package by its strong tag.
    std::optional<platform::DownloadReply> reply;
    transfer.setReplyHandler([&](const platform::DownloadReply& told) { reply = told; });
    transfer.start();
    // ends counts calls of the finished handler, so 1 means the first run has ended.
    ASSERT_TRUE(environment.loop().runUntil([&] { return ends == 1; }, 30));
    EXPECT_FALSE(error);
    const std::string bytes = readFile(file);
    // The full length plus a matching digest shows the resumed bytes were appended right after the
    // 1000 kept ones.
    EXPECT_EQ(bytes.size(), 1048576u);
    EXPECT_EQ(sha256Hex(bytes), digest.body.substr(0, 64));
    ASSERT_TRUE(reply);
    // 206 rather than 200 shows the server sent only the rest.
    EXPECT_EQ(reply->status, 206);
    EXPECT_EQ(reply->sha256, std::optional<std::string>(digest.body.substr(0, 64)));
    EXPECT_EQ(reply->validator, std::optional<std::string>("\"p1-100000-marlevo-1m.ipa\""));

    // Asked again for the rest of a whole file: 416 "bytes */1048576", which is complete.
    transfer.start();
    // The second run must end without an error even though the server answers 416.
    ASSERT_TRUE(environment.loop().runUntil([&] { return ends == 2; }, 30));
    EXPECT_FALSE(error);
    EXPECT_EQ(readFile(file).size(), 1048576u);

    // Unknown names give 404 for both the package and its digest.
    EXPECT_EQ(harness.rawGet("/downloads/missing.ipa").status, 404);
    EXPECT_EQ(harness.rawGet("/downloads/missing.ipa.sha256").status, 404);
}

TEST(GeneratedPackages, TheThrottleIsAnOptionOfBytesASecond) {
    std::string error;
    // The option takes a positive whole number and defaults to 0; zero, a negative, text, a
    // fraction and a missing argument are all refused.
    const auto options = ServerOptions::parse({"--throttle", "4000000"}, error);
    ASSERT_TRUE(options) << error;
    EXPECT_EQ(options->throttle, 4000000);
    EXPECT_EQ(ServerOptions::parse({}, error)->throttle, 0);
    for (const char* bad : {"0", "-5", "fast", "1.5"}) {
        EXPECT_FALSE(ServerOptions::parse({"--throttle", bad}, error)) << bad;
    }
    EXPECT_FALSE(ServerOptions::parse({"--throttle"}, error));
}

// Clients that send a byte now and then hold no part of the package port: fetches on other
// connections are served while they trickle.
TEST(GeneratedPackages, ThePackagePortServesWhileSlowClientsTrickle) {
    // Uses the package port, not the main port, since that is where the slow clients connect.
    testsupport::TestEnvironment environment;
    demotest::DemoServerHarness harness(environment);
    const int port = packagePort(harness);
    ASSERT_NE(port, 0);

    // 48 slow clients from 12 addresses, each sending its request a byte at a time.
    const std::string slowRequest =
        "GET /downloads/marlevo-16m.ipa HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: " + std::string(200, 's') +
        "\r\n\r\n";
    std::vector<std::unique_ptr<RawConnection>> slow;
    for (int i = 0; i < 48; ++i) {
        slow.push_back(std::make_unique<RawConnection>(port, "127.0.7." + std::to_string(i % 12 + 1)));
        ASSERT_TRUE(slow.back()->connected());
        slow.back()->send(slowRequest.substr(0, 1));
    }
    std::atomic<bool> done{false};
    std::thread trickle([&] {
        // One byte every 100 ms to each client; the 200-byte header alone stretches a request past
        // 20 seconds unless done stops the thread first.
        for (std::size_t at = 1; at < slowRequest.size() && !done; ++at) {
            for (auto& client : slow) {
                client->send(slowRequest.substr(at, 1));  // may be refused once its time is up
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });

    struct Fetch {
        const char* range;
        int status;
        std::uint64_t offset;
        std::size_t size;
    };
    // Range arithmetic on 1048576 bytes: "-4096" is the last 4096 bytes, starting at 1044480;
    // "1048000-" is 576 bytes; "1048576-" starts at the end and gets 416 with an empty body,
    // matched by size 0.
    const std::vector<Fetch> fetches = {
        {"bytes=0-999", 206, 0, 1000},
        {"bytes=1000-1999", 206, 1000, 1000},
        {"bytes=524288-589823", 206, 524288, 65536},
        {"bytes=-4096", 206, 1044480, 4096},
        {"bytes=1048000-", 206, 1048000, 576},
        {"bytes=0-", 206, 0, 1048576},
        {"bytes=1048576-", 416, 0, 0},
    };
    int served = 0;
    for (const Fetch& fetch : fetches) {
        SCOPED_TRACE(fetch.range);
        // A patience that bounds a starved port, not a timing under test.
        RawConnection client(port, 10);
        ASSERT_TRUE(client.send(rangeRequest("marlevo-1m.ipa", fetch.range)));
        const WireReply reply = client.readReply();
        // Status 0 means nothing was read; the loop stops, since later fetches would wait the same
        // way.
        if (reply.status == 0) {
            ADD_FAILURE() << "no reply";
            break;
        }
        EXPECT_EQ(reply.status, fetch.status);
        EXPECT_EQ(reply.body, packageBytes("marlevo-1m.ipa", fetch.offset, fetch.size));
        // Counts only matching statuses, so the final check needs all 7 fetches answered as
        // expected.
        served += reply.status == fetch.status ? 1 : 0;
    }
    done = true;
    trickle.join();
    EXPECT_EQ(served, 7) << "of 7 fetches";
}

// With a public address, the main port sends a package to that address's host and the package
// port (plain http: the package port speaks nothing else), never to the address it listens on.
TEST(GeneratedPackages, TheRedirectToThePackagePortNamesThePublicHost) {
    // The cases cover no public address (loopback), a public path that is dropped, https becoming
    // http, and a bracketed IPv6 host, each with the public port 8080 replaced by the package
    // port.
    struct Case {
        const char* publicUrl;  // "": none
        const char* locationStart;
    };
    const std::vector<Case> cases = {
        {"", "http://127.0.0.1:"},
        {"http://192.168.1.5:8080/", "http://192.168.1.5:"},
        {"http://demo.example:8080/shop/", "http://demo.example:"},
        {"https://demo.example/", "http://demo.example:"},
        {"http://[fd00::5]:8080/", "http://[fd00::5]:"},
    };
    testsupport::TestEnvironment environment;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.publicUrl);
        auto options = demotest::memoryOptions();
        options.publicUrl = c.publicUrl;
        // A new server for each case, all in the same test environment.
        demotest::DemoServerHarness harness(environment, options);
        RawConnection main(harness.server().port());
        ASSERT_TRUE(main.send("GET /downloads/marlevo-16m.ipa HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
        const WireReply redirect = main.readReply();
        EXPECT_EQ(redirect.status, 302);
        const std::string location = redirect.header("Location");
        const std::size_t path = location.find("/downloads/marlevo-16m.ipa");
        ASSERT_EQ(location.rfind(c.locationStart, 0), 0U) << location;
        ASSERT_NE(path, std::string::npos) << location;
        // The port is the text between the expected prefix and the path. It must be all digits and
        // differ from the main port.
        const std::string port =
            location.substr(std::string(c.locationStart).size(), path - std::string(c.locationStart).size());
        ASSERT_FALSE(port.empty());
        ASSERT_EQ(port.find_first_not_of("0123456789"), std::string::npos) << location;
        EXPECT_NE(std::stoi(port), harness.server().port());

        // That port is the one the packages stream from.
        RawConnection packages(std::stoi(port));
        ASSERT_TRUE(packages.send(rangeRequest("marlevo-16m.ipa", "bytes=0-9")));
        const WireReply reply = packages.readReply();
        EXPECT_EQ(reply.status, 206);
        EXPECT_EQ(reply.body, packageBytes("marlevo-16m.ipa", 0, 10));
    }
}

// A package has a strong ETag of its own; a range asked under If-Range is sent only while that tag
// still matches, else the whole package comes (200), as it does for a date (packages have no
// Last-Modified).
TEST(GeneratedPackages, ARangeUnderIfRangeIsSentOnlyWhileTheETagMatches) {
    testsupport::TestEnvironment environment;
    demotest::DemoServerHarness harness(environment);
    const int port = packagePort(harness);
    ASSERT_NE(port, 0);
    // One connection carries every request below, so the server must keep it open between replies.
    RawConnection client(port);
    ASSERT_TRUE(client.send(rangeRequest("marlevo-1m.ipa", "bytes=0-9")));
    const WireReply first = client.readReply();
    const std::string etag = first.header("ETag");
    ASSERT_EQ(first.status, 206);
    ASSERT_GT(etag.size(), 2u);
    EXPECT_EQ(etag.front(), '"') << "a strong tag";
    EXPECT_EQ(etag.back(), '"');
    ASSERT_TRUE(client.send(rangeRequest("marlevo-16m.ipa", "bytes=0-9")));
    const std::string otherTag = client.readReply().header("ETag");
    EXPECT_NE(otherTag, etag) << "each package its own";
    EXPECT_FALSE(otherTag.empty());

    struct Case {
        std::string ifRange;
        int status;
        std::size_t size;
        const char* contentRange;
    };
    // A matching strong tag, or no If-Range at all, gives the 206 range. A foreign tag, another
    // package's tag, the weak form of this tag, or a date all give the whole package as 200 with
    // no Content-Range.
    const std::vector<Case> cases = {
        {etag, 206, 100, "bytes 100-199/1048576"},
        {"", 206, 100, "bytes 100-199/1048576"},
        {"\"not-this-package\"", 200, 1048576, ""},
        {otherTag, 200, 1048576, ""},
        {"W/" + etag, 200, 1048576, ""},
        {"Tue, 15 Dec 2026 07:00:00 GMT", 200, 1048576, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ifRange);
        ASSERT_TRUE(client.send(rangeRequest("marlevo-1m.ipa", "bytes=100-199", c.ifRange)));
        const WireReply reply = client.readReply();
        EXPECT_EQ(reply.status, c.status);
        EXPECT_EQ(reply.header("Content-Range"), c.contentRange);
        EXPECT_EQ(reply.header("ETag"), etag) << "the same tag on every reply";
        // A 206 body starts at byte 100; a 200 body starts at 0 and is the whole package.
        EXPECT_EQ(reply.body, packageBytes("marlevo-1m.ipa", c.status == 206 ? 100 : 0, c.size));
    }

    // HEAD: the length and the tag, no body.
    RawConnection head(port);
    // Connection: close makes the server end the connection, so received() then holds the entire
    // reply even though Content-Length announces 1048576 bytes that never follow.
    ASSERT_TRUE(
        head.send("HEAD /downloads/marlevo-1m.ipa HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n"));
    EXPECT_TRUE(head.waitUntilClosed());
    const std::string& headReply = head.received();
    EXPECT_EQ(headReply.rfind("HTTP/1.1 200 ", 0), 0u) << headReply;
    EXPECT_NE(headReply.find("\r\nContent-Length: 1048576\r\n"), std::string::npos) << headReply;
    EXPECT_NE(headReply.find("\r\nETag: " + etag + "\r\n"), std::string::npos) << headReply;
    // The reply must end right after the blank line that closes the headers.
    EXPECT_EQ(headReply.size(), headReply.find("\r\n\r\n") + 4) << "no body";
}

}  // namespace
