#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// URL text helpers over curl's URL parser. Results are curl's normalised form of the URL (scheme
// in lower case; spaces and non-ASCII characters of a relative reference percent-encoded).
class Url {
public:
    // A base for relative references: the URL with "/" appended to its path when the path is empty
    // or does not end in "/", so "http://h", "http://h/" both give "http://h/" and "http://h/app"
    // gives "http://h/app/". std::nullopt when the text is not a URL.
    static std::optional<std::string> normalizedBase(std::string_view url);

    // The reference resolved against the base as RFC 3986 says ("http://h/app/" + "svc" gives
    // "http://h/app/svc", + "/svc" gives "http://h/svc"; an absolute reference stays itself; an
    // empty one gives the base). With an empty base the reference must be an absolute URL.
    // std::nullopt when either is not usable.
    static std::optional<std::string> resolve(std::string_view base, std::string_view reference);

    // The one reader of a URL's scheme, by the text alone: what stands before the first ":", in
    // lower case, when it is letters, digits, "+", "-" and "." ("wx1234://x" gives "wx1234",
    // "itms-services://?a" gives "itms-services"). "" when there is no ":", nothing before it, or
    // another character before it ("/x", ":x", "a b:c").
    static std::string scheme(std::string_view url);
    // True for http and https URLs that curl reads, the only ones the network code fetches.
    static bool isHttp(std::string_view url);
    // The path alone ("/app/svc"), without query: what logs may show. "" when not a URL.
    static std::string path(std::string_view url);

    // The text with every byte but the unreserved ones (A-Z a-z 0-9 - . _ ~) and those of keep
    // written as %XX in upper-case hex: a query value or form field with no keep, a path with "/".
    static std::string percentEncoded(std::string_view text, std::string_view keep = {});
    // The same, appended to out.
    static void appendPercentEncoded(std::string& out, std::string_view text, std::string_view keep = {});
};

}  // namespace platform
