#pragma once

#include <memory>
#include <string>

#include "src/UI/Base/AppRowCell.h"

namespace marlevo {

// Receives the buttons of a AppSearchResultTableViewCell row.
class AppSearchResultTableViewCellDelegate {
public:
    virtual ~AppSearchResultTableViewCellDelegate() = default;
    // The download button, with the row index.
    virtual void beatDownloadWithSearchResultList(long long index) = 0;
};

// The row of the search results: the full row without the trade button. A row without a
// delegate (the search screen's) ignores its download button.
class AppSearchResultTableViewCell : public AppRowCell {
public:
    explicit AppSearchResultTableViewCell(std::string reuseIdentifier = {});

    const std::shared_ptr<AppListDATAS>& searchListDats() const { return record(); }
    void setSearchListDats(std::shared_ptr<AppListDATAS> record) { setRecord(std::move(record)); }
    std::shared_ptr<AppSearchResultTableViewCellDelegate> searchResultDelegate() const {
        return delegate_.lock();
    }
    void setSearchResultDelegate(std::weak_ptr<AppSearchResultTableViewCellDelegate> delegate) {
        delegate_ = std::move(delegate);
    }

    // The row height for a record.
    static double cellHeightOfsearchResult(const AppListDATAS* record) {
        return rowHeight(Kind::SearchResult, record);
    }

protected:
    void downAppEvent() override;

private:
    std::weak_ptr<AppSearchResultTableViewCellDelegate> delegate_;
};

}  // namespace marlevo
