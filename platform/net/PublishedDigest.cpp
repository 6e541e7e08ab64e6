/*
 * Finds the SHA-256 that a server publishes in its reply headers, and hashes a file on disk to
 * compare with it; both come out as 64 lower-case hex digits. sha256Of scans each header with
 * entryOf to find its sha-256 entry. It then decodes that entry's padded base64 with
 * sha256FromBase64, which rebuilds the 32 bytes and hands them to hexOf. sha256OfFile streams the
 * file through Sha256 in pieces of kReadPiece bytes, so a large file is never held in memory
 * whole.
 */
#include "platform/net/PublishedDigest.h"

#include <array>
#include <fstream>
#include <memory>
#include <string_view>

#include "platform/net/HeaderText.h"
#include "platform/net/Sha256.h"

namespace platform {

namespace {

constexpr std::size_t kSha256Bytes = 32;
constexpr std::size_t kReadPiece = 1 << 20;

std::string hexOf(const unsigned char* bytes, std::size_t size) {
    static constexpr char kHexDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(size * 2);
    for (std::size_t i = 0; i < size; ++i) {
        hex += kHexDigits[bytes[i] >> 4];
        hex += kHexDigits[bytes[i] & 0x0F];
    }
    return hex;
}

int base64Digit(char c) {
    if (c >= 'A' && c <= 'Z') {
        return c - 'A';
    }
    if (c >= 'a' && c <= 'z') {
        return c - 'a' + 26;
    }
    if (c >= '0' && c <= '9') {
        return c - '0' + 52;
    }
    // Any other character gives -1 and fails the decode, including '=' and the URL-safe '-' and
    // '_'.
    return c == '+' ? 62 : c == '/' ? 63 : -1;
}

// Padded base64 of exactly 32 bytes, as hex; nullopt for anything else.
std::optional<std::string> sha256FromBase64(std::string_view text) {
    text = detail::trimmedHeaderText(text);
    // 32 bytes need 256 bits and 43 digits carry 258, so the padded text is 43 digits plus one
    // '=', 44 characters in all.
    if (text.size() != 44 || text.substr(43) != "=") {
        return std::nullopt;
    }
    std::array<unsigned char, 33> bytes{};
    std::size_t out = 0;
    std::uint32_t bits = 0;
    int held = 0;
    for (const char c : text.substr(0, 43)) {
        const int digit = base64Digit(c);
        if (digit < 0) {
            return std::nullopt;
        }
        bits = (bits << 6) | static_cast<std::uint32_t>(digit);
        held += 6;
        // Each digit adds 6 bits; whenever 8 or more are held, the top 8 of them come out as a
        // byte. The older bits may shift out of the 32-bit word, but only its low bits are ever
        // read.
        if (held >= 8) {
            held -= 8;
            bytes[out++] = static_cast<unsigned char>((bits >> held) & 0xFF);
        }
    }
    if (out != kSha256Bytes) {
        return std::nullopt;
    }
    return hexOf(bytes.data(), kSha256Bytes);
}

// The value of "name=value" entries of a comma-separated list whose name is the one asked for.
std::optional<std::string_view> entryOf(std::string_view list, std::string_view name) {
    while (!list.empty()) {
        const std::size_t comma = list.find(',');
        const std::string_view entry = detail::trimmedHeaderText(list.substr(0, comma));
        const std::size_t equals = entry.find('=');
        if (equals != std::string_view::npos &&
            detail::equalsIgnoringCase(detail::trimmedHeaderText(entry.substr(0, equals)), name)) {
            return entry.substr(equals + 1);
        }
        list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> PublishedDigest::sha256Of(
    const std::vector<std::pair<std::string, std::string>>& headers) {
    std::optional<std::string> older;
    for (const auto& [name, value] : headers) {
        if (detail::equalsIgnoringCase(name, "Repr-Digest")) {
            // A structured field: the value is a byte sequence between colons.
            if (auto entry = entryOf(value, "sha-256")) {
                const std::string_view bytes = detail::trimmedHeaderText(*entry);
                if (bytes.size() >= 2 && bytes.front() == ':' && bytes.back() == ':') {
                    if (auto digest = sha256FromBase64(bytes.substr(1, bytes.size() - 2))) {
                        return digest;
                    }
                }
            }
        } else if (detail::equalsIgnoringCase(name, "Digest") && !older) {
            if (auto entry = entryOf(value, "SHA-256")) {
                // A Digest value that fails to decode leaves older empty, so a later Digest header
                // is still tried. A valid Repr-Digest wins wherever it appears, as older is only
                // returned after the whole list.
                older = sha256FromBase64(*entry);
            }
        }
    }
    return older;
}

std::optional<std::string> PublishedDigest::sha256OfFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    Sha256 digest;
    std::string piece(kReadPiece, '\0');
    // The last read stops short and sets eof, but gcount still gives its bytes, so they are hashed
    // before the loop ends. bad() then tells a read error apart from the end of the file.
    while (in) {
        in.read(piece.data(), static_cast<std::streamsize>(piece.size()));
        digest.update(piece.data(), static_cast<std::size_t>(in.gcount()));
    }
    if (in.bad()) {
        return std::nullopt;
    }
    return digest.hex();
}

}  // namespace platform
