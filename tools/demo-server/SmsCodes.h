#pragma once

#include <chrono>
#include <map>
#include <string>
#include <utility>

namespace marlevo::demo {

// The SMS codes sent and not yet used, in memory: one per number and purpose, valid for ten
// minutes and for five wrong tries; a new code replaces the old one, a right one is used up.
class SmsCodes {
public:
    using Clock = std::chrono::steady_clock;

    std::string issue(const std::string& phone, const std::string& purpose,
                      Clock::time_point now = Clock::now());
    // True once for the right code; a wrong one counts against the code.
    bool consume(const std::string& phone, const std::string& purpose, const std::string& code,
                 Clock::time_point now = Clock::now());

private:
    struct Entry {
        std::string code;
        Clock::time_point expires;
        int triesLeft = 0;
    };
    std::map<std::pair<std::string, std::string>, Entry> codes_;
};

}  // namespace marlevo::demo
