#pragma once

#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace marlevo::demo {

// The SMS codes sent and not yet used, in memory: one per number and purpose, valid for ten
// minutes and for five wrong tries; a new code replaces the old one, a right one is used up.
// Codes are kept in the order they expire, so issuing one sweeps the expired ones and costs
// O(log n) however many are pending. Thread-safe.
class SmsCodes {
public:
    using TimePoint = std::chrono::system_clock::time_point;

    // With a fixed code, every code issued is that one (for scripted sessions); else random digits.
    explicit SmsCodes(std::optional<std::string> fixedCode = std::nullopt)
        : fixedCode_(std::move(fixedCode)) {}

    std::string issue(const std::string& phone, const std::string& purpose, TimePoint now);
    // True once for the right code; a wrong one counts against the code.
    bool consume(const std::string& phone, const std::string& purpose, const std::string& code,
                 TimePoint now);
    // The codes held (pending and not yet swept).
    std::size_t size();

private:
    using Key = std::pair<std::string, std::string>;
    struct Entry {
        std::string code;
        TimePoint expires;
        int triesLeft = 0;
        std::multimap<TimePoint, Key>::iterator expiry;
    };
    void erase(std::map<Key, Entry>::iterator entry);

    const std::optional<std::string> fixedCode_;
    std::mutex mutex_;
    std::map<Key, Entry> codes_;
    std::multimap<TimePoint, Key> expiries_;
};

}  // namespace marlevo::demo
