/*
 * Checks the header-text helpers. equalsIgnoringCase folds only the ASCII letters A to Z and a to
 * z. Punctuation whose codes differ by the same case bit stays distinct, and every byte outside
 * ASCII must match exactly. Each pair is tried in both orders to show the comparison is symmetric.
 * startsWithIgnoringCase folds a prefix the same way and is false when the text is shorter than
 * the prefix. trimmedHeaderText strips spaces, tabs and the trailing CR LF around a value.
 */
#include "platform/net/HeaderText.h"

#include <gtest/gtest.h>

#include <string>

using platform::detail::equalsIgnoringCase;
using platform::detail::startsWithIgnoringCase;
using platform::detail::trimmedHeaderText;

TEST(HeaderText, NamesCompareWithoutTheCaseOfAsciiLettersOnly) {
    struct Case {
        const char* a;
        const char* b;
        bool equal;
    };
    const Case cases[] = {
        {"Content-Length:", "content-length:", true},
        {"LOCATION:", "location:", true},
        {"HTTP/", "http/", true},
        {"location:", "location;", false},
        {"locatio", "location", false},
        {"", "", true},
        {"@[`{", "@[`{", true},
        {"@", "`", false},        // 0x40 and 0x60 are not letters
        {"[", "{", false},        // nor 0x5B and 0x7B
        {"\xC9", "\xE9", false},  // Latin-1 letters are bytes like any other
        {"\xC3\x89", "\xC3\xA9", false},
        {"\xC3\xA9", "\xC3\xA9", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        EXPECT_EQ(equalsIgnoringCase(c.a, c.b), c.equal);
        EXPECT_EQ(equalsIgnoringCase(c.b, c.a), c.equal);
    }
    EXPECT_TRUE(startsWithIgnoringCase("CONTENT-length: 12\r\n", "content-length:"));
    EXPECT_FALSE(startsWithIgnoringCase("content-len", "content-length:"));
    EXPECT_EQ(trimmedHeaderText(" \t text/html; charset=utf-8 \t\r\n"), "text/html; charset=utf-8");
}
