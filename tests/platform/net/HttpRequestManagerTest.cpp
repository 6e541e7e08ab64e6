/*
 * Drives HttpRequestManager against an in-process FixtureServer. It checks what goes on the wire,
 * where requests resolve, which replies count as success, and when and on which thread callbacks
 * run. Each fixture test owns a server and a manager based at the server's "app" path. The post
 * and get helpers record every callback into a shared Delivery, and waitFor runs the environment's
 * main loop until each delivery has been called. Time-out tests advance the environment instead of
 * sleeping. Thread tests count entries under /proc/self/task to see which threads the manager
 * starts and joins.
 */
#include "platform/net/HttpRequestManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <any>
#include <atomic>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/AppEnvironment.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/JsonElement.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/RequestQueue.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WaitLimit.h"

using platform::FormFields;
using platform::HttpError;
using platform::HttpOperation;
using platform::HttpRequestManager;
using platform::Json;
using platform::LogCapture;
using platform::Value;
using testsupport::FixtureFileOptions;
using testsupport::FixtureReply;
using testsupport::FixtureServer;
using testsupport::RecordedRequest;

namespace {

using testsupport::kWaitLimit;

// What one request delivered on the main loop.
struct Delivery {
    // Counts every callback, success or failure, so a value above 1 shows a request that was
    // answered twice.
    int calls = 0;
    bool succeeded = false;
    // Stays empty both when no success came and when a success carried no JSON value, as for a
    // 204; succeeded tells the two apart.
    std::optional<Value> value;
    std::vector<std::uint8_t> bytes;
    // Meaningful only when succeeded stays false.
    HttpError error;
    long status = 0;
    HttpOperation::State state = HttpOperation::State::Queued;
    // The thread the callback ran on, compared with the test's thread to show delivery on the main
    // loop.
    std::thread::id thread;
    // Kept so tests can read the operation's url, method, state and status before and after its
    // callback.
    std::shared_ptr<HttpOperation> operation;  // as returned by the call
};

// Each test gets a fresh FixtureServer and a manager based at its "app" path. manager_ is declared
// after server_ because members are initialised in declaration order, and its base URL needs the
// server's port.
class HttpRequestManagerTest : public testsupport::EnvironmentTest {
protected:
    // Both callbacks capture the shared Delivery, keeping it alive for as long as the manager
    // holds them. Passing manager sends the request through another manager; otherwise manager_ is
    // used.
    std::shared_ptr<Delivery> post(std::string_view path, const FormFields& fields = {},
                                   HttpRequestManager* manager = nullptr) {
        auto delivery = std::make_shared<Delivery>();
        HttpRequestManager& through = manager ? *manager : *manager_;
        delivery->operation = through.POST(
            path, fields,
            [delivery](const std::shared_ptr<HttpOperation>& operation, const std::optional<Value>& value) {
                // record runs first, so calls, status and state describe the operation as it stood
                // when its callback ran.
                record(*delivery, *operation);
                delivery->succeeded = true;
                delivery->value = value;
            },
            [delivery](const std::shared_ptr<HttpOperation>& operation, const HttpError& error) {
                record(*delivery, *operation);
                delivery->error = error;
            });
        return delivery;
    }

    // The GET counterpart of post: its success callback gets the raw reply bytes instead of parsed
    // JSON.
    std::shared_ptr<Delivery> get(std::string_view path) {
        auto delivery = std::make_shared<Delivery>();
        delivery->operation = manager_->GET(
            path,
            [delivery](const std::shared_ptr<HttpOperation>& operation,
                       const std::vector<std::uint8_t>& bytes) {
                record(*delivery, *operation);
                delivery->succeeded = true;
                delivery->bytes = bytes;
            },
            [delivery](const std::shared_ptr<HttpOperation>& operation, const HttpError& error) {
                record(*delivery, *operation);
                delivery->error = error;
            });
        return delivery;
    }

    // Reading statusCode and state inside the callback captures what the operation reports at
    // delivery, for example Finished with 404 for an unscripted path.
    static void record(Delivery& delivery, const HttpOperation& operation) {
        ++delivery.calls;
        delivery.status = operation.statusCode();
        delivery.state = operation.state();
        delivery.thread = std::this_thread::get_id();
    }

    // Runs the main loop until every one of them has had its callback.
    bool waitFor(const std::vector<std::shared_ptr<Delivery>>& deliveries) {
        // runUntil gives up at kWaitLimit and returns false, which the tests assert on instead of
        // hanging when a callback never comes.
        return environment_.loop().runUntil(
            [&] {
                return std::all_of(deliveries.begin(), deliveries.end(),
                                   [](const auto& delivery) { return delivery->calls > 0; });
            },
            kWaitLimit);
    }
    bool waitFor(const std::shared_ptr<Delivery>& delivery) { return waitFor(std::vector{delivery}); }

    FixtureServer server_;
    // Built from server_.url, so it relies on server_ being declared, and thus constructed, first.
    std::shared_ptr<HttpRequestManager> manager_ = HttpRequestManager::create(server_.url("app"));
};

// ---- the request on the wire

TEST_F(HttpRequestManagerTest, TheBodyIsTheSameExactTextForFieldsSetInAnyOrder) {
    // FormFields iterates by key in byte order: A (0x41), B (0x42), Z (0x5A), _ (0x5F), a (0x61).
    // So an upper-case key comes before '_', which comes before lower case.
    FormFields forward;
    forward["ADAPTER"] = "MT1001";
    forward["B"] = "2";
    forward["_"] = "3";
    forward["a"] = "4";
    forward["Z"] = "5";
    FormFields backward;
    // backward is filled from the reverse iteration; a container that kept insertion order would
    // give two different bodies.
    for (auto it = forward.rbegin(); it != forward.rend(); ++it) {
        backward.insert(*it);
    }
    const std::string expected = "ADAPTER=MT1001&B=2&Z=5&_=3&a=4";  // ascending byte order of the key
    EXPECT_EQ(HttpRequestManager::formEncode(forward), expected);
    EXPECT_EQ(HttpRequestManager::formEncode(backward), expected);

    // Both are sent as well, to show the server receives the same exact body with a matching
    // Content-Length, the form content type and no Expect header.
    auto first = post("svc", forward);
    auto second = post("svc", backward);
    ASSERT_TRUE(waitFor({first, second}));

    const std::vector<RecordedRequest> requests = server_.requests("app/svc");
    ASSERT_EQ(requests.size(), 2u);
    for (const RecordedRequest& request : requests) {
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.body, expected);
        EXPECT_EQ(request.header("Content-Type"), "application/x-www-form-urlencoded");
        EXPECT_EQ(request.header("Content-Length"), std::to_string(expected.size()));
        EXPECT_FALSE(request.hasHeader("Expect"));
        EXPECT_EQ(request.form, forward);
    }
}

// Only letters, digits, '-', '.', '_' and '~' go out unchanged. Every other byte, including '%'
// itself and each byte of a multibyte UTF-8 character, becomes %XX in upper-case hex, and a space
// becomes %20, never '+'. Square brackets are kept in a key but encoded in a value.
TEST_F(HttpRequestManagerTest, KeysAndValuesArePercentEncodedOverUtf8) {
    struct Case {
        std::string key;
        std::string value;
        std::string encoded;
    };
    const std::vector<Case> cases = {
        {"k", ":/?&=;+!@#$()',*", "k=%3A%2F%3F%26%3D%3B%2B%21%40%23%24%28%29%27%2C%2A"},
        {"k", "a b", "k=a%20b"},
        {"k", "~-._AZaz09", "k=~-._AZaz09"},
        {"list[0][name]", "v", "list[0][name]=v"},
        {"k", "[x]", "k=%5Bx%5D"},
        {"a b&c=", "v", "a%20b%26c%3D=v"},
        {"k", "中文", "k=%E4%B8%AD%E6%96%87"},
        {"名字", "v", "%E5%90%8D%E5%AD%97=v"},
        {"k", "", "k="},
        {"k", "%41\n\"<>\\^`{|}", "k=%2541%0A%22%3C%3E%5C%5E%60%7B%7C%7D"},
        {"k", std::string("\x00\x7F\xFF", 3), "k=%00%7F%FF"},
    };
    FormFields all;
    for (const Case& c : cases) {
        EXPECT_EQ(HttpRequestManager::formEncode({{c.key, c.value}}), c.encoded) << c.key << "=" << c.value;
        // Keys named "k" are renamed by the map's size at that moment, so each case gets its own
        // field. The first three become k0, k1 and k2; the bracketed key then makes the size 4, so
        // the next "k" becomes k4.
        all[c.key == "k" ? "k" + std::to_string(all.size()) : c.key] = c.value;
    }

    // The server reads back exactly what was sent.
    auto delivery = post("svc", all);
    ASSERT_TRUE(waitFor(delivery));
    ASSERT_EQ(server_.requestCount(), 1u);
    EXPECT_EQ(server_.requests()[0].form, all);
}

// A new manager is created after the device and bundle fields are set, and both its POST and its
// GET carry the resulting headers. Accept-Language weights the two languages 1 and 0.9. User-Agent
// is executable/version followed by model, system version and the scale with two decimals in
// parentheses. No Cookie header is sent.
TEST_F(HttpRequestManagerTest, EveryRequestCarriesTheDefaultHeadersOfTheEnvironment) {
    platform::AppEnvironment& env = environment_.env();
    env.device().preferredLanguages = {"zh-CN", "en"};
    env.device().model = "iPhone";
    env.device().systemVersion = "8.4";
    env.device().screenScale = 2;
    env.bundle().executableName = "marlevo";
    env.bundle().version = "1.0.0";
    auto manager = HttpRequestManager::create(server_.url("app"));
    server_.serveBytes("app/picture", "bytes");

    auto posted = post("svc", {{"a", "1"}}, manager.get());
    auto fetched = std::make_shared<Delivery>();
    // The GET's callbacks only count, because only the headers on the wire matter here.
    manager->GET(
        "picture", [fetched](const auto&, const auto&) { ++fetched->calls; },
        [fetched](const auto&, const auto&) { ++fetched->calls; });
    ASSERT_TRUE(waitFor({posted, fetched}));

    const std::vector<RecordedRequest> requests = server_.requests();
    ASSERT_EQ(requests.size(), 2u);
    for (const RecordedRequest& request : requests) {
        EXPECT_EQ(request.header("Accept-Language"), "zh-CN;q=1, en;q=0.9") << request.method;
        EXPECT_EQ(request.header("User-Agent"), "marlevo/1.0.0 (iPhone; iOS 8.4; Scale/2.00)")
            << request.method;
        EXPECT_FALSE(request.hasHeader("Cookie"));
    }
}

// Quality starts at 1 and drops by 0.1 per language. The list stops after six, so the last weight
// is 0.5 and the seventh and eighth languages are left out. An empty list gives an empty value.
TEST(HttpRequestManagerHeaders, AcceptLanguageNamesAtMostSixLanguagesFromQualityOneDownToHalf) {
    EXPECT_EQ(HttpRequestManager::acceptLanguage({"en"}), "en;q=1");
    EXPECT_EQ(HttpRequestManager::acceptLanguage({"zh-Hans", "en-US", "fr", "de", "ja", "ko", "it", "es"}),
              "zh-Hans;q=1, en-US;q=0.9, fr;q=0.8, de;q=0.7, ja;q=0.6, ko;q=0.5");
    EXPECT_EQ(HttpRequestManager::acceptLanguage({}), "");
}

// With an empty executable name, the bundle identifier comes first instead. Accented letters fold
// to plain ASCII, a joined letter becomes two letters, and tabs, newlines and characters with no
// ASCII form are dropped. The scale always has two decimals: 3 prints as 3.00 and 1.5 as 1.50.
TEST(HttpRequestManagerHeaders, UserAgentIsPrintableAsciiAndFallsBackToTheBundleIdentifier) {
    platform::BundleInfo bundle;
    bundle.executableName = "";
    bundle.identifier = "com.marlevo.client";
    bundle.version = "2.1";
    platform::DeviceInfo device;
    device.model = "iPad";
    device.systemVersion = "10.3";
    device.screenScale = 3;
    EXPECT_EQ(HttpRequestManager::userAgent(bundle, device),
              "com.marlevo.client/2.1 (iPad; iOS 10.3; Scale/3.00)");

    bundle.executableName = "Mârlevø Æther";
    device.model = "iPhone\t中国版\n";
    device.screenScale = 1.5;
    EXPECT_EQ(HttpRequestManager::userAgent(bundle, device),
              "Marlevo AEther/2.1 (iPhone; iOS 10.3; Scale/1.50)");

    // defaultHeaders is an ordered list of name and value pairs; with no preferred languages it
    // holds only User-Agent.
    const platform::HeaderFields headers = HttpRequestManager::defaultHeaders(bundle, device);
    ASSERT_EQ(headers.size(), 1u);  // no languages: no Accept-Language
    EXPECT_EQ(headers[0].first, "User-Agent");
}

// The first reply's Set-Cookie does not turn into a Cookie header on the second request.
TEST_F(HttpRequestManagerTest, NoCookieIsKeptFromOneReplyToTheNextRequest) {
    server_.reply("app/login",
                  FixtureReply(200, "text/html", "{}").withHeader("Set-Cookie", "session=abc; Path=/"));
    auto login = post("login");
    ASSERT_TRUE(waitFor(login));
    auto next = post("login");
    ASSERT_TRUE(waitFor(next));
    ASSERT_EQ(server_.requestCount(), 2u);
    EXPECT_FALSE(server_.requests()[1].hasHeader("Cookie"));
}

// ---- where the request goes

TEST_F(HttpRequestManagerTest, PathsResolveAgainstTheBaseAsRelativeReferences) {
    struct Case {
        std::string base;
        std::string path;
        std::string expectedPath;
    };
    // Paths resolve as relative references against a base that always ends in a slash. So "svc"
    // gives /app/svc from "app" and "app/" alike. A leading slash replaces the whole path, and
    // "../" climbs one level, so app/v1/ plus ../svc gives /app/svc.
    const std::vector<Case> cases = {
        {server_.url("app"), "svc", "/app/svc"},
        {server_.url("app/"), "svc", "/app/svc"},
        {server_.url("app/"), "/svc", "/svc"},
        {server_.url("app"), "/svc", "/svc"},
        {"http://127.0.0.1:" + std::to_string(server_.port()), "svc", "/svc"},
        {server_.url(""), "svc", "/svc"},
        {server_.url("app/v1/"), "../svc", "/app/svc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.base + " + " + c.path);
        // Each case gets its own manager; both the server's last recorded request and the
        // operation's url must show the resolved path.
        auto manager = HttpRequestManager::create(c.base);
        auto delivery = post(c.path, {}, manager.get());
        ASSERT_TRUE(waitFor(delivery));
        EXPECT_EQ(server_.requests().back().path, c.expectedPath);
        EXPECT_EQ(delivery->operation->url(),
                  "http://127.0.0.1:" + std::to_string(server_.port()) + c.expectedPath);
    }
}

// A missing trailing slash is added, a bare host included, so a relative path never replaces the
// base's last segment.
TEST_F(HttpRequestManagerTest, TheBaseUrlIsNormalisedWithATrailingSlash) {
    EXPECT_EQ(HttpRequestManager::create("http://h")->baseURL(), "http://h/");
    EXPECT_EQ(HttpRequestManager::create("http://h/")->baseURL(), "http://h/");
    EXPECT_EQ(HttpRequestManager::create("http://h/app")->baseURL(), "http://h/app/");
    EXPECT_EQ(HttpRequestManager::create("http://h/app/")->baseURL(), "http://h/app/");
    EXPECT_EQ(manager_->baseURL(), server_.url("app/"));
}

// ---- what counts as success

TEST_F(HttpRequestManagerTest, RepliesAreAcceptedOnlyWithA2xxStatusAnAcceptedTypeAndAJsonContainer) {
    using Kind = HttpError::Kind;
    struct Case {
        int status;
        std::string mediaType;
        std::string body;
        std::optional<Kind> failure;      // std::nullopt: success
        std::optional<std::string> json;  // the value expected on success, as JSON; none: no value
    };
    // Success needs a 2xx status, an accepted media type (text/html here, with case and parameters
    // ignored) and a body that is a JSON object or array. An empty or whitespace-only body
    // succeeds with no value whatever the media type, even an empty or refused one. A top-level
    // number, string or boolean, broken JSON and HTML all fail as Decoding.
    const std::vector<Case> cases = {
        {200, "text/html", R"({"STATE":0,"MSG":"ok"})", std::nullopt, R"({"STATE":0,"MSG":"ok"})"},
        {201, "text/html", "[1,2]", std::nullopt, "[1,2]"},
        {299, "text/html", "{}", std::nullopt, "{}"},
        {204, "text/html", "", std::nullopt, std::nullopt},
        {301, "text/html", "{}", Kind::Status, std::nullopt},
        {404, "text/html", "{}", Kind::Status, std::nullopt},
        {500, "text/html", R"({"STATE":1})", Kind::Status, std::nullopt},
        {200, "text/html; charset=utf-8", R"({"a":"中文"})", std::nullopt, R"({"a":"中文"})"},
        {200, "TEXT/HTML", "{}", std::nullopt, "{}"},
        {200, "application/json", "{}", Kind::MediaType, std::nullopt},
        {200, "text/plain", "{}", Kind::MediaType, std::nullopt},
        {200, "", "{}", Kind::MediaType, std::nullopt},
        {200, "", "", std::nullopt, std::nullopt},
        {200, "application/json", "", std::nullopt, std::nullopt},
        {200, "text/html", "", std::nullopt, std::nullopt},
        {200, "text/html", " \r\n\t ", std::nullopt, std::nullopt},
        {200, "text/html", " [\"a\", {\"b\": null}] \n", std::nullopt, R"(["a",{"b":null}])"},
        {200, "text/html", "42", Kind::Decoding, std::nullopt},
        {200, "text/html", "\"just a string\"", Kind::Decoding, std::nullopt},
        {200, "text/html", "true", Kind::Decoding, std::nullopt},
        {200, "text/html", "{\"a\":", Kind::Decoding, std::nullopt},
        {200, "text/html", "<html>502 Bad Gateway</html>", Kind::Decoding, std::nullopt},
    };
    std::vector<std::shared_ptr<Delivery>> deliveries;
    // Each case gets its own path, caseN, so all requests can be in flight together and be matched
    // back by index.
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        server_.reply("app/case" + std::to_string(i), FixtureReply(c.status, c.mediaType, c.body));
        deliveries.push_back(post("case" + std::to_string(i)));
    }
    ASSERT_TRUE(waitFor(deliveries));

    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        const Delivery& delivery = *deliveries[i];
        SCOPED_TRACE(std::to_string(c.status) + " \"" + c.mediaType + "\" " + c.body);
        EXPECT_EQ(delivery.calls, 1);
        EXPECT_EQ(delivery.status, c.status);
        EXPECT_EQ(delivery.state, HttpOperation::State::Finished);
        if (c.failure) {
            EXPECT_FALSE(delivery.succeeded);
            EXPECT_EQ(delivery.error.kind, *c.failure) << HttpError::kindName(delivery.error.kind);
            EXPECT_EQ(delivery.error.status, c.status);
            // The error message never repeats the reply body; this is checked for every failing
            // case whose body is not empty.
            if (!c.body.empty()) {
                EXPECT_EQ(delivery.error.message.find(c.body), std::string::npos) << delivery.error.message;
            }
        } else {
            EXPECT_TRUE(delivery.succeeded) << delivery.error.message;
            // Expected and received values are compared as parsed Values, so the spacing in the
            // spaced array case does not matter.
            EXPECT_EQ(delivery.value, c.json ? Json::parse(*c.json) : std::nullopt);
        }
    }
}

// decodedPOST hands the parsed root, as a JsonElement, to a decode step, and the step's std::any
// result goes to the success callback. Failures are judged as for POST and never reach the decode
// step. The body of more than 256 KiB is decoded off the loop's thread and the small ones on it,
// yet every callback runs on the loop's thread.
TEST_F(HttpRequestManagerTest, ADecodedPostIsJudgedAlikeAndItsDecodeStepRunsWhereTheReplyIsJudged) {
    using Kind = HttpError::Kind;
    using Element = platform::JsonElement;
    // What the decode step saw: the root's kind and its size, and whether it ran on the loop's thread.
    struct Seen {
        Element::Kind kind = Element::Kind::Missing;
        std::size_t size = 0;
        bool onLoop = false;
    };
    // 20000 items of roughly 30 bytes, each with a non-ASCII name, make a body well over 256 KiB,
    // as the assertion checks.
    std::string large = R"({"DATAS":[)";
    for (int i = 0; i < 20000; ++i) {
        large += (i ? "," : "") + std::string(R"({"NAME":"应用","N":)") + std::to_string(i) + "}";
    }
    large += "]}";
    ASSERT_GT(large.size(), 256u * 1024u);
    struct Case {
        int status;
        std::string mediaType;
        std::string body;
        std::optional<Kind> failure;  // std::nullopt: success, and decode saw:
        Element::Kind kind;
        std::size_t size;
        bool onLoop;
    };
    // The first case repeats "MSG", and the root reports size 3, so both members are kept.
    // Whitespace and 204 bodies still reach the decode step, with a Missing root of size 0.
    const std::vector<Case> cases = {
        {200, "text/html", R"({"STATE":0,"MSG":"ok","MSG":"again"})", std::nullopt, Element::Kind::Object, 3,
         true},
        {200, "text/html", "[1,2]", std::nullopt, Element::Kind::Array, 2, true},
        {200, "text/html", " \r\n ", std::nullopt, Element::Kind::Missing, 0, true},
        {204, "text/html", "", std::nullopt, Element::Kind::Missing, 0, true},
        {200, "text/html", large, std::nullopt, Element::Kind::Object, 1, false},
        {500, "text/html", "{}", Kind::Status, Element::Kind::Missing, 0, true},
        {200, "text/plain", "{}", Kind::MediaType, Element::Kind::Missing, 0, true},
        {200, "text/html", "42", Kind::Decoding, Element::Kind::Missing, 0, true},
        {200, "text/html", "{\"a\":", Kind::Decoding, Element::Kind::Missing, 0, true},
    };
    // The test body runs on the loop's thread, so this id marks decoding done on the loop.
    const std::thread::id loopThread = std::this_thread::get_id();
    std::vector<std::shared_ptr<Delivery>> deliveries;
    std::vector<std::shared_ptr<std::optional<Seen>>> seen;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        server_.reply("app/decoded" + std::to_string(i),
                      FixtureReply(cases[i].status, cases[i].mediaType, cases[i].body));
        auto delivery = std::make_shared<Delivery>();
        auto saw = std::make_shared<std::optional<Seen>>();
        delivery->operation = manager_->decodedPOST(
            "decoded" + std::to_string(i), {},
            [loopThread](const Element& root) -> std::any {
                return Seen{root.kind(), root.size(), std::this_thread::get_id() == loopThread};
            },
            [delivery, saw](const std::shared_ptr<HttpOperation>& operation, const std::any& decoded) {
                record(*delivery, *operation);
                delivery->succeeded = true;
                *saw = std::any_cast<Seen>(decoded);
            },
            [delivery](const std::shared_ptr<HttpOperation>& operation, const HttpError& error) {
                record(*delivery, *operation);
                delivery->error = error;
            });
        deliveries.push_back(delivery);
        seen.push_back(saw);
    }
    ASSERT_TRUE(waitFor(deliveries));
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(std::to_string(c.status) + " \"" + c.mediaType + "\" " + c.body.substr(0, 40));
        EXPECT_EQ(deliveries[i]->calls, 1);
        EXPECT_EQ(deliveries[i]->thread, loopThread);
        if (c.failure) {
            EXPECT_FALSE(deliveries[i]->succeeded);
            EXPECT_EQ(deliveries[i]->error.kind, *c.failure)
                << HttpError::kindName(deliveries[i]->error.kind);
            // A failed reply never reached the decode step, so nothing was recorded for it.
            EXPECT_FALSE(seen[i]->has_value());
        } else {
            ASSERT_TRUE(seen[i]->has_value()) << deliveries[i]->error.message;
            EXPECT_EQ((*seen[i])->kind, c.kind);
            EXPECT_EQ((*seen[i])->size, c.size);
            EXPECT_EQ((*seen[i])->onLoop, c.onLoop);
        }
    }
}

TEST_F(HttpRequestManagerTest, AcceptedMediaTypesCanBeChanged) {
    // Each entry is stored lower-cased without its parameters, and the call replaces the whole
    // set, so text/html is no longer accepted.
    manager_->setAcceptableContentTypes({"Application/JSON; charset=utf-8"});
    EXPECT_EQ(manager_->acceptableContentTypes(), (std::set<std::string>{"application/json"}));
    server_.reply("app/json", FixtureReply(200, "application/json", "{}"));
    server_.reply("app/html", FixtureReply(200, "text/html", "{}"));
    auto json = post("json");
    auto html = post("html");
    ASSERT_TRUE(waitFor({json, html}));
    EXPECT_TRUE(json->succeeded);
    EXPECT_EQ(html->error.kind, HttpError::Kind::MediaType);
}

// A refused connection fails as Transport with status 0 and a non-empty message. A connection
// dropped after the headers also fails as Transport but keeps the 200 already read.
TEST_F(HttpRequestManagerTest, TransportFailuresAreReportedAsSuch) {
    std::string closedPort;
    {
        FixtureServer gone;
        // The server is destroyed at the end of this block, leaving a URL for a port it has
        // closed.
        closedPort = gone.url("svc");
    }
    server_.reply("app/dropped", FixtureReply(200, "text/html", R"({"a":1})").droppingConnection());
    // An absolute URL given as the path replaces the base entirely.
    auto refused = post(closedPort);
    auto dropped = post("dropped");
    ASSERT_TRUE(waitFor({refused, dropped}));

    EXPECT_EQ(refused->error.kind, HttpError::Kind::Transport);
    EXPECT_EQ(refused->error.status, 0);
    EXPECT_FALSE(refused->error.message.empty());
    EXPECT_EQ(dropped->error.kind, HttpError::Kind::Transport);
    EXPECT_EQ(dropped->error.status, 200);
}

// The time-out is measured in seconds without progress and is 10 by default; zero and negative
// values leave it unchanged. Held replies send nothing, and the environment is advanced instead of
// sleeping. Each request is still waiting 0.01 s before its time-out and has failed exactly at it.
TEST_F(HttpRequestManagerTest, ARequestWithoutProgressFailsAtItsTimeOutToTheHundredthOfASecond) {
    EXPECT_EQ(manager_->timeoutInterval(), 10);
    manager_->setTimeoutInterval(-1);  // refused
    manager_->setTimeoutInterval(0);   // refused
    EXPECT_EQ(manager_->timeoutInterval(), 10);
    // A server that takes the request and says nothing (until the test ends).
    server_.holdReplies();
    const struct {
        double timeout;  // as set
        double before;   // seconds after the request went out: still waiting
        double after;    // seconds after the request went out: timed out
    } cases[] = {{10, 9.99, 10}, {3, 2.99, 3}, {0.5, 0.49, 0.5}};
    std::size_t sent = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.timeout);
        manager_->setTimeoutInterval(c.timeout);
        auto silent = post("silent");
        // sent grows by one per case because earlier requests stay held on the server and are
        // still counted.
        ASSERT_TRUE(server_.waitForRequests(environment_.loop(), ++sent));

        environment_.advance(c.before);
        EXPECT_EQ(silent->calls, 0);
        environment_.advance(c.after - c.before);
        ASSERT_EQ(silent->calls, 1);
        EXPECT_EQ(silent->error.kind, HttpError::Kind::TimedOut);
        EXPECT_EQ(silent->error.status, 0);
    }
}

// A 302 to another path on the same server is followed and its JSON delivered. A Location with a
// file URL is not followed and fails as Transport. /app/here is asked exactly once.
TEST_F(HttpRequestManagerTest, RedirectsAreFollowedWithinHttpOnly) {
    server_.reply("app/moved",
                  FixtureReply(302, "text/html").withHeader("Location", server_.url("app/here")));
    server_.reply("app/here", FixtureReply(200, "text/html", R"({"here":true})"));
    server_.reply("app/to-file", FixtureReply(302, "text/html").withHeader("Location", "file:///etc/passwd"));
    auto moved = post("moved");
    auto toFile = post("to-file");
    ASSERT_TRUE(waitFor({moved, toFile}));

    EXPECT_TRUE(moved->succeeded);
    EXPECT_EQ(moved->value, Json::parse(R"({"here":true})"));
    EXPECT_FALSE(toFile->succeeded);
    EXPECT_EQ(toFile->error.kind, HttpError::Kind::Transport);
    EXPECT_EQ(server_.requestCount("app/here"), 1u);
}

TEST_F(HttpRequestManagerTest, UrlsThatAreNotHttpAreRefusedWithoutATransferAndStillAnsweredLater) {
    auto elsewhere =
        HttpRequestManager::create("ftp://127.0.0.1:" + std::to_string(server_.port()) + "/app/");
    // File, ftp and gopher URLs, an unclosed IPv6 bracket, a base with an ftp scheme, and a GET
    // are all refused as RefusedUrl without reaching the server. Each callback still waits for the
    // main loop rather than running inside POST or GET.
    std::vector<std::shared_ptr<Delivery>> deliveries = {
        post("file:///etc/passwd"),       post("ftp://127.0.0.1:" + std::to_string(server_.port()) + "/svc"),
        post("gopher://127.0.0.1/x"),     post("http://[::1"),
        post("svc", {}, elsewhere.get()), get("file:///etc/hosts"),
    };
    for (const auto& delivery : deliveries) {
        EXPECT_EQ(delivery->calls, 0);  // never inside the call
    }
    // Running until idle is enough, since a refused request needs no network.
    environment_.loop().runUntilIdle();

    for (const auto& delivery : deliveries) {
        EXPECT_EQ(delivery->calls, 1) << delivery->operation->url();
        EXPECT_EQ(delivery->error.kind, HttpError::Kind::RefusedUrl) << delivery->operation->url();
        EXPECT_EQ(delivery->thread, std::this_thread::get_id());
    }
    // The operation keeps the URL it refused.
    EXPECT_EQ(deliveries[0]->operation->url(), "file:///etc/passwd");
    EXPECT_EQ(server_.requestCount(), 0u);
}

TEST_F(HttpRequestManagerTest, GetDeliversTheRawBytesOfAny2xxReply) {
    // The length is given because the text holds an embedded NUL that would otherwise end it.
    const std::string picture("\x89PNG\r\n\x1a\n\0\xff", 10);
    FixtureFileOptions png;
    png.mediaType = "image/png";
    server_.serveBytes("app/picture.png", picture, png);
    auto fetched = get("picture.png");
    auto missing = get("missing.png");
    ASSERT_TRUE(waitFor({fetched, missing}));

    EXPECT_TRUE(fetched->succeeded);
    // GET hands back the raw bytes of any 2xx reply whatever its media type, while a 404 fails as
    // Status with the status kept.
    EXPECT_EQ(std::string(fetched->bytes.begin(), fetched->bytes.end()), picture);
    EXPECT_EQ(fetched->status, 200);
    EXPECT_EQ(server_.requests()[0].method, "GET");
    EXPECT_EQ(missing->error.kind, HttpError::Kind::Status);
    EXPECT_EQ(missing->error.status, 404);
}

// Requests one after another on one loop share the transfers' spare handles: each must go out
// with its own method, body and headers, whatever the one before it set or how it ended.
TEST_F(HttpRequestManagerTest, EachRequestGoesOutAsItselfWhateverCameBeforeItOnTheLoop) {
    FixtureServer other;
    server_.reply("app/svc", FixtureReply(200, "text/html", R"({"ok":true})"));
    server_.serveBytes("app/picture.png", "picture");
    server_.reply("app/away", FixtureReply(307, "text/html").withHeader("Location", other.url("app/svc")));
    struct Step {
        const char* method;
        const char* path;
        FormFields fields;
        bool succeeds;
    };
    // The third step fails because its 307 points at another server's port. The later steps show
    // that this failure leaves no method, body or Content-Type behind for the next request.
    const std::vector<Step> steps = {
        {"POST", "svc", {{"FIRST", "1"}}, true},
        {"GET", "picture.png", {}, true},
        {"POST", "away", {{"AWAY", "1"}}, false},  // ended by the client: a form sent elsewhere
        {"POST", "svc", {{"SECOND", "2"}}, true},
        {"GET", "picture.png", {}, true},
        {"POST", "svc", {}, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(step.method) + " " + step.path);
        const std::size_t before = server_.requestCount();
        auto delivery = std::string(step.method) == "GET" ? get(step.path) : post(step.path, step.fields);
        ASSERT_TRUE(waitFor(delivery));
        EXPECT_EQ(delivery->succeeded, step.succeeds);
        ASSERT_EQ(server_.requestCount(), before + 1);
        const RecordedRequest sent = server_.requests().back();
        EXPECT_EQ(sent.method, step.method);
        // The fields are converted to the map the server decoded, so the wire form must equal this
        // step's fields with nothing left from the step before.
        const std::map<std::string, std::string> form(step.fields.begin(), step.fields.end());
        EXPECT_EQ(sent.form, form);
        // The last POST has no fields: its body is empty yet it still has a Content-Type, while a
        // GET has neither.
        EXPECT_EQ(sent.body.empty(), step.fields.empty());
        EXPECT_EQ(sent.hasHeader("Content-Type"), std::string(step.method) == "POST");
    }
    EXPECT_EQ(other.requestCount(), 0u);
    // Nor does the status of the last reply stay with a request that reaches no server.
    std::string closedPort;
    {
        FixtureServer gone;
        closedPort = gone.url("svc");
    }
    auto refused = post(closedPort);
    ASSERT_TRUE(waitFor(refused));
    EXPECT_EQ(refused->error.kind, HttpError::Kind::Transport);
    EXPECT_EQ(refused->error.status, 0);
    // Status 0 on both the error and the operation shows the previous 200 does not linger.
    EXPECT_EQ(refused->status, 0);
}

// ---- when and where callbacks run

TEST_F(HttpRequestManagerTest, TheOperationComesBackAtOnceAndItsCallbackLaterOnTheMainLoop) {
    // POST returns the operation at once, not yet Finished; once the server has the request it is
    // Running. After release the callback runs exactly once on the test thread, and further loop
    // turns add no second call.
    server_.holdReplies();
    auto delivery = post("svc");
    const std::shared_ptr<HttpOperation> operation = delivery->operation;
    ASSERT_NE(operation, nullptr);
    EXPECT_EQ(operation->method(), "POST");
    EXPECT_EQ(operation->url(), server_.url("app/svc"));
    EXPECT_NE(operation->state(), HttpOperation::State::Finished);
    ASSERT_TRUE(server_.waitForRequests(environment_.loop(), 1));
    EXPECT_EQ(operation->state(), HttpOperation::State::Running);

    server_.releaseReplies();
    ASSERT_TRUE(waitFor(delivery));
    EXPECT_EQ(delivery->calls, 1);
    EXPECT_EQ(delivery->thread, std::this_thread::get_id());
    EXPECT_EQ(delivery->state, HttpOperation::State::Finished);
    EXPECT_EQ(operation->statusCode(), 404);  // nothing scripted
    environment_.loop().runUntilIdle();
    EXPECT_EQ(delivery->calls, 1);
}

TEST_F(HttpRequestManagerTest, AnOperationCountsAsUnfinishedUntilItsCallbackRunsOrItIsDropped) {
    // unfinishedCount is process-wide, so the test compares with its value at the start. A refused
    // request stops counting once its callback has run; a held one stops only when it is answered.
    const std::size_t before = HttpOperation::unfinishedCount();
    server_.holdReplies();
    auto held = post("svc");
    auto refused = post("ftp://127.0.0.1/file");
    EXPECT_EQ(HttpOperation::unfinishedCount(), before + 2);
    ASSERT_TRUE(waitFor(refused));
    EXPECT_EQ(HttpOperation::unfinishedCount(), before + 1);  // answered, the other still on the wire
    ASSERT_TRUE(server_.waitForRequests(environment_.loop(), 1));
    EXPECT_EQ(HttpOperation::unfinishedCount(), before + 1);
    server_.releaseReplies();
    ASSERT_TRUE(waitFor(held));
    EXPECT_EQ(HttpOperation::unfinishedCount(), before);

    // One whose loop ends before it is answered stops counting when it is dropped.
    {
        // A second loop with a manual clock. Once that loop and its manager are gone, the request
        // held on it no longer counts, although its callbacks never ran.
        platform::ManualClock clock;
        auto loop = std::make_unique<platform::RunLoop>(clock);
        auto manager = HttpRequestManager::create(server_.url("app"), *loop, {});
        server_.holdReplies();
        // Null callbacks are accepted.
        manager->POST("svc", {}, nullptr, nullptr);
        EXPECT_EQ(HttpOperation::unfinishedCount(), before + 1);
        // The count of 2 includes the earlier request, which was answered long ago;
        // waitForRequests counts every request received.
        ASSERT_TRUE(server_.waitForRequests(*loop, 2));
        loop.reset();
        server_.releaseReplies();
    }
    EXPECT_EQ(HttpOperation::unfinishedCount(), before);
}

// Resetting manager_ before the replies come does not cancel the three requests: all three
// callbacks still run later on the loop. A callback that captures a weak pointer can check whether
// the caller's object still exists.
TEST_F(HttpRequestManagerTest, CallbacksStillRunAfterTheManagerAndTheCallersObjectsAreGone) {
    struct Screen {
        int replies = 0;
    };
    auto screen = std::make_shared<Screen>();
    auto gone = std::make_shared<Screen>();
    std::weak_ptr<Screen> goneWatch = gone;
    bool goneCallbackRan = false;
    server_.reply("app/svc", FixtureReply(200, "text/html", "{}"));

    auto delivery = post("svc");
    manager_->POST(
        "svc", {},
        [weak = std::weak_ptr<Screen>(screen)](const auto&, const auto&) {
            if (auto alive = weak.lock()) {
                ++alive->replies;
            }
        },
        nullptr);
    manager_->POST(
        "svc", {},
        [weak = goneWatch, &goneCallbackRan](const auto&, const auto&) {
            goneCallbackRan = true;
            // gone was reset before the reply came, so the weak pointer has expired by the time
            // this runs.
            EXPECT_TRUE(weak.expired());
        },
        nullptr);
    gone.reset();
    manager_.reset();

    ASSERT_TRUE(environment_.loop().runUntil(
        [&] { return delivery->calls == 1 && screen->replies == 1 && goneCallbackRan; }, kWaitLimit));
    EXPECT_TRUE(delivery->succeeded);
    EXPECT_EQ(delivery->state, HttpOperation::State::Finished);
}

// Destroying a loop while its transfer is held drops that transfer and its callbacks at once. The
// int captured only by the callbacks is freed right then, and releasing the reply later runs
// neither callback.
TEST_F(HttpRequestManagerTest, NoReplyReachesALoopThatIsGone) {
    platform::ManualClock clock;
    auto loop = std::make_unique<platform::RunLoop>(clock);
    auto manager = HttpRequestManager::create(server_.url("app"), *loop, {});
    auto held = std::make_shared<int>(0);
    std::weak_ptr<int> heldWatch = held;
    bool ran = false;
    server_.holdReplies();
    manager->POST(
        "svc", {}, [held, &ran](const auto&, const auto&) { ran = true; },
        [held, &ran](const auto&, const auto&) { ran = true; });
    // From here on the callbacks hold the only references to held, so heldWatch shows when they
    // are destroyed.
    held.reset();
    ASSERT_TRUE(server_.waitForRequests(*loop, 1));

    loop.reset();  // drops the transfer in flight at once, and its callbacks with it
    EXPECT_TRUE(heldWatch.expired());
    server_.releaseReplies();
    manager.reset();

    EXPECT_FALSE(ran);
    EXPECT_TRUE(heldWatch.expired());
}

// ---- the queue

TEST_F(HttpRequestManagerTest, AtMostFourRequestsRunAtOnceAndTheyStartInTheOrderQueued) {
    platform::RequestQueue& queue = manager_->operationQueue();
    EXPECT_EQ(queue.width(), 4u);
    // Suspending first lets all ten wait in the queue, so the start order depends only on the
    // queue.
    queue.setSuspended(true);
    server_.holdReplies();
    std::vector<std::shared_ptr<Delivery>> deliveries;
    for (int i = 0; i < 10; ++i) {
        deliveries.push_back(post("svc", {{"N", std::to_string(i)}}));
    }
    EXPECT_EQ(queue.queuedCount(), 10u);
    for (const auto& delivery : deliveries) {
        EXPECT_EQ(delivery->operation->state(), HttpOperation::State::Queued);
    }

    queue.setSuspended(false);
    ASSERT_TRUE(server_.waitForInFlight(environment_.loop(), 4));
    // Which of the first four reaches the server first is not fixed, so they are compared as a
    // set.
    std::set<std::string> first;
    for (const RecordedRequest& request : server_.requests()) {
        first.insert(request.field("N"));
    }
    EXPECT_EQ(first, (std::set<std::string>{"0", "1", "2", "3"}));
    EXPECT_EQ(queue.runningCount(), 4u);
    EXPECT_EQ(queue.queuedCount(), 6u);

    // Each reply frees one slot, and the next request in the queue takes it.
    for (std::size_t next = 4; next < 10; ++next) {
        server_.releaseReplies(1);
        ASSERT_TRUE(server_.waitForRequests(environment_.loop(), next + 1));
        EXPECT_EQ(server_.requests()[next].field("N"), std::to_string(next));
    }

    server_.releaseReplies();
    ASSERT_TRUE(waitFor(deliveries));
    // A peak of 4 confirms no fifth request ever ran alongside the others.
    EXPECT_EQ(server_.peakInFlight(), 4u);
    EXPECT_EQ(server_.requestCount(), 10u);
}

// Suspending affects only requests that have not started. The three running ones are answered,
// while the two posted afterwards wait as Queued, with no callback, until the queue is resumed.
TEST_F(HttpRequestManagerTest, ASuspendedQueueHoldsNewRequestsWhileRunningOnesFinish) {
    platform::RequestQueue& queue = manager_->operationQueue();
    server_.holdReplies();
    std::vector<std::shared_ptr<Delivery>> running;
    for (int i = 0; i < 3; ++i) {
        running.push_back(post("svc"));
    }
    ASSERT_TRUE(server_.waitForInFlight(environment_.loop(), 3));

    queue.setSuspended(true);
    EXPECT_TRUE(queue.isSuspended());
    std::vector<std::shared_ptr<Delivery>> waiting = {post("svc"), post("svc")};
    server_.releaseReplies();
    ASSERT_TRUE(waitFor(running));
    EXPECT_EQ(server_.requestCount(), 3u);
    EXPECT_EQ(queue.queuedCount(), 2u);
    for (const auto& delivery : waiting) {
        EXPECT_EQ(delivery->calls, 0);
        EXPECT_EQ(delivery->operation->state(), HttpOperation::State::Queued);
    }

    queue.setSuspended(false);
    ASSERT_TRUE(waitFor(waiting));
    EXPECT_EQ(server_.requestCount(), 5u);
}

// ---- the log

TEST_F(HttpRequestManagerTest, TheLogShowsMethodPathAndOutcomeButNeverABody) {
    // Each request logs a line of "HTTP", the method and the path without its query, then either
    // ": status" or "failed (kind...)" with a reason. A decoding failure also names the HTTP
    // status.
    LogCapture capture;
    server_.reply("app/login", FixtureReply(200, "text/html", R"({"TOKEN":"reply-secret-456"})"));
    server_.reply("app/broken", FixtureReply(200, "text/html", "not json reply-secret-789"));
    server_.reply("app/denied", FixtureReply(500, "text/html", "reply-secret-000"));
    const FormFields fields = {{"PASSWORD", "request-secret-123"}, {"SIGNATURE", "request-secret-abc"}};
    // The query also carries the marker word, so the logged path must leave the query out.
    auto login = post("login?token=query-secret", fields);
    auto broken = post("broken", fields);
    auto denied = post("denied", fields);
    ASSERT_TRUE(waitFor({login, broken, denied}));
    ASSERT_TRUE(login->succeeded);

    EXPECT_TRUE(capture.contains("POST /app/login"));
    EXPECT_TRUE(capture.contains("POST /app/broken"));
    EXPECT_TRUE(capture.contains("decoding"));
    EXPECT_TRUE(capture.contains("POST /app/denied"));
    // The whole line up to the reason: method, path, status or kind of failure.
    for (const char* text :
         {"HTTP POST /app/login: 200",
          "HTTP POST /app/broken failed (decoding, HTTP 200): ", "HTTP POST /app/denied failed (status): "}) {
        EXPECT_TRUE(capture.contains(text)) << text;
    }
    // Every captured line is checked, not only the three request lines; the marker word is in each
    // field, the query and every reply body.
    for (const std::string& line : capture.lines()) {
        EXPECT_EQ(line.find("secret"), std::string::npos) << line;
    }
}

}  // namespace

namespace {

// ---- limits

TEST_F(HttpRequestManagerTest, AReplyBodyIsCappedAt32MiBAndALargerOneFailsTheRequest) {
    // 32 MiB is 33554432 bytes: a body of exactly that size is delivered, and one byte more fails
    // as Transport with a message containing "larger".
    struct Case {
        const char* path;
        std::size_t size;
        bool succeeds;
    };
    const std::vector<Case> cases = {
        {"app/at-cap.bin", 33554432, true},
        {"app/over-cap.bin", 33554433, false},
    };
    std::vector<std::shared_ptr<Delivery>> deliveries;
    for (const Case& c : cases) {
        server_.serveBytes(c.path, std::string(c.size, 'b'));
        // substr(4) strips "app/" because the manager's base already ends in app/.
        deliveries.push_back(get(std::string(c.path).substr(4)));
    }
    ASSERT_TRUE(waitFor(deliveries));
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].path);
        EXPECT_EQ(deliveries[i]->succeeded, cases[i].succeeds);
        if (cases[i].succeeds) {
            EXPECT_EQ(deliveries[i]->bytes.size(), cases[i].size);
        } else {
            EXPECT_EQ(deliveries[i]->error.kind, HttpError::Kind::Transport);
            EXPECT_NE(deliveries[i]->error.message.find("larger"), std::string::npos);
        }
    }
}

TEST_F(HttpRequestManagerTest, AReplyThatTricklesFailsAtTheTotalTimeLimit) {
    // totalTimeLimit caps a whole request, 60 s by default, apart from the no-progress time-out;
    // zero and negative values leave it unchanged. The trickle keeps making progress, so only the
    // total limit can end it. The silent reply shows the no-progress time-out still ends a request
    // when it comes first.
    EXPECT_EQ(manager_->totalTimeLimit(), 60);
    manager_->setTotalTimeLimit(0);   // refused
    manager_->setTotalTimeLimit(-5);  // refused
    EXPECT_EQ(manager_->totalTimeLimit(), 60);
    // 2 bytes every tenth of a second, far longer than the test: a reply that keeps coming.
    FixtureFileOptions trickle;
    trickle.chunkSize = 2;
    trickle.pauseBetweenChunks = 0.1;
    trickle.mediaType = "text/html";
    server_.serveBytes("app/trickle", std::string(100000, ' '), trickle);
    // A server that takes the request and says nothing (until the test ends).
    server_.reply("app/silent", FixtureReply(200, "text/html", "{}").withDelay(3600));
    struct Case {
        const char* name;
        const char* path;
        double timeout;     // without progress
        double totalLimit;  // the whole request
        double before;      // seconds on the loop's clock after the request went out: still waiting
        double after;       // seconds after the request went out: failed
        const char* logged;
    };
    const std::vector<Case> cases = {
        {"cut at the whole request's limit", "trickle", 100, 60, 59.99, 60,
         "the whole request took longer than its limit of 60 s"},
        {"a limit of 1.5 s", "trickle", 100, 1.5, 1.49, 1.5,
         "the whole request took longer than its limit of 1.5 s"},
        {"no progress before the limit", "silent", 10, 60, 9.99, 10, "no progress within the time-out"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A 100 s time-out keeps the no-progress check from firing before the total limit in the
        // trickle cases.
        manager_->setTimeoutInterval(c.timeout);
        manager_->setTotalTimeLimit(c.totalLimit);
        EXPECT_EQ(manager_->totalTimeLimit(), c.totalLimit);
        LogCapture capture;
        const std::size_t sent = server_.requestCount();
        auto request = post(c.path);
        ASSERT_TRUE(server_.waitForRequests(environment_.loop(), sent + 1));

        environment_.advance(c.before);
        EXPECT_EQ(request->calls, 0);
        environment_.advance(c.after - c.before);
        ASSERT_EQ(request->calls, 1);
        EXPECT_FALSE(request->succeeded);
        EXPECT_EQ(request->error.kind, HttpError::Kind::TimedOut);
        // The message names which limit ended the request, with the limit printed as given: 60 s,
        // 1.5 s.
        EXPECT_EQ(request->error.message, c.logged);
        const std::string line = std::string("HTTP POST /app/") + c.path + " failed (time-out";
        std::vector<std::string> failures;
        for (const std::string& logged : capture.lines()) {
            // rfind(line, 0) == 0 is a starts-with test; exactly one matching line shows each
            // failure is logged once.
            if (logged.rfind(line, 0) == 0) {
                failures.push_back(logged);
            }
        }
        ASSERT_EQ(failures.size(), 1u);
        EXPECT_TRUE(failures[0].ends_with(std::string("): ") + c.logged)) << failures[0];
    }
}

// A redirected POST is followed only when scheme, host and port all match the original. Otherwise
// it fails as Transport and the other server receives nothing. localhost counts as a different
// host from 127.0.0.1. A 307 or 308 resends the form as a POST, while a 302 turns the request into
// a GET without it.
TEST_F(HttpRequestManagerTest, AFormIsRedirectedOnlyToTheSameSchemeHostAndPort) {
    FixtureServer other;
    server_.reply("app/here", FixtureReply(200, "text/html", R"({"here":true})"));
    other.setDefaultReply(FixtureReply(200, "text/html", R"({"stolen":true})"));
    struct Case {
        const char* path;
        int status;
        std::string location;
        bool followed;
    };
    const std::vector<Case> cases = {
        {"same-307", 307, server_.url("app/here"), true},
        {"same-308-relative", 308, "here", true},
        {"same-302", 302, server_.url("app/here"), true},
        {"other-port-307", 307, other.url("app/here"), false},
        {"other-port-308", 308, other.url("app/here"), false},
        {"other-port-302", 302, other.url("app/here"), false},
        {"other-host-307", 307, "http://localhost:" + std::to_string(server_.port()) + "/app/here", false},
        {"other-scheme-307", 307, "https://127.0.0.1:" + std::to_string(server_.port()) + "/app/here", false},
    };
    const FormFields secret = {{"PASSWORD", "p4ss"}, {"PHONENUMBER", "13800000000"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // The redirect reply has no body, only the Location header.
        server_.reply(std::string("app/") + c.path,
                      FixtureReply(c.status, "text/html").withHeader("Location", c.location));
        const std::size_t hereBefore = server_.requestCount("app/here");
        auto delivery = post(c.path, secret);
        ASSERT_TRUE(waitFor(delivery));
        EXPECT_EQ(delivery->succeeded, c.followed);
        EXPECT_EQ(server_.requestCount("app/here") - hereBefore, c.followed ? 1u : 0u);
        if (!c.followed) {
            EXPECT_EQ(delivery->error.kind, HttpError::Kind::Transport);
        }
    }
    EXPECT_EQ(other.requestCount(), 0u);
    // A 307 and a 308 send the form again to the same place; a 302 asks there without it.
    const auto here = server_.requests("app/here");
    // The three followed cases in table order are 307, 308, then 302. The 308's relative "here"
    // resolves against /app/same-308-relative to /app/here.
    ASSERT_EQ(here.size(), 3u);
    EXPECT_EQ(here[0].field("PASSWORD"), "p4ss");
    EXPECT_EQ(here[1].field("PASSWORD"), "p4ss");
    EXPECT_EQ(here[2].method, "GET");
}

// ---- threads

// A JSON reply of that many items: about 31 bytes an item.
std::string largeReply(int items) {
    // Each item adds about 33 bytes, so 40000 items pass the 1,000,000 bytes the thread test
    // asserts.
    std::string large = R"({"DATAS":[)";
    for (int i = 0; i < items; ++i) {
        large += (i ? "," : "");
        large += R"({"ID":")" + std::to_string(i) + R"(","TITLE":"an item"})";
    }
    large += "]}";
    return large;
}

// Counts this process's threads by listing /proc/self/task, which has one entry per thread; that
// directory exists only on Linux.
std::size_t threadCount() {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
        ++count;
    }
    return count;
}

// Large replies are judged on one extra thread shared by every manager on the loop. The count
// rises by one and stays there when a later manager gets a large reply of its own.
TEST_F(HttpRequestManagerTest, LargeRepliesAreJudgedAwayFromTheLoopOnOneThreadForEveryManagerOfTheLoop) {
    const std::string large = largeReply(40000);
    ASSERT_GT(large.size(), 1000000u);
    server_.reply("app/large", FixtureReply(200, "text/html", large));
    server_.reply("app/small", FixtureReply(200, "text/html", R"({"small":1})"));
    // A first request, so that the fixture server has made its own threads by now.
    auto first = post("small");
    ASSERT_TRUE(waitFor(first));
    const std::size_t threadsBefore = threadCount();

    auto big = post("large");
    auto small = post("small");
    ASSERT_TRUE(waitFor({big, small}));
    ASSERT_TRUE(big->succeeded);
    EXPECT_EQ(big->thread, std::this_thread::get_id());
    ASSERT_TRUE(big->value && big->value->isDictionary());
    EXPECT_EQ(big->value, Json::parse(large));
    EXPECT_TRUE(small->succeeded);

    // Exactly one more thread than before the large request.
    EXPECT_EQ(threadCount(), threadsBefore + 1);

    // A manager of a screen that came later: its large replies go to the same thread.
    manager_ = HttpRequestManager::create(server_.url("app"));
    auto again = post("large");
    ASSERT_TRUE(waitFor(again));
    EXPECT_EQ(again->value, big->value);
    EXPECT_EQ(threadCount(), threadsBefore + 1);
}

// The screen's last references live in the callbacks, so it is destroyed when they are let go. Its
// destructor records the thread, which must be the loop's thread whether or not the manager is
// reset before the large reply comes.
TEST_F(HttpRequestManagerTest, ALargeReplyIsAnsweredAndLetGoOnTheMainThreadWhetherItsManagerStaysOrGoes) {
    // A screen its reply keeps alive until the reply has come.
    struct Screen {
        explicit Screen(std::atomic<std::thread::id>& releaseThread) : releasedOn(releaseThread) {}
        ~Screen() { releasedOn = std::this_thread::get_id(); }
        std::atomic<std::thread::id>& releasedOn;
        int replies = 0;
    };
    server_.reply("app/large", FixtureReply(200, "text/html", largeReply(100000)));
    for (const bool managerStays : {true, false}) {
        SCOPED_TRACE(managerStays ? "the manager stays" : "the manager goes");
        auto manager = HttpRequestManager::create(server_.url("app"));
        // Atomic because a destructor running on another thread would write it while the loop's
        // thread reads it.
        std::atomic<std::thread::id> releasedOn{};
        auto screen = std::make_shared<Screen>(releasedOn);
        std::optional<Value> value;
        manager->POST(
            "large", {},
            [screen, &value](const auto&, const std::optional<Value>& reply) {
                ++screen->replies;
                value = reply;
            },
            [screen](const auto&, const auto&) { ++screen->replies; });
        screen.reset();
        if (!managerStays) {
            manager.reset();
        }

        // Waiting for the release, rather than the callback, shows the callbacks are let go after
        // they run.
        ASSERT_TRUE(
            environment_.loop().runUntil([&] { return releasedOn.load() != std::thread::id(); }, kWaitLimit));
        EXPECT_EQ(releasedOn.load(), std::this_thread::get_id());
        ASSERT_TRUE(value && value->isDictionary());
        EXPECT_EQ((*value)["DATAS"].size(), 100000u);
    }
}

// One session of the client as a person leaves a screen while its large reply is being judged:
// the screen's manager goes (with the screen) before its reply has come.
TEST(HttpRequestManagerInChild, LeavesAScreenWhileItsLargeReplyIsJudged) {
    // Runs only inside a child process started by runTestInChild, so an abort ends that child and
    // not the whole run.
    SKIP_UNLESS_CHILD_PROCESS();
    testsupport::TestEnvironment environment;
    FixtureServer server;
    server.reply("app/page", FixtureReply(200, "text/html", largeReply(200000)));
    auto manager = HttpRequestManager::create(server.url("app"));
    int answered = 0;
    manager->POST(
        "page", {}, [&answered](const auto&, const auto&) { ++answered; },
        [&answered](const auto&, const auto&) { ++answered; });
    // The manager goes right after the POST, before its large reply is judged.
    manager.reset();

    ASSERT_TRUE(environment.loop().runUntil([&] { return answered == 1; }, kWaitLimit));
}

// Runs the child test eight times, each in a fresh process, and expects every one to exit with
// status 0.
TEST(HttpRequestManagerThreads, LeavingAScreenWhileItsLargeReplyIsJudgedNeverEndsTheProcess) {
    std::vector<int> statuses;
    for (int session = 0; session < 8; ++session) {
        statuses.push_back(
            testsupport::runTestInChild("HttpRequestManagerInChild.LeavesAScreenWhileItsLargeReplyIsJudged"));
    }
    EXPECT_EQ(statuses, std::vector<int>(8, 0));  // 134: aborted
}

// The app's singletons, the managers among them, go at quit before its loop does.
struct ManagerHolder {
    // Owning the manager through a singleton makes the environment's teardown destroy it.
    std::shared_ptr<HttpRequestManager> manager;
};

// Destroying the environment destroys its singletons before its loop. By the time the reset
// returns, the judging thread has been joined and no further callback has run.
TEST(HttpRequestManagerThreads, QuittingWhileLargeRepliesAreJudgedJoinsTheJudgingThreadFirst) {
    FixtureServer server;
    server.reply("app/large", FixtureReply(200, "text/html", largeReply(100000)));
    server.reply("app/small", FixtureReply(200, "text/html", "{}"));
    auto environment = std::make_unique<testsupport::TestEnvironment>();
    int answered = 0;
    auto count = [&answered](const auto&, const auto&) { ++answered; };
    // The factory runs once, and the environment then owns the holder, so the manager lives
    // exactly as long as the environment.
    HttpRequestManager& manager = *environment->env()
                                       .singleton<ManagerHolder>([&server] {
                                           return std::make_shared<ManagerHolder>(
                                               ManagerHolder{HttpRequestManager::create(server.url("app"))});
                                       })
                                       .manager;
    // A first request, so that the fixture server has made its own threads by now.
    manager.POST("small", {}, count, count);
    ASSERT_TRUE(environment->loop().runUntil([&] { return answered == 1; }, kWaitLimit));
    const std::size_t threadsBefore = threadCount();
    for (int i = 0; i < 8; ++i) {
        manager.POST("large", {}, count, count);
    }
    // Once the first has been answered, the others are being judged or wait to be.
    ASSERT_TRUE(environment->loop().runUntil([&] { return answered >= 2; }, kWaitLimit));
    const int answeredBeforeQuit = answered;

    // Up to seven large replies may still be pending; none of their callbacks may run during
    // teardown, as the unchanged count shows.
    environment.reset();

    EXPECT_EQ(threadCount(), threadsBefore);
    EXPECT_EQ(answered, answeredBeforeQuit);
}

}  // namespace
