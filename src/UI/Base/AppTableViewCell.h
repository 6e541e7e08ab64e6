#pragma once

#include <memory>
#include <string>

#include "src/UI/Base/AppRowCell.h"

namespace marlevo {

// Receives the buttons of a AppTableViewCell row.
class AppTableViewCellDelegate {
public:
    virtual ~AppTableViewCellDelegate() = default;
    // The trade button, with the trade it shows.
    virtual void beatTradeWithRecommandOrHomeList(const std::string& trade) = 0;
    // The download button, with the row index.
    virtual void beatDownloadWithRecommandOrHomeList(long long index) = 0;
};

// The full application row of the Apps tab and the recommended list: logo, name, stars, comment
// and download counts, size, description and the first trade.
class AppTableViewCell : public AppRowCell {
public:
    explicit AppTableViewCell(std::string reuseIdentifier = {});

    const std::shared_ptr<AppListDATAS>& appListDatas() const { return record(); }
    void setAppListDatas(std::shared_ptr<AppListDATAS> record) { setRecord(std::move(record)); }
    std::shared_ptr<AppTableViewCellDelegate> tradeDelegate() const { return delegate_.lock(); }
    void setTradeDelegate(std::weak_ptr<AppTableViewCellDelegate> delegate) {
        delegate_ = std::move(delegate);
    }

    // The row height for a record.
    static double cellHeightOfRecommand(const AppListDATAS* record) { return rowHeight(Kind::Full, record); }

protected:
    void downAppEvent() override;
    void allKindEvent() override;

private:
    std::weak_ptr<AppTableViewCellDelegate> delegate_;
};

}  // namespace marlevo
