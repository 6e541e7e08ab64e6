/*
 * Turns passwords into salted PBKDF2-HMAC-SHA256 strings that can be stored, and checks a password
 * against such a string. It also makes random hex text and random decimal digits, and takes
 * SHA-256 hex digests, all through libcrypto. hashPassword and verifyPassword share one text
 * format, so any stored string names its own iteration count and salt. Failures inside libcrypto
 * throw std::runtime_error.
 */
#include "tools/demo-server/Secrets.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <stdexcept>
#include <vector>

namespace marlevo::demo {

namespace {

constexpr char kScheme[] = "pbkdf2-sha256";
// Under the address sanitizer every allocation costs many times its usual price, the crypto
// library's too, and it allocates in each iteration: a password check there took a second of
// processor time, over ten seconds on a busy machine. That build hashes with fewer iterations;
// each hash names its own count, so the stored ones of either build are read by both.
#ifdef MARLEVO_DEMO_HASH_ITERATIONS
constexpr int kIterations = MARLEVO_DEMO_HASH_ITERATIONS;
#else
constexpr int kIterations = 60000;
#endif
constexpr std::size_t kSaltBytes = 16;
constexpr std::size_t kHashBytes = 32;

// Always lower-case, two characters a byte.
std::string toHex(const unsigned char* bytes, std::size_t size) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(size * 2);
    for (std::size_t i = 0; i < size; ++i) {
        out.push_back(digits[bytes[i] >> 4]);
        out.push_back(digits[bytes[i] & 0x0F]);
    }
    return out;
}

// Reads only lower-case hex, the form toHex writes; an odd length or any other character gives
// false.
bool fromHex(const std::string& hex, std::vector<unsigned char>& out) {
    if (hex.size() % 2 != 0) {
        return false;
    }
    auto value = [](char c) -> int {
        if (c >= '0' && c <= '9') {
            return c - '0';
        }
        if (c >= 'a' && c <= 'f') {
            return c - 'a' + 10;
        }
        return -1;
    };
    out.clear();
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int high = value(hex[i]);
        const int low = value(hex[i + 1]);
        if (high < 0 || low < 0) {
            return false;
        }
        out.push_back(static_cast<unsigned char>(high * 16 + low));
    }
    return true;
}

std::vector<unsigned char> randomBytes(std::size_t size) {
    std::vector<unsigned char> bytes(size);
    if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
        throw std::runtime_error("no random bytes");
    }
    return bytes;
}

std::vector<unsigned char> derive(const std::string& password, const std::vector<unsigned char>& salt,
                                  int iterations) {
    std::vector<unsigned char> hash(kHashBytes);
    if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt.data(),
                          static_cast<int>(salt.size()), iterations, EVP_sha256(),
                          static_cast<int>(hash.size()), hash.data()) != 1) {
        throw std::runtime_error("password hashing failed");
    }
    return hash;
}

}  // namespace

// With the default count the result is "pbkdf2-sha256$60000$" followed by 32 hex characters of
// salt, a '$', and 64 hex characters of hash.
std::string Secrets::hashPassword(const std::string& password) {
    const auto salt = randomBytes(kSaltBytes);
    const auto hash = derive(password, salt, kIterations);
    return std::string(kScheme) + "$" + std::to_string(kIterations) + "$" + toHex(salt.data(), salt.size()) +
           "$" + toHex(hash.data(), hash.size());
}

bool Secrets::verifyPassword(const std::string& password, const std::string& stored) {
    // scheme$iterations$salt$hash
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = stored.find('$', start);
        parts.push_back(stored.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    // Any text with other than four '$'-separated parts, another scheme, or a count that is not 1
    // to 7 digits fails here. Seven digits keep std::stoi within int.
    if (parts.size() != 4 || parts[0] != kScheme || parts[1].empty() || parts[1].size() > 7 ||
        parts[1].find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    const int iterations = std::stoi(parts[1]);
    std::vector<unsigned char> salt;
    std::vector<unsigned char> expected;
    // A count of 0 is refused. The stored hash must decode to exactly 32 bytes before it is
    // compared.
    if (iterations < 1 || !fromHex(parts[2], salt) || !fromHex(parts[3], expected) ||
        expected.size() != kHashBytes) {
        return false;
    }
    const auto hash = derive(password, salt, iterations);
    // CRYPTO_memcmp takes the same time wherever the bytes first differ.
    return CRYPTO_memcmp(hash.data(), expected.data(), kHashBytes) == 0;
}

std::string Secrets::randomHex(std::size_t bytes) {
    const auto random = randomBytes(bytes);
    return toHex(random.data(), random.size());
}

// Each round draws one byte for each digit still wanted and keeps a byte only if it is below 250.
// 137 gives '7'; 253 is dropped, and the outer loop draws again until enough digits are kept.
std::string Secrets::randomDigits(std::size_t digits) {
    std::string out;
    while (out.size() < digits) {
        // 250 is the largest multiple of 10 below 256: rejecting the rest keeps the digits even.
        for (unsigned char byte : randomBytes(digits)) {
            if (byte < 250 && out.size() < digits) {
                out.push_back(static_cast<char>('0' + byte % 10));
            }
        }
    }
    return out;
}

std::string Secrets::sha256Hex(const std::string& text) {
    unsigned char hash[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    // For SHA-256, size comes back as 32, so the result is 64 hex characters.
    if (EVP_Digest(text.data(), text.size(), hash, &size, EVP_sha256(), nullptr) != 1) {
        throw std::runtime_error("SHA-256 failed");
    }
    return toHex(hash, size);
}

}  // namespace marlevo::demo
