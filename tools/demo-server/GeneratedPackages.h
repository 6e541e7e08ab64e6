#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace httplib {
struct Request;
struct Response;
}  // namespace httplib

namespace marlevo::demo {

// Large stand-in packages for the downloads screen, made up as they are sent (never held in
// memory): "marlevo-1m.ipa", "marlevo-16m.ipa", "marlevo-256m.ipa" and "marlevo-1g.ipa" under
// /downloads/, each with its length, byte ranges (206 with Content-Range; 416 with
// "bytes */LENGTH" for a range from the end on) and "NAME.sha256" (the hex SHA-256 of its bytes,
// worked out on first request). The bytes of a package are the same on every request. A throttle
// (bytes a second, 0 for none) slows every reply down to that rate.
class GeneratedPackages {
public:
    static constexpr char kFolder[] = "downloads/";
    static constexpr char kDigestSuffix[] = ".sha256";

    explicit GeneratedPackages(double bytesPerSecond = 0) : bytesPerSecond_(bytesPerSecond) {}

    // The length of a package by name; nullopt for a name it does not have.
    static std::optional<std::uint64_t> lengthOf(std::string_view name);
    // Writes the package's bytes from the offset on into out (its size says how many).
    static void fill(std::string_view name, std::uint64_t offset, std::string& out);

    // Answers GET /downloads/NAME (the name is the request's first match).
    void serve(const httplib::Request& request, httplib::Response& response);
    // Ends the replies being sent; later requests are still answered.
    void stop() { stopping_ = true; }

    std::string digestOf(const std::string& name);

private:
    double bytesPerSecond_;
    std::atomic<bool> stopping_{false};
    std::mutex digestMutex_;
    std::map<std::string, std::string> digests_;
};

}  // namespace marlevo::demo
