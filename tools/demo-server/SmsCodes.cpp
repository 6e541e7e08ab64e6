#include "tools/demo-server/SmsCodes.h"

#include <openssl/crypto.h>

#include "tools/demo-server/Secrets.h"

namespace marlevo::demo {

namespace {
constexpr auto kLifetime = std::chrono::minutes(10);
constexpr int kTries = 5;
constexpr std::size_t kDigits = 6;
}  // namespace

std::string SmsCodes::issue(const std::string& phone, const std::string& purpose, Clock::time_point now) {
    for (auto it = codes_.begin(); it != codes_.end();) {
        it = it->second.expires <= now ? codes_.erase(it) : std::next(it);
    }
    Entry entry{Secrets::randomDigits(kDigits), now + kLifetime, kTries};
    codes_[{phone, purpose}] = entry;
    return entry.code;
}

bool SmsCodes::consume(const std::string& phone, const std::string& purpose, const std::string& code,
                       Clock::time_point now) {
    const auto found = codes_.find({phone, purpose});
    if (found == codes_.end()) {
        return false;
    }
    Entry& entry = found->second;
    if (entry.expires <= now) {
        codes_.erase(found);
        return false;
    }
    const bool right =
        code.size() == entry.code.size() && CRYPTO_memcmp(code.data(), entry.code.data(), code.size()) == 0;
    if (right || --entry.triesLeft <= 0) {
        codes_.erase(found);
    }
    return right;
}

}  // namespace marlevo::demo
