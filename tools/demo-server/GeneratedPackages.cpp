#include "tools/demo-server/GeneratedPackages.h"

#include <httplib.h>
#include <openssl/evp.h>

#include <array>
#include <chrono>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <thread>

namespace marlevo::demo {

namespace {

constexpr std::uint64_t kMiB = 1024 * 1024;
constexpr std::size_t kChunk = 64 * 1024;
constexpr char kPackageType[] = "application/octet-stream";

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
    for (std::size_t i = 0; i < sizeof bytes && 2 * i + 1 < hex.size(); ++i) {
        bytes[i] = static_cast<unsigned char>(std::stoi(hex.substr(2 * i, 2), nullptr, 16));
    }
    unsigned char encoded[48] = {};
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
        const std::size_t skip = static_cast<std::size_t>(position % 8);
        const std::size_t take = std::min<std::size_t>(8 - skip, out.size() - at);
        std::memcpy(out.data() + at, reinterpret_cast<const char*>(&value) + skip, take);
        at += take;
    }
}

std::string GeneratedPackages::digestOf(const std::string& name) {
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

struct GeneratedPackages::Server {
    GeneratedPackages* packages = nullptr;
    double bytesPerSecond = 0;
    std::atomic<bool> stopping{false};
    httplib::Server http;
    std::thread thread;
    std::string base;

    void serve(const httplib::Request& request, httplib::Response& response);
};

GeneratedPackages::GeneratedPackages(double bytesPerSecond)
    : bytesPerSecond_(bytesPerSecond), server_(std::make_unique<Server>()) {
    server_->bytesPerSecond = bytesPerSecond;
    server_->packages = this;
}

GeneratedPackages::~GeneratedPackages() {
    stop();
}

void GeneratedPackages::start(const std::string& host) {
    Server& server = *server_;
    if (server.thread.joinable()) {
        return;
    }
    server.http.Get(std::string("/") + kFolder + "([^/]+)",
                    [&server](const httplib::Request& request, httplib::Response& response) {
                        server.serve(request, response);
                    });
    const int port = server.http.bind_to_any_port(host);
    if (port <= 0) {
        throw std::runtime_error("cannot listen on " + host + " for the download packages");
    }
    const std::string shownHost = host.find(':') != std::string::npos ? "[" + host + "]" : host;
    server.base = "http://" + shownHost + ":" + std::to_string(port) + "/";
    server.thread = std::thread([&server] { server.http.listen_after_bind(); });
    // stop() does nothing before the loop runs.
    while (!server.http.is_running()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void GeneratedPackages::stop() {
    Server& server = *server_;
    server.stopping = true;
    if (server.thread.joinable()) {
        server.http.stop();
        server.thread.join();
    }
}

std::optional<std::string> GeneratedPackages::addressOf(const std::string& name) const {
    if (!lengthOf(name) || server_->base.empty()) {
        return std::nullopt;
    }
    return server_->base + kFolder + name;
}

std::optional<std::string> GeneratedPackages::digestFile(const std::string& name) {
    if (!endsWith(name, kDigestSuffix)) {
        return std::nullopt;
    }
    const std::string package = name.substr(0, name.size() - std::string_view(kDigestSuffix).size());
    if (!lengthOf(package)) {
        return std::nullopt;
    }
    return digestOf(package) + "  " + package + "\n";
}

// Sends one package, or a 416 for a range past its end.
void GeneratedPackages::Server::serve(const httplib::Request& request, httplib::Response& response) {
    const std::string name = request.matches[1].str();
    const auto length = lengthOf(name);
    if (!length) {
        response.status = 404;
        return;
    }
    // A range from the end on: nothing is left to send, and the reply says how long the whole is.
    if (!request.ranges.empty() && request.ranges.front().first >= 0 &&
        static_cast<std::uint64_t>(request.ranges.front().first) >= *length) {
        response.status = 416;
        response.set_header("Content-Range", "bytes */" + std::to_string(*length));
        const_cast<httplib::Request&>(request).ranges.clear();
        return;
    }
    // The package's digest names its version (it never changes) and is published with every reply,
    // so a client can validate a resume (If-Range) and check what it got.
    const std::string digest = packages->digestOf(name);
    response.set_header("ETag", "\"" + digest + "\"");
    response.set_header("Repr-Digest", reprDigestOf(digest));
    const double rate = bytesPerSecond;
    const auto started =
        std::make_shared<std::chrono::steady_clock::time_point>(std::chrono::steady_clock::now());
    const auto sent = std::make_shared<std::uint64_t>(0);
    response.set_content_provider(
        static_cast<std::size_t>(*length), kPackageType,
        [this, name, rate, started, sent](std::size_t offset, std::size_t wanted, httplib::DataSink& sink) {
            if (stopping) {
                return false;
            }
            std::string chunk(std::min(wanted, kChunk), '\0');
            fill(name, offset, chunk);
            if (rate > 0) {
                // Keep to the rate: wait until this reply's bytes so far are due.
                const auto due =
                    *started + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                   std::chrono::duration<double>(static_cast<double>(*sent) / rate));
                while (!stopping && std::chrono::steady_clock::now() < due) {
                    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
                        due - std::chrono::steady_clock::now(), std::chrono::milliseconds(50)));
                }
                if (stopping) {
                    return false;
                }
            }
            *sent += chunk.size();
            return sink.write(chunk.data(), chunk.size());
        });
}

}  // namespace marlevo::demo
