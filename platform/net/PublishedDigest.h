#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform {

// The SHA-256 a server publishes for the whole file it sends, and the file's own to compare.
// Digests are lower-case hex texts of 64 digits.
class PublishedDigest {
public:
    PublishedDigest() = delete;

    // From "Repr-Digest: sha-256=:BASE64:" (one of a list), else the older "Digest: SHA-256=BASE64";
    // nullopt when neither carries a 32-byte SHA-256.
    static std::optional<std::string> sha256Of(
        const std::vector<std::pair<std::string, std::string>>& headers);
    // The file's SHA-256, read in pieces; nullopt when it cannot be read.
    static std::optional<std::string> sha256OfFile(const std::filesystem::path& file);
};

}  // namespace platform
