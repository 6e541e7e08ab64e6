// The server holds under abuse: each bad request is refused (or the slow client dropped) and a
// normal request on another connection is still answered.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/tools/demo-server/DemoServerHarness.h"
#include "tests/tools/demo-server/RawConnection.h"

namespace {

using demotest::DemoServerHarness;
using demotest::RawConnection;
using demotest::updateCheckRequest;
using demotest::WireReply;
using namespace std::chrono_literals;

// Fixture whose helper checks that the server still works after each abuse: a fresh connection
// sends an update check for the registered signature and must get a 200 whose body holds
// "STATE":0.
class DemoAbuseTest : public testsupport::EnvironmentTest {
protected:
    // An update check on a connection of its own is answered with "STATE" 0.
    static void expectServed(DemoServerHarness& harness, const std::string& signature) {
        RawConnection normal(harness.server().port());
        ASSERT_TRUE(normal.send(updateCheckRequest(signature)));
        const WireReply reply = normal.readReply();
        EXPECT_EQ(reply.status, 200);
        EXPECT_NE(reply.body.find("\"STATE\":0"), std::string::npos) << reply.body;
    }
};

TEST_F(DemoAbuseTest, BadRequestsAreRefusedAndTheirConnectionsClosed) {
    DemoServerHarness harness(environment_);
    const std::string signature = harness.registerDevice();
    // Shared request line and Host header; the cases built on it add the part that breaks a limit.
    const std::string post = "POST /mobile/common HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    std::string endlessChunks = post + "Transfer-Encoding: chunked\r\n\r\n";
    for (int i = 0; i < 12; ++i) {  // 96 KiB and no last chunk
        // Chunk sizes are hex, so each "2000" chunk carries 8192 bytes; eight of them make exactly
        // 65536, the ninth crosses 64 KiB, and no zero-length chunk is ever sent.
        endlessChunks += "2000\r\n" + std::string(0x2000, 'a') + "\r\n";
    }
    struct Case {
        const char* what;
        std::string bytes;
        int status;
    };
    const std::vector<Case> cases = {
        {"a declared body past 64 KiB", post + "Content-Length: 65537\r\n\r\n" + std::string(65537, 'a'),
         413},
        {"a chunked body past 64 KiB without an end", endlessChunks, 413},
        {"headers past 16 KiB", post + "X-Filler: " + std::string(17 * 1024, 'h') + "\r\n\r\n", 431},
        {"a hundred and one headers",
         [&] {
             std::string many = post;
             for (int i = 0; i < 101; ++i) {
                 many += "X-H" + std::to_string(i) + ": v\r\n";
             }
             return many + "\r\n";
         }(),
         431},
        {"a line of garbage", "\x16\x03\x01\x02\x01 garbage\r\n\r\n", 400},
        {"another protocol's preface", "PRI * HTTP/2.0\r\n\r\nSM\r\n\r\n", 505},
        {"a body framed twice", post + "Content-Length: 4\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n",
         400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RawConnection abuser(harness.server().port());
        abuser.send(c.bytes);  // the server may close before it has all of it
        EXPECT_EQ(abuser.readReply().status, c.status);
        // The refusal must also end the connection; then a separate, well-formed request shows the
        // server is still serving.
        EXPECT_TRUE(abuser.waitUntilClosed());
        expectServed(harness, signature);
    }
}

// Two workers and a 3-second request deadline face eight connections that stop partway through a
// request; if a partial request held a worker, the normal requests below would wait behind them.
TEST_F(DemoAbuseTest, SlowClientsHoldNoWorkerAndAreDroppedAtTheirDeadline) {
    auto options = demotest::memoryOptions();
    options.http.workers = 2;
    options.http.requestTimeout = 3s;
    DemoServerHarness harness(environment_, options);
    const std::string signature = harness.registerDevice();
    struct Slow {
        const char* what;
        std::string sent;
    };
    const std::vector<Slow> slow = {
        {"one byte of a request line", "P"},
        {"a request line and part of a header", "POST /mobile/common HTTP/1.1\r\nHost: 1"},
        {"eight lines of garbage",
         [] {
             std::string lines;
             for (int i = 0; i < 8; ++i) {
                 lines += "garbage\r\n";
             }
             return lines;
         }()},
        {"a head and part of its body",
         "POST /mobile/common HTTP/1.1\r\nContent-Length: 100\r\n\r\nADAPTER="},
    };
    // Twice as many as there are workers, for each kind.
    std::vector<std::unique_ptr<RawConnection>> clients;
    // Two rounds over the four kinds give eight held connections, pushed kind by kind, so client i
    // has kind i % 4: client 5 is the second kind.
    for (int round = 0; round < 2; ++round) {
        for (const Slow& s : slow) {
            clients.push_back(std::make_unique<RawConnection>(harness.server().port()));
            ASSERT_TRUE(clients.back()->send(s.sent)) << s.what;
        }
    }
    // Both normal requests must be answered while all eight slow ones are still open, which relies
    // on them finishing well inside the 3-second deadline.
    expectServed(harness, signature);
    expectServed(harness, signature);
    for (std::size_t i = 0; i < clients.size(); ++i) {
        SCOPED_TRACE(slow[i % slow.size()].what);
        EXPECT_FALSE(clients[i]->closedByServer()) << "served while the slow ones still wait";
    }
    // After the deadline each slow client is closed, and what it received must begin with a 408
    // status line: rfind from position 0 only matches at the start.
    for (std::size_t i = 0; i < clients.size(); ++i) {
        SCOPED_TRACE(slow[i % slow.size()].what);
        EXPECT_TRUE(clients[i]->waitUntilClosed());
        EXPECT_EQ(clients[i]->received().rfind("HTTP/1.1 408 ", 0), 0u) << clients[i]->received();
    }
}

// With a 300 ms idle time, a connection that never sends anything is closed with no bytes written
// to it, and one that got a reply is kept only until its idle time runs out.
TEST_F(DemoAbuseTest, IdleConnectionsCloseAfterTheirTime) {
    auto options = demotest::memoryOptions();
    options.http.idleTimeout = 300ms;
    DemoServerHarness harness(environment_, options);
    const std::string signature = harness.registerDevice();

    RawConnection silent(harness.server().port());
    EXPECT_TRUE(silent.waitUntilClosed());
    EXPECT_EQ(silent.received(), "");

    RawConnection kept(harness.server().port());
    ASSERT_TRUE(kept.send(updateCheckRequest(signature)));
    EXPECT_EQ(kept.readReply().status, 200);
    EXPECT_TRUE(kept.waitUntilClosed()) << "kept alive for the idle time, then closed";
}

// Three requests arrive in a single write; the server must answer them in order on the same
// connection, the two update checks each marked keep-alive and the download page third.
TEST_F(DemoAbuseTest, KeptAliveConnectionsAnswerRequestsSentBackToBack) {
    DemoServerHarness harness(environment_);
    const std::string signature = harness.registerDevice();
    RawConnection client(harness.server().port());
    ASSERT_TRUE(client.send(updateCheckRequest(signature) + updateCheckRequest(signature) +
                            "GET /download HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
    for (int i = 0; i < 2; ++i) {
        const WireReply reply = client.readReply();
        EXPECT_EQ(reply.status, 200);
        EXPECT_EQ(reply.header("Connection"), "keep-alive");
        EXPECT_NE(reply.body.find("\"STATE\":0"), std::string::npos);
    }
    EXPECT_EQ(client.readReply().status, 200);
    ASSERT_TRUE(client.send(updateCheckRequest(signature)));
    EXPECT_EQ(client.readReply().status, 200) << "the same connection takes the next request";

    // A client that asks before it sends its body is told to go on.
    const std::string request = updateCheckRequest(signature);
    // headEnd points at the blank line, so the head is cut before its last CRLF; appending
    // "\r\nExpect: 100-continue\r\n\r\n" ends the last header, adds Expect and closes the head
    // again, and headEnd + 4 skips the four bytes of the blank line to leave only the body.
    const std::size_t headEnd = request.find("\r\n\r\n");
    ASSERT_TRUE(client.send(request.substr(0, headEnd) + "\r\nExpect: 100-continue\r\n\r\n"));
    // The interim 100 must arrive before any body is sent; the final 200 comes only after the
    // body.
    EXPECT_EQ(client.readReply().status, 100);
    ASSERT_TRUE(client.send(request.substr(headEnd + 4)));
    const WireReply reply = client.readReply();
    EXPECT_EQ(reply.status, 200);
    EXPECT_NE(reply.body.find("\"STATE\":0"), std::string::npos);
}

// A per-address cap of 3: three connections are held open after their 200, then a fourth from the
// same address gets 503 and is closed.
TEST_F(DemoAbuseTest, ConnectionsPerClientAddressAreCapped) {
    auto options = demotest::memoryOptions();
    options.http.maxConnectionsPerAddress = 3;
    DemoServerHarness harness(environment_, options);
    const std::string page = "GET /download HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    std::vector<std::unique_ptr<RawConnection>> held;
    for (int i = 0; i < 3; ++i) {
        held.push_back(std::make_unique<RawConnection>(harness.server().port()));
        ASSERT_TRUE(held.back()->send(page));
        EXPECT_EQ(held.back()->readReply().status, 200);
    }
    RawConnection fourth(harness.server().port());
    fourth.send(page);
    EXPECT_EQ(fourth.readReply().status, 503);
    EXPECT_TRUE(fourth.waitUntilClosed());

    // Once one of them goes, a new connection is taken (as soon as the server has seen it go).
    held.pop_back();
    // The dropped connection frees a place only once the server has seen the close, so attempts
    // repeat, up to 1000 times, and each attempt's connection is waited out before the next one
    // opens.
    int status = 0;
    for (int attempt = 0; attempt < 1000 && status != 200; ++attempt) {
        RawConnection again(harness.server().port());
        again.send(page);
        status = again.readReply().status;
        again.waitUntilClosed();
    }
    EXPECT_EQ(status, 200);
}

// Connections held one after another from each source address, each served; then one more from
// the last of them, which is refused with a 503 and closed.
void holdThenOneRefused(int port, const std::vector<std::pair<std::string, int>>& steps,
                        std::vector<std::unique_ptr<RawConnection>>& held) {
    // steps are (source address, count) pairs taken in order, and every held connection must be
    // answered 200.
    const std::string page = "GET /download HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    for (const auto& [source, count] : steps) {
        SCOPED_TRACE(source);
        for (int i = 0; i < count; ++i) {
            held.push_back(std::make_unique<RawConnection>(port, source));
            ASSERT_TRUE(held.back()->send(page)) << i;
            ASSERT_EQ(held.back()->readReply().status, 200) << "connection " << i + 1 << " of " << source;
        }
    }
    // The extra connection comes from the last step's address; as a local it is gone when the
    // helper returns, so it holds no place afterwards.
    RawConnection refused(port, steps.back().first);
    refused.send(page);
    EXPECT_EQ(refused.readReply().status, 503) << "one more from " << steps.back().first;
    EXPECT_TRUE(refused.waitUntilClosed());
}

TEST_F(DemoAbuseTest, OneAddressHoldsAtMostSixtyFourConnectionsAndAnotherIsStillServed) {
    DemoServerHarness harness(environment_);
    std::vector<std::unique_ptr<RawConnection>> held;
    holdThenOneRefused(harness.server().port(), {{"127.0.0.2", 64}}, held);
    RawConnection other(harness.server().port(), "127.0.0.3");
    ASSERT_TRUE(other.send("GET /download HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
    EXPECT_EQ(other.readReply().status, 200);
}

TEST_F(DemoAbuseTest, TheLastQuarterOfConnectionsIsKeptForAddressesHoldingFewerThanEight) {
    auto options = demotest::memoryOptions();
    options.http.maxConnections = 40;
    DemoServerHarness harness(environment_, options);
    const int port = harness.server().port();
    std::vector<std::unique_ptr<RawConnection>> held;
    // 30 of 40 taken by one address: the other 10 are kept for addresses holding fewer than 8.
    holdThenOneRefused(port, {{"127.0.0.2", 30}}, held);
    holdThenOneRefused(port, {{"127.0.0.3", 8}}, held);
    // The last 2, then the cap of all connections.
    holdThenOneRefused(port, {{"127.0.0.4", 2}}, held);
    // The server now holds 40, so even an address holding none is refused.
    RawConnection fifth(port, "127.0.0.5");
    fifth.send("GET /download HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    EXPECT_EQ(fifth.readReply().status, 503);

    // One of the few-holding address's goes: a newcomer gets its place.
    held.pop_back();
    int status = 0;
    for (int attempt = 0; attempt < 1000 && status != 200; ++attempt) {
        RawConnection again(port, "127.0.0.6");
        again.send("GET /download HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
        status = again.readReply().status;
        again.waitUntilClosed();
    }
    EXPECT_EQ(status, 200);
}

// Four addresses that keep opening connections past their own limit, and keep them open, take no
// more than their limit of the server: each refused connection is closed at once and counts against
// nothing, so a fifth address is served on the main port and on the package port alike.
TEST_F(DemoAbuseTest, AddressesChurningPastTheirLimitLeaveRoomForAnotherAddress) {
    auto options = demotest::memoryOptions();
    options.http.maxConnections = 40;
    options.http.maxConnectionsPerAddress = 4;
    DemoServerHarness harness(environment_, options);
    const WireReply redirect = [&] {
        RawConnection main(harness.server().port());
        main.send("GET /downloads/marlevo-1m.ipa HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        return main.readReply();
    }();
    ASSERT_EQ(redirect.status, 302);
    const std::string location = redirect.header("Location");
    const std::string start = "http://127.0.0.1:";
    ASSERT_EQ(location.rfind(start, 0), 0U) << location;
    const int packagePort = std::stoi(location.substr(start.size()));

    struct Port {
        const char* name;
        int port;
        const char* request;
        int status;
    };
    // On the package port a Range of bytes 0-9 is asked, so a served request answers 206.
    const std::vector<Port> ports = {
        {"main", harness.server().port(), "GET /download HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", 200},
        {"packages", packagePort,
         "GET /downloads/marlevo-1m.ipa HTTP/1.1\r\nHost: 127.0.0.1\r\nRange: bytes=0-9\r\n\r\n", 206},
    };
    for (const Port& port : ports) {
        SCOPED_TRACE(port.name);
        std::vector<std::unique_ptr<RawConnection>> held;
        // Each of four addresses: its 4 connections served, then 25 more that it keeps open.
        for (const char* source : {"127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.5"}) {
            for (int i = 0; i < 4; ++i) {
                held.push_back(std::make_unique<RawConnection>(port.port, source));
                ASSERT_TRUE(held.back()->send(port.request));
                ASSERT_EQ(held.back()->readReply().status, port.status) << source << " " << i;
            }
            for (int i = 0; i < 25; ++i) {
                held.push_back(std::make_unique<RawConnection>(port.port, source));
                held.back()->send(port.request);
            }
        }
        RawConnection fifth(port.port, "127.0.0.6");
        fifth.send(port.request);
        EXPECT_EQ(fifth.readReply().status, port.status);
    }
}

TEST_F(DemoAbuseTest, LinksComeFromTheConfiguredAddressNeverFromTheHostHeader) {
    struct Case {
        const char* publicUrl;  // "": where the server listens
    };
    for (const Case& c : {Case{""}, Case{"http://demo.example:8080/shop/"}}) {
        SCOPED_TRACE(c.publicUrl);
        auto options = demotest::memoryOptions();
        options.publicUrl = c.publicUrl;
        DemoServerHarness harness(environment_, options);
        const std::string signature = harness.registerDevice();
        // An empty publicUrl, seen by its first character being '\0', falls back to the harness's
        // own base URL.
        const std::string base = *c.publicUrl != '\0' ? std::string(c.publicUrl) : harness.baseUrl();

        RawConnection client(harness.server().port());
        ASSERT_TRUE(client.send(updateCheckRequest(signature, "evil.example")));
        const WireReply update = client.readReply();
        EXPECT_NE(update.body.find("\"DOWNURL\":\"" + base + "download\""), std::string::npos) << update.body;
        for (const char* page : {"/appShareAction?id=p2001", "/article_view?id=n1001&share=Y"}) {
            SCOPED_TRACE(page);
            ASSERT_TRUE(client.send(std::string("GET ") + page + " HTTP/1.1\r\nHost: evil.example\r\n\r\n"));
            const WireReply reply = client.readReply();
            EXPECT_EQ(reply.status, 200);
            EXPECT_EQ(reply.body.find("evil.example"), std::string::npos);
            EXPECT_NE(reply.body.find(base), std::string::npos);
        }
    }
}

TEST_F(DemoAbuseTest, PackagesAreServedByByteRange) {
    DemoServerHarness harness(environment_);
    RawConnection client(harness.server().port());
    struct Case {
        const char* range;
        int status;
        const char* contentRange;
        std::size_t size;
    };
    // A package is 256 KiB.
    for (const Case& c : {Case{"bytes=100-199", 206, "bytes 100-199/262144", 100},
                          Case{"bytes=262000-", 206, "bytes 262000-262143/262144", 144},
                          Case{"bytes=-10", 206, "bytes 262134-262143/262144", 10},
                          Case{"bytes=262144-", 416, "bytes */262144", 0}, Case{"", 200, "", 262144}}) {
        SCOPED_TRACE(c.range);
        std::string request = "GET /packages/p2001.ipa HTTP/1.1\r\nHost: a\r\n";
        if (*c.range != '\0') {
            request += std::string("Range: ") + c.range + "\r\n";
        }
        ASSERT_TRUE(client.send(request + "\r\n"));
        const WireReply reply = client.readReply();
        EXPECT_EQ(reply.status, c.status);
        EXPECT_EQ(reply.header("Content-Range"), c.contentRange);
        EXPECT_EQ(reply.body.size(), c.size);
    }
}

}  // namespace
