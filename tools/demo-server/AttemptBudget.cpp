/*
 * Counts tries per key in fixed windows under one mutex. spend first sweeps the windows that have
 * ended, then either opens a new window for the key or counts the try in its open window. refund
 * gives back one try only while the key's window is still open.
 */
#include "tools/demo-server/AttemptBudget.h"

namespace marlevo::demo {

void AttemptBudget::sweep(TimePoint now) {
    while (!opened_.empty() && opened_.front().first + rule_.window <= now) {
        const auto found = windows_.find(opened_.front().second);
        // A key may have opened a newer window since; only the one that ended goes.
        if (found != windows_.end() && found->second.start == opened_.front().first) {
            windows_.erase(found);
        }
        opened_.pop_front();
    }
}

bool AttemptBudget::spend(const std::string& key, TimePoint now) {
    std::lock_guard lock(mutex_);
    sweep(now);
    auto found = windows_.find(key);
    if (found == windows_.end() || found->second.start + rule_.window <= now) {
        // When no tries are allowed at all, no window opens, so nothing is kept for the key.
        if (rule_.tries <= 0) {
            return false;
        }
        windows_[key] = Window{now, 1};
        opened_.emplace_back(now, key);
        return true;
    }
    if (found->second.used >= rule_.tries) {
        return false;
    }
    ++found->second.used;
    return true;
}

void AttemptBudget::refund(const std::string& key, TimePoint now) {
    std::lock_guard lock(mutex_);
    const auto found = windows_.find(key);
    // A window that has ended is left alone, because the next spend starts a fresh one anyway.
    if (found != windows_.end() && found->second.start + rule_.window > now && found->second.used > 0) {
        --found->second.used;
    }
}

std::size_t AttemptBudget::size() {
    std::lock_guard lock(mutex_);
    return windows_.size();
}

}  // namespace marlevo::demo
