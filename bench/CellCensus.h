#pragma once

// Which cells a table showed while a bench scrolled it: every cell object seen and the most rows in
// view at once. A table that reuses its cells makes at most the rows in view plus 2.

#include <algorithm>
#include <cstddef>
#include <set>

#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"

class CellCensus {
public:
    // Lays the window out and counts what the table shows now.
    void look(platform::Window& window, platform::TableView& table) {
        window.layoutIfNeeded();
        const auto visible = table.visibleCells();
        mostVisible_ = std::max(mostVisible_, visible.size());
        for (const auto& cell : visible) {
            cells_.insert(cell.get());
        }
    }

    std::size_t cellsMade() const { return cells_.size(); }
    std::size_t mostVisible() const { return mostVisible_; }
    bool reusesCells() const { return cells_.size() <= mostVisible_ + 2; }

private:
    std::set<const platform::TableViewCell*> cells_;
    std::size_t mostVisible_ = 0;
};
