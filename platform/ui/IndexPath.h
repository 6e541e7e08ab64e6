#pragma once

#include <compare>
#include <string>

namespace platform {

// A row of a table: its section and its row within the section. Ordered section first.
struct IndexPath {
    int section = 0;
    int row = 0;

    auto operator<=>(const IndexPath&) const = default;
    bool operator==(const IndexPath&) const = default;

    // "section.row", for log lines and test failures.
    std::string description() const { return std::to_string(section) + "." + std::to_string(row); }
};

}  // namespace platform
