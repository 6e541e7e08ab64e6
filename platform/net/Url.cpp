/*
 * Thin wrappers over curl's URL API plus a hand-written percent-encoder. parse loads text into a
 * new CURLU handle, and part reads one component back as a std::string. normalizedBase, resolve,
 * isHttp and path are built from those two helpers, while scheme reads the text without curl.
 * Failures from curl come back as std::nullopt or an empty string, never as curl's error code.
 */
#include "platform/net/Url.h"

#include <array>

#include "platform/net/CurlUrlHandle.h"

namespace platform {

namespace {

// Any scheme, and no host needed (for "itms-services://?..."): for reading parts, not fetching.
constexpr unsigned int kAnyUrl = CURLU_NON_SUPPORT_SCHEME | CURLU_NO_AUTHORITY;

// Sets the URL, or resolves the text against the URL already in the handle. Text with a NUL byte
// is refused rather than cut short.
bool setUrl(CURLU* url, std::string_view text, unsigned int flags) {
    return text.find('\0') == std::string_view::npos &&
           curl_url_set(url, CURLUPART_URL, std::string(text).c_str(), flags) == CURLUE_OK;
}

// Returns a null handle both when curl cannot allocate one and when it rejects the text, so
// callers test one condition.
detail::CurlUrlHandle parse(std::string_view text, unsigned int flags = 0) {
    detail::CurlUrlHandle url(curl_url());
    if (!url || !setUrl(url.get(), text, flags)) {
        return nullptr;
    }
    return url;
}

// Gives std::nullopt when curl has no such component or fails; otherwise the text is copied out
// and curl's buffer is released with curl_free, as curl requires for strings it hands back.
std::optional<std::string> part(CURLU* url, CURLUPart which) {
    char* text = nullptr;
    if (curl_url_get(url, which, &text, 0) != CURLUE_OK || text == nullptr) {
        return std::nullopt;
    }
    std::string result(text);
    curl_free(text);
    return result;
}

}  // namespace

std::optional<std::string> Url::normalizedBase(std::string_view text) {
    detail::CurlUrlHandle url = parse(text);
    if (!url) {
        return std::nullopt;
    }
    // A path that curl reports as absent is treated like an empty one, so it also becomes "/".
    std::string path = part(url.get(), CURLUPART_PATH).value_or("");
    if (path.empty() || path.back() != '/') {
        path += '/';
        if (curl_url_set(url.get(), CURLUPART_PATH, path.c_str(), 0) != CURLUE_OK) {
            return std::nullopt;
        }
    }
    return part(url.get(), CURLUPART_URL);
}

std::optional<std::string> Url::resolve(std::string_view base, std::string_view reference) {
    // With an empty base the reference is parsed alone and must be absolute; with an empty
    // reference the second step is skipped and the base comes back in curl's normalised form.
    detail::CurlUrlHandle url = parse(base.empty() ? reference : base);
    if (!url) {
        return std::nullopt;
    }
    if (!base.empty() && !reference.empty() && !setUrl(url.get(), reference, 0)) {
        return std::nullopt;
    }
    return part(url.get(), CURLUPART_URL);
}

std::string Url::scheme(std::string_view text) {
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos || colon == 0) {
        return {};
    }
    std::string name(text.substr(0, colon));
    // Checks and lowercases the copy in one pass: "HTTP:x" gives "http", while "a b:c" stops at
    // the space and gives "".
    for (char& c : name) {
        const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                             c == '+' || c == '-' || c == '.';
        if (!allowed) {
            return {};
        }
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return name;
}

bool Url::isHttp(std::string_view url) {
    const std::string name = scheme(url);
    // The cheap text test runs first, so curl parses only text already named http or https.
    return (name == "http" || name == "https") && parse(url, kAnyUrl) != nullptr;
}

std::string Url::path(std::string_view text) {
    detail::CurlUrlHandle url = parse(text, kAnyUrl);
    return url ? part(url.get(), CURLUPART_PATH).value_or("") : std::string();
}

std::string Url::percentEncoded(std::string_view text, std::string_view keep) {
    std::string out;
    appendPercentEncoded(out, text, keep);
    return out;
}

void Url::appendPercentEncoded(std::string& out, std::string_view text, std::string_view keep) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    // The unreserved bytes, looked up rather than compared: every form field of every request
    // passes here byte by byte.
    static constexpr std::array<bool, 256> kUnreserved = [] {
        std::array<bool, 256> unreserved{};
        for (int c = 0; c < 256; ++c) {
            unreserved[static_cast<std::size_t>(c)] = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                                                      (c >= '0' && c <= '9') || c == '-' || c == '.' ||
                                                      c == '_' || c == '~';
        }
        return unreserved;
    }();
    // Reserves only the unencoded length; each escaped byte grows the output by two more.
    out.reserve(out.size() + text.size());
    // Runs of bytes kept as they are go out in one append each.
    std::size_t run = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (kUnreserved[c] || keep.find(text[i]) != std::string_view::npos) {
            continue;
        }
        // Flushes the kept bytes from run up to i before the escape. For "a b": at i = 1 the space
        // (0x20) appends "a", then "%20" from kHex[2] and kHex[0], and run becomes 2; the append
        // after the loop adds "b".
        out.append(text.data() + run, i - run);
        const char escaped[] = {'%', kHex[c >> 4], kHex[c & 0x0F]};
        out.append(escaped, sizeof escaped);
        run = i + 1;
    }
    out.append(text.data() + run, text.size() - run);
}

}  // namespace platform
