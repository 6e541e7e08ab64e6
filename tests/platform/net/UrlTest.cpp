/*
 * Checks Url's static helpers against literal inputs: base normalization, RFC 3986 reference
 * resolution, scheme reading and the http-only test, percent encoding with a caller-given set of
 * kept bytes, and path extraction. Input that cannot be read gives std::nullopt from
 * normalizedBase and resolve, and an empty string from scheme and path.
 */
#include "platform/net/Url.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using platform::Url;

namespace {

TEST(Url, ABaseGetsATrailingSlashOnItsPath) {
    EXPECT_EQ(Url::normalizedBase("http://h"), "http://h/");
    EXPECT_EQ(Url::normalizedBase("http://h/"), "http://h/");
    EXPECT_EQ(Url::normalizedBase("http://h/app"), "http://h/app/");
    EXPECT_EQ(Url::normalizedBase("http://h/app/"), "http://h/app/");
    // The slash goes at the end of the path, before the query: "/a/b?x=1" becomes "/a/b/?x=1", and
    // the port is kept.
    EXPECT_EQ(Url::normalizedBase("https://h:8443/a/b?x=1"), "https://h:8443/a/b/?x=1");
    EXPECT_EQ(Url::normalizedBase("not a url"), std::nullopt);
    EXPECT_EQ(Url::normalizedBase(""), std::nullopt);
}

TEST(Url, ReferencesResolveAsRfc3986Says) {
    struct Case {
        std::string base;
        std::string reference;
        std::optional<std::string> expected;
    };
    // An empty base resolves only an absolute reference; "svc" has nothing to resolve against and
    // gives nullopt. The last reference is built with length 9 so its NUL stays inside it; a plain
    // literal would end at the NUL and read as "svc".
    const std::vector<Case> cases = {
        {"http://h/app/", "svc", "http://h/app/svc"},
        {"http://h/app/", "/svc", "http://h/svc"},
        {"http://h/app", "svc", "http://h/svc"},  // without the trailing "/" the last segment goes
        {"http://h", "svc", "http://h/svc"},
        {"http://h/app/", "../x", "http://h/x"},
        {"http://h/app/", "./a/../b", "http://h/app/b"},
        {"http://h/app/", "?q=1", "http://h/app/?q=1"},
        {"http://h/app/", "//other/z", "http://other/z"},
        {"http://h/app/", "https://elsewhere/p", "https://elsewhere/p"},
        {"http://h/app/", "", "http://h/app/"},
        {"", "http://h/x", "http://h/x"},
        {"", "svc", std::nullopt},
        {"http://h/app/", "http://[::1", std::nullopt},
        {"http://h/app/", std::string("svc\0/../x", 9), std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Url::resolve(c.base, c.reference), c.expected) << c.base << " + " << c.reference;
    }
}

TEST(Url, OnlyHttpAndHttpsCount) {
    EXPECT_TRUE(Url::isHttp("http://h/x"));
    EXPECT_TRUE(Url::isHttp("HTTPS://h/x"));
    EXPECT_FALSE(Url::isHttp("file:///etc/passwd"));
    EXPECT_FALSE(Url::isHttp("ftp://h/x"));
    EXPECT_FALSE(Url::isHttp("itms-services://?action=download-manifest"));
    EXPECT_FALSE(Url::isHttp("/relative"));
    EXPECT_FALSE(Url::isHttp(""));
    EXPECT_EQ(Url::scheme("itms-services://?action=x"), "itms-services");
}

TEST(Url, SchemeIsReadFromTheTextBeforeTheFirstColon) {
    struct Case {
        const char* url;
        const char* scheme;
    };
    const Case cases[] = {
        {"http://h/x", "http"},
        {"HTTPS://h/x", "https"},
        {"wx1234://pay?x=1", "wx1234"},
        {"tencent100424468://x", "tencent100424468"},
        {"itms-services://?action=download-manifest", "itms-services"},
        {"tel:10086", "tel"},
        {"mailto:a@b.c", "mailto"},
        {"a+b.c-d:x", "a+b.c-d"},
        {"http://a b", "http"},
        {"http", ""},
        {"", ""},
        {":x", ""},
        {"/relative:x", ""},
        {"a b:c", ""},
        {"wx_1:x", ""},
        {" http://h", ""},
        {"\xe5\x9c\xb0:x", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Url::scheme(c.url), c.scheme) << c.url;
    }
    // A URL curl does not read is no http URL, whatever it starts with.
    EXPECT_FALSE(Url::isHttp("http://a b"));
    EXPECT_FALSE(Url::isHttp("http:x"));
}

TEST(Url, PercentEncodingLeavesOnlyTheUnreservedAndTheKeptBytes) {
    struct Case {
        std::string text;
        const char* keep;
        const char* encoded;
    };
    // Each byte outside the unreserved set and keep becomes "%" and two uppercase hex digits, so a
    // three-byte UTF-8 character gives three triples and "%" gives "%25". The NUL case is built
    // with length 4 to keep its NUL.
    const std::vector<Case> cases = {
        {"AZaz09-._~", "", "AZaz09-._~"},
        {"a b&c/1", "", "a%20b%26c%2F1"},
        {"n1&x=y?z#w+%", "", "n1%26x%3Dy%3Fz%23w%2B%25"},
        {"钢", "", "%E9%92%A2"},
        {std::string("a\0b\n", 4), "", "a%00b%0A"},
        {"LIST[0]", "", "LIST%5B0%5D"},
        {"LIST[0]", "[]", "LIST[0]"},
        {"Documents/Down Load/a.plist", "/", "Documents/Down%20Load/a.plist"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Url::percentEncoded(c.text, c.keep), c.encoded) << c.text;
    }
}

TEST(Url, PathLeavesOutTheQuery) {
    // The query, here holding a token, is not part of the path; an authority with no path gives
    // "/".
    EXPECT_EQ(Url::path("http://h/app/svc?token=secret"), "/app/svc");
    EXPECT_EQ(Url::path("http://h"), "/");
    EXPECT_EQ(Url::path("nonsense"), "");
}

}  // namespace
