// The fixture server itself, reached with bare libcurl calls so that its behaviour is checked
// independently of the client it serves.

#include "tests/support/FixtureServer.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/TestEnvironment.h"

using testsupport::FixtureFileOptions;
using testsupport::FixtureReply;
using testsupport::FixtureServer;
using testsupport::RecordedRequest;

namespace {

// Everything one libcurl transfer produced: the result code even when the transfer fails, the HTTP
// status curl parsed (0 when no status line arrived), the body and raw header bytes as the
// callbacks received them, and the media type curl reports.
struct Fetched {
    CURLcode code = CURLE_OK;
    long status = 0;
    std::string body;
    std::string headers;  // the raw header block
    // Stays empty when the reply had no Content-Type, since fetch copies it only when curl hands
    // back a non-null pointer.
    std::string contentType;
};

// Serves as both the write and the header callback: appends size*count bytes to the std::string
// given as user data and returns that same count, since any other return makes curl abort the
// transfer with a write error.
std::size_t append(char* data, std::size_t size, std::size_t count, void* out) {
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
}

// One request with a fresh easy handle; a POST when body is given.
Fetched fetch(const std::string& url, const std::optional<std::string>& body = std::nullopt,
              const std::vector<std::string>& headers = {}, const std::string& range = {}) {
    // Every option is set on a new handle, so no range, POST body or header from an earlier call
    // carries over; the header list must outlive curl_easy_perform and is freed only after
    // cleanup.
    Fetched result;
    CURL* curl = curl_easy_init();
    curl_slist* list = nullptr;
    for (const std::string& header : headers) {
        list = curl_slist_append(list, header.c_str());
    }
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    // Keeps curl from using signals for its timeouts, which matters because several tests call
    // fetch from threads other than the main one.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, list);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, append);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &result.body);
    // The header callback receives the status line and every header line in order, so headers
    // holds the whole block as text for the tests to search with find.
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, append);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &result.headers);
    if (body) {
        // Giving the size first lets the body hold any bytes without curl measuring it with
        // strlen; curl does not copy POSTFIELDS, so body must stay alive until perform returns,
        // which the reference parameter ensures.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body->size()));
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body->c_str());
    }
    if (!range.empty()) {
        // A range such as "100-199" or "99990-" goes out as a Range header; an empty string sends
        // none.
        curl_easy_setopt(curl, CURLOPT_RANGE, range.c_str());
    }
    // A failed transfer still leaves whatever status, headers and body bytes arrived before the
    // failure, which the dropped and cut-short tests rely on.
    result.code = curl_easy_perform(curl);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.status);
    char* type = nullptr;
    // curl gives a null pointer when no Content-Type arrived, so contentType then keeps its empty
    // default.
    if (curl_easy_getinfo(curl, CURLINFO_CONTENT_TYPE, &type) == CURLE_OK && type != nullptr) {
        result.contentType = type;
    }
    curl_easy_cleanup(curl);
    curl_slist_free_all(list);
    return result;
}

// Byte i is i*7 mod 251: 0, 7, 14 up to 245 at i=35, then 1 at i=36. The pattern repeats only
// every 251 bytes, so a slice taken from a wrong offset seldom equals the expected substring.
std::string bytesOf(std::size_t size) {
    std::string bytes;
    for (std::size_t i = 0; i < size; ++i) {
        bytes += static_cast<char>(i * 7 % 251);
    }
    return bytes;
}

// url() joins the root with a path whether or not the path starts with a slash. A path with
// nothing scripted gets a plain 404 with an empty body, not a transport error.
TEST(FixtureServer, ListensOnLoopbackAndBuildsUrls) {
    FixtureServer server;
    EXPECT_GT(server.port(), 0);
    const std::string root = "http://127.0.0.1:" + std::to_string(server.port()) + "/";
    EXPECT_EQ(server.url(), root);
    EXPECT_EQ(server.url("app/svc"), root + "app/svc");
    EXPECT_EQ(server.url("/app/svc"), root + "app/svc");

    const Fetched unscripted = fetch(server.url("nothing/here"));
    EXPECT_EQ(unscripted.code, CURLE_OK);
    EXPECT_EQ(unscripted.status, 404);
    EXPECT_EQ(unscripted.body, "");
}

// The table shows how a reply is picked for each request. A POST whose body names the adapter
// takes that adapter's queued replies in order, then its standing reply from then on. Any other
// request to the path takes the queued path reply once, then the standing path reply. A path with
// nothing scripted gets the default reply.
TEST(FixtureServer, RepliesAreChosenByPathAndAdapterQueuedOnesFirst) {
    FixtureServer server;
    server.reply("svc", FixtureReply(200, "text/html", "path"));
    server.queueReply("/svc", FixtureReply(201, "text/html", "path once"));
    server.reply("svc", "MT1001", FixtureReply(200, "text/html", "adapter"));
    server.queueReply("svc", "MT1001", FixtureReply(202, "text/html", "adapter first"));
    server.queueReply("svc", "MT1001", FixtureReply(203, "text/html", "adapter second"));
    server.setDefaultReply(FixtureReply(410, "text/plain", "gone"));

    // The adapter is read as one form field among others, so X=1 beside it does not stop the
    // match.
    const std::string adapter = "ADAPTER=MT1001&X=1";
    const std::vector<std::pair<std::optional<std::string>, std::string>> expected = {
        {adapter, "adapter first"},
        {adapter, "adapter second"},
        {adapter, "adapter"},
        {adapter, "adapter"},
        {"ADAPTER=MT9999", "path once"},
        {std::nullopt, "path"},
        {"X=1", "path"},
    };
    // Order matters because each queued reply is used once, so reordering the table changes which
    // reply each request gets.
    for (const auto& [body, reply] : expected) {
        EXPECT_EQ(fetch(server.url("svc"), body).body, reply) << body.value_or("GET");
    }
    // setDefaultReply replaces the 404 for unscripted paths, with its own status, body and media
    // type.
    const Fetched other = fetch(server.url("other"));
    EXPECT_EQ(other.status, 410);
    EXPECT_EQ(other.body, "gone");
    EXPECT_EQ(other.contentType, "text/plain");
}

// A scripted reply can add headers, be sent with an empty media type so that no Content-Type goes
// out at all, or wait before it is sent.
TEST(FixtureServer, ScriptedRepliesCarryStatusTypeHeadersOrNoTypeAtAll) {
    FixtureServer server;
    server.reply("typed", FixtureReply(500, "text/html; charset=utf-8", "{}").withHeader("X-Extra", "1"));
    server.reply("untyped", FixtureReply(200, "", R"({"a":1})"));
    // Delays are in seconds; 600 in the stopping test below is ten minutes.
    server.reply("delayed", FixtureReply(200, "text/html", "late").withDelay(0.05));

    const Fetched typed = fetch(server.url("typed"));
    EXPECT_EQ(typed.status, 500);
    EXPECT_EQ(typed.contentType, "text/html; charset=utf-8");
    EXPECT_NE(typed.headers.find("X-Extra: 1"), std::string::npos);
    const Fetched untyped = fetch(server.url("untyped"));
    EXPECT_EQ(untyped.body, R"({"a":1})");
    EXPECT_EQ(untyped.contentType, "");  // curl sees no media type
    EXPECT_EQ(fetch(server.url("delayed")).body, "late");
}

// droppingConnection sends the status line and headers, then closes before any body byte. curl
// reports a partial file yet has already read status 200.
TEST(FixtureServer, ADroppedConnectionEndsAfterTheHeaders) {
    FixtureServer server;
    server.reply("drop", FixtureReply(200, "text/html", R"({"a":1})").droppingConnection());
    const Fetched dropped = fetch(server.url("drop"));
    EXPECT_EQ(dropped.code, CURLE_PARTIAL_FILE);
    EXPECT_EQ(dropped.status, 200);
    EXPECT_EQ(dropped.body, "");
}

// The reply declares Content-Length 5000 but sends only its 10 real bytes before closing. curl
// keeps those 10 bytes and reports a partial file for the 4990 that never came.
TEST(FixtureServer, ADeclaredLengthLongerThanTheBodyEndsWithTheBody) {
    FixtureServer server;
    server.reply("short",
                 FixtureReply(200, "application/octet-stream", "0123456789").withDeclaredLength(5000));
    const Fetched fetched = fetch(server.url("short"));
    EXPECT_EQ(fetched.code, CURLE_PARTIAL_FILE);
    EXPECT_EQ(fetched.status, 200);
    EXPECT_EQ(fetched.body, "0123456789");
    EXPECT_NE(fetched.headers.find("Content-Length: 5000\r\n"), std::string::npos) << fetched.headers;
}

// Each request is kept with its method, the raw target including the query, the path without it,
// the raw body, and headers looked up without case. The body is also decoded into form fields.
// Per-path counts accept the path with or without a leading slash.
TEST(FixtureServer, EveryRequestIsRecordedRawAndAsFormFields) {
    FixtureServer server;
    // The body mixes UTF-8 percent escapes, '+' for a space, an escaped '+', an empty value and a
    // bracketed key, to show how the server decodes each.
    fetch(server.url("app/svc?id=42&x=%20"), "ADAPTER=KVR2101&NAME=%E4%B8%AD+%2B&EMPTY=&list[0]=a",
          {"Content-Type: application/x-www-form-urlencoded", "X-Test: yes"});
    fetch(server.url("app/picture.png"));

    ASSERT_EQ(server.requestCount(), 2u);
    EXPECT_EQ(server.requestCount("app/svc"), 1u);
    EXPECT_EQ(server.requestCount("/app/picture.png"), 1u);
    const RecordedRequest post = server.requests("app/svc").at(0);
    EXPECT_EQ(post.method, "POST");
    EXPECT_EQ(post.target, "/app/svc?id=42&x=%20");
    EXPECT_EQ(post.path, "/app/svc");
    EXPECT_EQ(post.body, "ADAPTER=KVR2101&NAME=%E4%B8%AD+%2B&EMPTY=&list[0]=a");
    EXPECT_EQ(post.header("x-test"), "yes");
    EXPECT_TRUE(post.hasHeader("CONTENT-TYPE"));
    EXPECT_FALSE(post.hasHeader("Cookie"));
    EXPECT_EQ(post.header("Cookie"), "");
    const std::map<std::string, std::string> fields = {
        {"ADAPTER", "KVR2101"}, {"NAME", "中 +"}, {"EMPTY", ""}, {"list[0]", "a"}};
    EXPECT_EQ(post.form, fields);
    EXPECT_EQ(post.field("NAME"), "中 +");
    // field and header return an empty string for a missing name, as EMPTY does for a present one,
    // so an empty result alone cannot tell the two apart.
    EXPECT_EQ(post.field("MISSING"), "");
    // requests() without a path lists every request in arrival order; the fetches ran one after
    // the other, so index 1 is the GET.
    const RecordedRequest get = server.requests()[1];
    EXPECT_EQ(get.method, "GET");
    EXPECT_TRUE(get.form.empty());
}

TEST(FixtureServer, BytesAreServedWithRanges) {
    FixtureServer server;
    const std::string bytes = bytesOf(100000);
    server.serveBytes("files/a.bin", bytes);

    const Fetched whole = fetch(server.url("files/a.bin"));
    EXPECT_EQ(whole.status, 200);
    EXPECT_EQ(whole.body, bytes);
    EXPECT_EQ(whole.contentType, "application/octet-stream");

    // "100-199" is inclusive at both ends: 100 bytes starting at offset 100, reported as
    // 100-199/100000.
    const Fetched middle = fetch(server.url("files/a.bin"), std::nullopt, {}, "100-199");
    EXPECT_EQ(middle.status, 206);
    EXPECT_EQ(middle.body, bytes.substr(100, 100));
    EXPECT_NE(middle.headers.find("Content-Range: bytes 100-199/100000"), std::string::npos)
        << middle.headers;

    // An open range runs to the end: offsets 99990 to 99999, the last 10 bytes.
    const Fetched tail = fetch(server.url("files/a.bin"), std::nullopt, {}, "99990-");
    EXPECT_EQ(tail.status, 206);
    EXPECT_EQ(tail.body, bytes.substr(99990));

    // Offset 100000 is one past the last byte of a 100000-byte file, so no byte can be served.
    const Fetched past = fetch(server.url("files/a.bin"), std::nullopt, {}, "100000-");
    EXPECT_EQ(past.status, 416);
    EXPECT_EQ(past.body, "");
    EXPECT_NE(past.headers.find("Content-Range: bytes */100000"), std::string::npos) << past.headers;

    // A scripted reply goes out as scripted, whatever range is asked for.
    server.reply("files/gone.bin", FixtureReply(404, "text/html", "<p>no such file</p>"));
    const Fetched scripted = fetch(server.url("files/gone.bin"), std::nullopt, {}, "5-");
    EXPECT_EQ(scripted.status, 404);
    EXPECT_EQ(scripted.body, "<p>no such file</p>");
    // A scripted reply has no Content-Range even though a range was asked for.
    EXPECT_EQ(scripted.headers.find("Content-Range"), std::string::npos) << scripted.headers;
}

// FixtureFileOptions change how served bytes go out. ignoreRange answers any range with 200 and
// the whole body. cutAfter closes the connection after that many body bytes. chunkSize and
// pauseBetweenChunks pace the writes. mediaType replaces application/octet-stream.
TEST(FixtureServer, BytesCanIgnoreRangesBeCutShortOrThrottled) {
    FixtureServer server;
    const std::string bytes = bytesOf(50000);
    FixtureFileOptions ignoring;
    ignoring.ignoreRange = true;
    server.serveBytes("ignoring", bytes, ignoring);
    FixtureFileOptions cut;
    // 20000 is not a multiple of 4096 (4 x 4096 = 16384, 5 x 4096 = 20480), so the cut falls
    // part-way through a chunk.
    cut.cutAfter = 20000;
    cut.chunkSize = 4096;
    server.serveBytes("cut", bytes, cut);
    FixtureFileOptions throttled;
    throttled.chunkSize = 1000;
    throttled.pauseBetweenChunks = 0.001;
    throttled.mediaType = "application/x-itunes-ipa";
    server.serveBytes("throttled", bytes, throttled);

    const Fetched ignored = fetch(server.url("ignoring"), std::nullopt, {}, "100-199");
    EXPECT_EQ(ignored.status, 200);
    EXPECT_EQ(ignored.body, bytes);

    const Fetched cutShort = fetch(server.url("cut"));
    EXPECT_EQ(cutShort.code, CURLE_PARTIAL_FILE);
    EXPECT_EQ(cutShort.body, bytes.substr(0, 20000));
    // cutAfter counts from the first byte of this reply, not of the file. The range from 10000
    // still gets 20000 bytes, offsets 10000 to 29999.
    const Fetched cutRange = fetch(server.url("cut"), std::nullopt, {}, "10000-");  // cut within its reply
    EXPECT_EQ(cutRange.code, CURLE_PARTIAL_FILE);
    EXPECT_EQ(cutRange.body, bytes.substr(10000, 20000));

    // 50000 bytes in 1000-byte chunks means 50 writes with 49 pauses of 0.001 s between them. The
    // body still arrives whole, with curl reporting success.
    const Fetched slow = fetch(server.url("throttled"));
    EXPECT_EQ(slow.code, CURLE_OK);
    EXPECT_EQ(slow.body, bytes);
    EXPECT_EQ(slow.contentType, "application/x-itunes-ipa");
}

// With chunked set, every reply, ranged or not, goes out with Transfer-Encoding: chunked and no
// Content-Length. cutAfter can then end the body inside a chunk or just before the final empty
// chunk.
TEST(FixtureServer, BytesCanBeSentChunkedAndCutInsideAChunk) {
    FixtureServer server;
    const std::string bytes = bytesOf(10000);
    FixtureFileOptions chunked;
    chunked.chunked = true;
    chunked.chunkSize = 3000;
    chunked.chunksPerWrite = 2;
    chunked.headers = {{"ETag", "\"c1\""}};
    server.serveBytes("chunked", bytes, chunked);
    // The copies keep chunkSize 3000 and the other settings; only cutAfter changes.
    FixtureFileOptions cut = chunked;
    cut.cutAfter = 4500;  // half-way through the second chunk
    server.serveBytes("cut", bytes, cut);
    FixtureFileOptions allButTheEnd = chunked;
    allButTheEnd.cutAfter = 10000;  // every byte, then no last chunk
    server.serveBytes("no-last-chunk", bytes, allButTheEnd);
    struct Case {
        const char* name;
        const char* path;
        std::string range;
        CURLcode expectedCode;
        long expectedStatus;
        std::string expectedBody;
        std::string expectedContentRange;  // "" for none
    };
    // In the ranged cut case, cutAfter again counts from the first byte sent. "1000-" cut at 4500
    // delivers offsets 1000 to 5499, while Content-Range still names 1000-9999. In the last case
    // all 10000 bytes arrive, but curl reports a partial file because the terminating zero-length
    // chunk never comes.
    const std::vector<Case> cases = {
        {"whole", "chunked", "", CURLE_OK, 200, bytes, ""},
        {"a range", "chunked", "2500-", CURLE_OK, 206, bytes.substr(2500), "bytes 2500-9999/10000"},
        {"cut inside a chunk", "cut", "", CURLE_PARTIAL_FILE, 200, bytes.substr(0, 4500), ""},
        {"a range cut inside a chunk", "cut", "1000-", CURLE_PARTIAL_FILE, 206, bytes.substr(1000, 4500),
         "bytes 1000-9999/10000"},
        {"every byte but no last chunk", "no-last-chunk", "", CURLE_PARTIAL_FILE, 200, bytes, ""},
    };
    // SCOPED_TRACE adds the case name to every failure reported during that pass of the loop.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Fetched fetched = fetch(server.url(c.path), std::nullopt, {}, c.range);
        EXPECT_EQ(fetched.code, c.expectedCode) << curl_easy_strerror(fetched.code);
        EXPECT_EQ(fetched.status, c.expectedStatus);
        EXPECT_EQ(fetched.body, c.expectedBody);
        EXPECT_NE(fetched.headers.find("Transfer-Encoding: chunked"), std::string::npos) << fetched.headers;
        EXPECT_EQ(fetched.headers.find("Content-Length"), std::string::npos) << fetched.headers;
        if (c.expectedContentRange.empty()) {
            EXPECT_EQ(fetched.headers.find("Content-Range"), std::string::npos) << fetched.headers;
        } else {
            EXPECT_NE(fetched.headers.find("Content-Range: " + c.expectedContentRange), std::string::npos)
                << fetched.headers;
        }
    }
}

// serveFile returns false for a file that does not exist, and that path then gets the unscripted
// 404.
TEST(FixtureServer, FilesAreReadWhenServed) {
    const std::filesystem::path folder = testsupport::makeTemporaryFolder();
    const std::string bytes = bytesOf(3000);
    // The temporary ofstream is flushed and closed at the end of this statement, so the whole file
    // is on disk before it is served.
    std::ofstream(folder / "package.ipa", std::ios::binary) << bytes;
    {
        // The server lives in this block so that it is destroyed before remove_all deletes the
        // folder it served from.
        FixtureServer server;
        EXPECT_TRUE(server.serveFile("package.ipa", folder / "package.ipa"));
        EXPECT_FALSE(server.serveFile("missing.ipa", folder / "missing.ipa"));
        EXPECT_EQ(fetch(server.url("package.ipa")).body, bytes);
        EXPECT_EQ(fetch(server.url("missing.ipa")).status, 404);
    }
    std::filesystem::remove_all(folder);
}

// holdReplies keeps each incoming request unanswered. releaseReplies(1) lets exactly one go while
// holding stays on for new arrivals, and releaseReplies() lets every waiting one go. inFlight
// counts requests received but not yet answered, and peakInFlight is the highest value it reached.
TEST(FixtureServer, HeldRepliesWaitAndCountInFlight) {
    FixtureServer server;
    server.holdReplies();
    // Atomic because the client threads increment it while the test thread reads it.
    std::atomic<int> answered{0};
    std::vector<std::thread> clients;
    auto startClient = [&] {
        clients.emplace_back([&] {
            // Nothing is scripted for "held", so every released request gets the 404.
            EXPECT_EQ(fetch(server.url("held")).status, 404);
            ++answered;
        });
    };
    for (int i = 0; i < 3; ++i) {
        startClient();
    }
    // Returns once three requests are held at the same time, so the expectations below see all
    // three waiting and none answered.
    ASSERT_TRUE(server.waitForInFlight(3));
    EXPECT_EQ(server.inFlight(), 3u);
    EXPECT_EQ(answered, 0);

    server.releaseReplies(1);  // one of the three goes
    // Polling gives up after 30 s, so a release that frees nobody fails the expectation below
    // instead of hanging the test.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (answered < 1 && std::chrono::steady_clock::now() < limit) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(answered, 1);
    EXPECT_EQ(server.inFlight(), 2u);
    startClient();  // held like the others
    // Three held again means the two old ones plus the new one; requestCount counts all four
    // received so far.
    ASSERT_TRUE(server.waitForInFlight(3));
    EXPECT_EQ(server.requestCount(), 4u);

    server.releaseReplies();
    for (std::thread& client : clients) {
        client.join();
    }
    EXPECT_EQ(answered, 4);
    EXPECT_EQ(server.inFlight(), 0u);
    // The peak stays 3 because after the first release no more than two old plus one new were ever
    // held together.
    EXPECT_EQ(server.peakInFlight(), 3u);
}

// Destroying the server must end every wait at once: a reply delayed 600 s, bytes paused 600 s
// between 10-byte chunks, and a held reply. Each ends with a 503 or a failed transfer, so the
// joins return promptly.
TEST(FixtureServer, StoppingEndsWaitingRepliesAtOnce) {
    auto server = std::make_unique<FixtureServer>();
    server->reply("slow", FixtureReply(200, "text/html", "{}").withDelay(600));
    // The lambda is called on the spot, so the options can be built inside the argument list.
    server->serveBytes("crawl", bytesOf(100000), [] {
        FixtureFileOptions options;
        options.chunkSize = 10;
        options.pauseBetweenChunks = 600;
        return options;
    }());
    Fetched slow;
    Fetched crawl;
    Fetched held;
    std::thread slowClient([&] { slow = fetch(server->url("slow")); });
    std::thread crawlClient([&] { crawl = fetch(server->url("crawl")); });
    // Both slow requests have arrived before holding starts, so only the third request is held.
    ASSERT_TRUE(server->waitForRequests(2));
    server->holdReplies();
    std::thread heldClient([&] { held = fetch(server->url("held")); });
    ASSERT_TRUE(server->waitForRequests(3));

    server.reset();  // would take ten minutes if it waited
    slowClient.join();
    crawlClient.join();
    heldClient.join();
    // Either outcome is accepted: the server may still answer 503, or the connection may close
    // mid-reply.
    for (const Fetched* fetched : {&slow, &crawl, &held}) {
        EXPECT_TRUE(fetched->status == 503 || fetched->code != CURLE_OK) << fetched->status;
    }
}

}  // namespace
