/*
 * Helpers for download tests: reading and writing whole files as byte strings, hashing bytes to
 * lowercase SHA-256 hex through OpenSSL, making a repeatable byte pattern from a seed, and
 * building a package record from a name and URL.
 */
#pragma once

#include <openssl/evp.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "src/Core/Model/AppListDATAS.h"

namespace downloadtest {

inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened reads as an empty string.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void writeFile(const std::filesystem::path& path, const std::string& bytes) {
    // Creates missing parent folders first, then truncates any existing file.
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string sha256Hex(const std::string& bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    // Each digest byte becomes two characters, high nibble first: 0xA7 gives "a7", so 32 bytes
    // give 64 characters.
    for (unsigned int i = 0; i < length; ++i) {
        out += kHex[digest[i] >> 4];
        out += kHex[digest[i] & 0x0F];
    }
    return out;
}

// Bytes that differ at every offset, so that a misplaced byte shows.
inline std::string patternBytes(std::size_t size, std::uint32_t seed) {
    std::string out(size, '\0');
    std::uint32_t state = seed;
    for (char& c : out) {
        // A linear congruential step whose top 8 bits become the byte, so the same seed always
        // yields the same bytes.
        state = state * 1664525u + 1013904223u;
        c = static_cast<char>(state >> 24);
    }
    return out;
}

inline std::shared_ptr<marlevo::AppListDATAS> package(const std::string& name, const std::string& url) {
    auto record = std::make_shared<marlevo::AppListDATAS>();
    record->setFILENAME(name);
    record->setURL(url);
    return record;
}

}  // namespace downloadtest
