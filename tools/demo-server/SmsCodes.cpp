/*
 * Holds pending SMS codes in two maps kept in step under mutex_: codes_ by (phone, purpose), and
 * expiries_ ordered by time, whose node each entry reaches through its stored iterator. issue
 * sweeps the expired front and replaces any earlier code for the key, and consume spends it.
 */
#include "tools/demo-server/SmsCodes.h"

#include <openssl/crypto.h>

#include "tools/demo-server/Secrets.h"

namespace marlevo::demo {

namespace {
constexpr auto kLifetime = std::chrono::minutes(10);
constexpr int kTries = 5;
constexpr std::size_t kDigits = 6;
}  // namespace

void SmsCodes::erase(std::map<Key, Entry>::iterator entry) {
    expiries_.erase(entry->second.expiry);
    codes_.erase(entry);
}

std::string SmsCodes::issue(const std::string& phone, const std::string& purpose, TimePoint now) {
    std::string code = fixedCode_ ? *fixedCode_ : Secrets::randomDigits(kDigits);
    std::lock_guard lock(mutex_);
    // Expiries are ordered by time, so the expired ones are all at the front and the sweep stops
    // at the first live one.
    while (!expiries_.empty() && expiries_.begin()->first <= now) {
        codes_.erase(expiries_.begin()->second);
        expiries_.erase(expiries_.begin());
    }
    const Key key{phone, purpose};
    // The old expiry node goes too; left behind, the sweep would later erase the new code under
    // the same key.
    if (const auto old = codes_.find(key); old != codes_.end()) {
        erase(old);
    }
    const TimePoint expires = now + kLifetime;
    const auto expiry = expiries_.emplace(expires, key);
    codes_.emplace(key, Entry{code, expires, kTries, expiry});
    return code;
}

bool SmsCodes::consume(const std::string& phone, const std::string& purpose, const std::string& code,
                       TimePoint now) {
    std::lock_guard lock(mutex_);
    const auto found = codes_.find({phone, purpose});
    if (found == codes_.end()) {
        return false;
    }
    Entry& entry = found->second;
    if (entry.expires <= now) {
        erase(found);
        return false;
    }
    // Lengths are compared first because CRYPTO_memcmp compares a fixed count of bytes, in time
    // that does not depend on where they differ.
    const bool right =
        code.size() == entry.code.size() && CRYPTO_memcmp(code.data(), entry.code.data(), code.size()) == 0;
    // A right code is erased without spending a try; starting from 5, the fifth wrong code brings
    // triesLeft to 0 and erases the entry.
    if (right || --entry.triesLeft <= 0) {
        erase(found);
    }
    return right;
}

std::size_t SmsCodes::size() {
    std::lock_guard lock(mutex_);
    return codes_.size();
}

}  // namespace marlevo::demo
