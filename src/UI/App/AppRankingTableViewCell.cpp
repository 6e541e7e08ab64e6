/*
 * Forwards the ranking row's download button to its delegate with the row index; once the delegate
 * is gone, nothing happens.
 */
#include "src/UI/App/AppRankingTableViewCell.h"

#include "platform/ui/Button.h"

namespace marlevo {

AppRankingTableViewCell::AppRankingTableViewCell(std::string reuseIdentifier)
    : AppRowCell(Kind::Ranking, std::move(reuseIdentifier)) {}

void AppRankingTableViewCell::downAppEvent() {
    if (auto delegate = delegate_.lock()) {
        delegate->beatDownloadWithRankingList(cellIndex());
    }
}

}  // namespace marlevo
