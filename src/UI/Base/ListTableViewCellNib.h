#pragma once

#include <memory>

namespace marlevo {

class ListTableViewCell;

// The interface file "ListTableViewCell": a 320 x 88 row whose icon, title, subtitle, time and
// owner tag and separator line are placed here and connected to the cell's outlets, after which
// the cell wakes (awakeFromNib).
class ListTableViewCellNib {
public:
    static constexpr double kWidth = 320;
    static constexpr double kHeight = 88;

    // The file's last (and only) top-level object.
    static std::shared_ptr<ListTableViewCell> load();
};

}  // namespace marlevo
