/*
 * Produces the download packages from a fixed table of names and lengths, computing their bytes
 * from any offset so a range can be generated without holding the file. serve answers a request
 * with headers and a stream whose callback is fill. digestOf hashes those same bytes a mebibyte at
 * a time and caches the hex per name under a mutex. start binds the packages' own HttpServer and
 * records the base address, so addressOf gives nothing before start.
 */
#include "tools/demo-server/GeneratedPackages.h"

#include <openssl/evp.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <memory>

namespace marlevo::demo {

namespace {

constexpr std::uint64_t kMiB = 1024 * 1024;
constexpr char kPackageType[] = "application/octet-stream";
// In every package's ETag: a new one whenever the pattern below changes.
constexpr char kPatternVersion[] = "p1";
// The handler only describes the reply (the event thread streams it): two threads are plenty.
constexpr unsigned kWorkers = 2;

struct Package {
    std::string_view name;
    std::uint64_t length;
};

constexpr std::array kPackages{
    Package{"marlevo-1m.ipa", kMiB},
    Package{"marlevo-16m.ipa", 16 * kMiB},
    Package{"marlevo-256m.ipa", 256 * kMiB},
    Package{"marlevo-1g.ipa", 1024 * kMiB},
};

// Eight bytes of the package's pattern for word i: a mix of the word's index and the package's
// length, so every package and every offset differs.
std::uint64_t word(std::uint64_t index, std::uint64_t seed) {
    // Multiply and xor-shift steps mix the index and the seed; the same pair always gives the same
    // word, which keeps a package's bytes equal on every request.
    std::uint64_t z = index * 0x9E3779B97F4A7C15ULL + seed;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

bool endsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// "sha-256=:BASE64:" of a hex SHA-256, as the Repr-Digest header gives it.
std::string reprDigestOf(const std::string& hex) {
    unsigned char bytes[32] = {};
    // Reads two hex digits per byte and stops after 32 bytes or at the end of the text; bytes it
    // does not reach stay zero.
    for (std::size_t i = 0; i < sizeof bytes && 2 * i + 1 < hex.size(); ++i) {
        bytes[i] = static_cast<unsigned char>(std::stoi(hex.substr(2 * i, 2), nullptr, 16));
    }
    unsigned char encoded[48] = {};
    // 32 bytes encode to 44 Base64 characters plus a terminating zero, which fits the 48-byte
    // buffer.
    EVP_EncodeBlock(encoded, bytes, sizeof bytes);
    return "sha-256=:" + std::string(reinterpret_cast<const char*>(encoded)) + ":";
}

}  // namespace

std::optional<std::uint64_t> GeneratedPackages::lengthOf(std::string_view name) {
    for (const Package& package : kPackages) {
        if (package.name == name) {
            return package.length;
        }
    }
    return std::nullopt;
}

void GeneratedPackages::fill(std::string_view name, std::uint64_t offset, std::string& out) {
    const std::uint64_t seed = lengthOf(name).value_or(0);
    std::size_t at = 0;
    while (at < out.size()) {
        const std::uint64_t position = offset + at;
        const std::uint64_t value = word(position / 8, seed);
        // Handles offsets that are not multiples of 8. At offset 13 the word index is 1: its first
        // 5 bytes are skipped and 3 are copied. After that, whole words are copied until the last,
        // partial one.
        const std::size_t skip = static_cast<std::size_t>(position % 8);
        const std::size_t take = std::min<std::size_t>(8 - skip, out.size() - at);
        std::memcpy(out.data() + at, reinterpret_cast<const char*>(&value) + skip, take);
        at += take;
    }
}

std::string GeneratedPackages::digestOf(const std::string& name) const {
    {
        std::lock_guard lock(digestMutex_);
        if (auto found = digests_.find(name); found != digests_.end()) {
            return found->second;
        }
    }
    const std::uint64_t length = lengthOf(name).value_or(0);
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr);
    std::string chunk;
    // Hashing in chunks of at most 1 MiB keeps even the 1 GiB package from being held in memory at
    // once.
    for (std::uint64_t offset = 0; offset < length; offset += chunk.size()) {
        chunk.resize(static_cast<std::size_t>(std::min<std::uint64_t>(kMiB, length - offset)));
        fill(name, offset, chunk);
        EVP_DigestUpdate(context.get(), chunk.data(), chunk.size());
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_DigestFinal_ex(context.get(), digest, &size);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < size; ++i) {
        hex += kHex[digest[i] >> 4];
        hex += kHex[digest[i] & 0x0F];
    }
    std::lock_guard lock(digestMutex_);
    digests_[name] = hex;
    return hex;
}

std::string GeneratedPackages::etagOf(std::string_view name) {
    char length[32];
    // The length is written in lowercase hex, so the 1 MiB package gets "p1-100000-marlevo-1m.ipa"
    // inside quotes.
    std::snprintf(length, sizeof length, "%llx", static_cast<unsigned long long>(lengthOf(name).value_or(0)));
    return "\"" + std::string(kPatternVersion) + "-" + length + "-" + std::string(name) + "\"";
}

GeneratedPackages::GeneratedPackages(double bytesPerSecond, HttpLimits limits)
    : bytesPerSecond_(bytesPerSecond), server_([&] {
          limits.workers = kWorkers;
          return limits;
      }()) {
    server_.get(std::string("/") + kFolder + "*",
                [this](const HttpRequest& request, HttpResponse& response) { serve(request, response); });
}

GeneratedPackages::~GeneratedPackages() {
    stop();
}

void GeneratedPackages::start(const std::string& host, const std::string& publicHost) {
    if (started_) {
        return;
    }
    // Port 0 asks listen for a free port, whose number it returns.
    const int port = server_.listen(host, 0);
    // A public host wins. Otherwise an IPv6 literal such as fd00::5 is bracketed to [fd00::5], so
    // the port suffix stays unambiguous.
    const std::string shownHost = !publicHost.empty()                   ? publicHost
                                  : host.find(':') != std::string::npos ? "[" + host + "]"
                                                                        : host;
    base_ = "http://" + shownHost + ":" + std::to_string(port) + "/";
    server_.start();
    started_ = true;
}

void GeneratedPackages::stop() {
    server_.stop();
}

std::optional<std::string> GeneratedPackages::addressOf(const std::string& name) const {
    // Also nullopt before start, while base_ is still empty.
    if (!lengthOf(name) || base_.empty()) {
        return std::nullopt;
    }
    return base_ + kFolder + name;
}

std::optional<std::string> GeneratedPackages::digestFile(const std::string& name) {
    if (!endsWith(name, kDigestSuffix)) {
        return std::nullopt;
    }
    // Strips the suffix: "marlevo-16m.ipa.sha256" names "marlevo-16m.ipa", and the file reads the
    // hex digest, two spaces, the name and a newline.
    const std::string package = name.substr(0, name.size() - std::string_view(kDigestSuffix).size());
    if (!lengthOf(package)) {
        return std::nullopt;
    }
    return digestOf(package) + "  " + package + "\n";
}

// The package, streamed as the client reads it; the server answers its ranges.
void GeneratedPackages::serve(const HttpRequest& request, HttpResponse& response) const {
    const std::string name = request.matches[0];
    const auto length = lengthOf(name);
    if (!length) {
        response.status = 404;
        return;
    }
    response.contentType = kPackageType;
    response.headers.emplace_back("ETag", etagOf(name));
    // The digest is published with every reply, so a client can check what it got.
    response.headers.emplace_back("Repr-Digest", reprDigestOf(digestOf(name)));
    response.stream = HttpResponse::Stream{
        *length, 0, [name](std::uint64_t offset, std::string& out) { fill(name, offset, out); },
        bytesPerSecond_};
}

}  // namespace marlevo::demo
