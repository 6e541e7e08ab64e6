#pragma once

#include <memory>

#include "platform/ui/TableViewCell.h"

namespace platform {
class Label;
}

namespace marlevo {

class AppAreaListDATAS;

// A row for an area: its name and, in parentheses, its number of applications, in one label
// whose height follows the name.
class AppClassificationTableViewCell : public platform::TableViewCell {
public:
    explicit AppClassificationTableViewCell(std::string reuseIdentifier = {});

    const std::shared_ptr<AppAreaListDATAS>& datas() const { return datas_; }
    void setDatas(std::shared_ptr<AppAreaListDATAS> datas);
    const std::shared_ptr<platform::Label>& contentLabel() const { return contentLabel_; }

    void layoutSubviews() override;

private:
    std::shared_ptr<AppAreaListDATAS> datas_;
    std::shared_ptr<platform::Label> contentLabel_;
};

}  // namespace marlevo
