#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "tools/demo-server/HttpLimits.h"
#include "tools/demo-server/HttpServer.h"

namespace marlevo::demo {

// Large stand-in packages for the downloads screen, made up as they are sent (never held in
// memory): "marlevo-1m.ipa", "marlevo-16m.ipa", "marlevo-256m.ipa" and "marlevo-1g.ipa", each
// with its length, a strong ETag, byte ranges (206 with Content-Range; 416 with "bytes */LENGTH"
// for a range from the end on; If-Range against the ETag) and "NAME.sha256" (the hex SHA-256 of its
// bytes, worked out on first request and published with every reply as Repr-Digest
// "sha-256=:BASE64:"). The bytes of a package are the same on every request. A throttle (bytes a
// second, 0 for none) slows every reply down to that rate.
//
// The packages stream from an HttpServer of their own on a free port of the same host, with the
// same limits as the main one (so slow clients hold no worker there either); the main server sends
// /downloads/NAME there.
class GeneratedPackages {
public:
    static constexpr char kFolder[] = "downloads/";
    static constexpr char kDigestSuffix[] = ".sha256";
    static constexpr char kDigestType[] = "text/plain";

    explicit GeneratedPackages(double bytesPerSecond = 0, HttpLimits limits = {});
    ~GeneratedPackages();
    GeneratedPackages(const GeneratedPackages&) = delete;
    GeneratedPackages& operator=(const GeneratedPackages&) = delete;

    // Starts the streaming server on the host and a free port (std::runtime_error when it cannot),
    // and stops it; stop() also ends the replies being sent. The addresses it gives name the public
    // host ("demo.example", "[fd00::5]"), by default the host it listens on.
    void start(const std::string& host, const std::string& publicHost = {});
    void stop();
    // Where the package of that name streams from; nullopt for a name it does not have.
    std::optional<std::string> addressOf(const std::string& name) const;
    // "HEX  NAME\n" for "NAME.sha256" of a package; nullopt for any other name.
    std::optional<std::string> digestFile(const std::string& name);

    // The length of a package by name; nullopt for a name it does not have.
    static std::optional<std::uint64_t> lengthOf(std::string_view name);
    // Writes the package's bytes from the offset on into out (its size says how many).
    static void fill(std::string_view name, std::uint64_t offset, std::string& out);
    // The package's strong entity tag (quotes included): it changes only when its bytes do.
    static std::string etagOf(std::string_view name);

    std::string digestOf(const std::string& name) const;

private:
    // Answers GET and HEAD of /downloads/NAME with the package streamed.
    void serve(const HttpRequest& request, HttpResponse& response) const;

    double bytesPerSecond_;
    std::string base_;  // "http://HOST:PORT/" once started
    mutable std::mutex digestMutex_;
    mutable std::map<std::string, std::string> digests_;
    // Last, so that it stops before what its replies use goes.
    HttpServer server_;
    bool started_ = false;
};

}  // namespace marlevo::demo
