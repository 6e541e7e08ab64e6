#pragma once

#include <string>

namespace marlevo::demo {

// Random secrets and the one-way forms the server stores instead of them (OpenSSL's libcrypto).
// Passwords: PBKDF2-HMAC-SHA256 with a random 16-byte salt, stored as
// "pbkdf2-sha256$<iterations>$<salt hex>$<hash hex>". Tokens and signatures: SHA-256 hex.
class Secrets {
public:
    static std::string hashPassword(const std::string& password);
    // False for a wrong password and for a stored text of any other shape.
    static bool verifyPassword(const std::string& password, const std::string& stored);

    // Lower-case hex of that many random bytes.
    static std::string randomHex(std::size_t bytes);
    // A random decimal number of that many digits (leading zeros kept).
    static std::string randomDigits(std::size_t digits);
    static std::string sha256Hex(const std::string& text);
};

}  // namespace marlevo::demo
