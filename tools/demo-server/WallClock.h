#pragma once

#include <chrono>
#include <functional>

namespace marlevo::demo {

// The time of day as the server reads it for codes, budgets and logins; tests give their own.
using WallClock = std::function<std::chrono::system_clock::time_point()>;

inline WallClock systemWallClock() {
    return [] { return std::chrono::system_clock::now(); };
}

}  // namespace marlevo::demo
