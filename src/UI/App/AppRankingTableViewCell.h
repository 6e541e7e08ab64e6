#pragma once

#include <memory>
#include <string>

#include "src/UI/Base/AppRowCell.h"

namespace marlevo {

// Receives the buttons of a AppRankingTableViewCell row.
class AppRankingTableViewCellDelegate {
public:
    virtual ~AppRankingTableViewCellDelegate() = default;
    // The download button, with the row index.
    virtual void beatDownloadWithRankingList(long long index) = 0;
};

// The compact row of the ranking list: logo, name and downloads; its list makes it 69 points high.
class AppRankingTableViewCell : public AppRowCell {
public:
    explicit AppRankingTableViewCell(std::string reuseIdentifier = {});

    const std::shared_ptr<AppListDATAS>& datas() const { return record(); }
    void setDatas(std::shared_ptr<AppListDATAS> record) { setRecord(std::move(record)); }
    std::shared_ptr<AppRankingTableViewCellDelegate> rankingDelegate() const { return delegate_.lock(); }
    void setRankingDelegate(std::weak_ptr<AppRankingTableViewCellDelegate> delegate) {
        delegate_ = std::move(delegate);
    }

protected:
    void downAppEvent() override;

private:
    std::weak_ptr<AppRankingTableViewCellDelegate> delegate_;
};

}  // namespace marlevo
