#pragma once

#include <chrono>
#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>

namespace marlevo::demo {

// So many tries per window of time.
struct BudgetRule {
    int tries;
    std::chrono::seconds window;
};

// Tries counted per key (a phone number, a client address) in fixed windows: a key's window opens
// with its first try and ends a window's length later, then the count starts again. Windows that
// ended are swept as new ones open, so the memory held follows the keys of the last window only.
// Thread-safe.
class AttemptBudget {
public:
    using TimePoint = std::chrono::system_clock::time_point;

    explicit AttemptBudget(BudgetRule rule) : rule_(rule) {}

    // Counts one try; false (and nothing counted) when the key has none left.
    bool spend(const std::string& key, TimePoint now);
    // Gives back a try counted in the key's current window (one that turned out not to count).
    void refund(const std::string& key, TimePoint now);
    // The keys with an open window (what is held in memory).
    std::size_t size();

private:
    struct Window {
        TimePoint start;
        int used = 0;
    };
    void sweep(TimePoint now);

    BudgetRule rule_;
    std::mutex mutex_;
    std::unordered_map<std::string, Window> windows_;
    // Windows in the order they opened, which is the order they end.
    std::deque<std::pair<TimePoint, std::string>> opened_;
};

}  // namespace marlevo::demo
