#pragma once

#include <memory>
#include <string>

#include "src/UI/Base/AppRowCell.h"

namespace marlevo {

// Receives the buttons of a AppNewestTableViewCell row.
class AppNewestTableViewCellDelegate {
public:
    virtual ~AppNewestTableViewCellDelegate() = default;
    // The trade button, with the trade it shows.
    virtual void beatTradeWithNewestList(const std::string& trade) = 0;
    // The download button, with the row index.
    virtual void beatDownloadWithNewestList(long long index) = 0;
};

// The row of the newest list: the update date ("更新:...") in place of the stars and comments.
class AppNewestTableViewCell : public AppRowCell {
public:
    explicit AppNewestTableViewCell(std::string reuseIdentifier = {});

    const std::shared_ptr<AppListDATAS>& applistDats() const { return record(); }
    void setApplistDats(std::shared_ptr<AppListDATAS> record) { setRecord(std::move(record)); }
    std::shared_ptr<AppNewestTableViewCellDelegate> newestDelegate() const { return delegate_.lock(); }
    void setNewestDelegate(std::weak_ptr<AppNewestTableViewCellDelegate> delegate) {
        delegate_ = std::move(delegate);
    }

    // The row height for a record.
    static double cellHeightOfAppNewest(const AppListDATAS* record) {
        return rowHeight(Kind::Newest, record);
    }

protected:
    void downAppEvent() override;
    void allKindEvent() override;

private:
    std::weak_ptr<AppNewestTableViewCellDelegate> delegate_;
};

}  // namespace marlevo
