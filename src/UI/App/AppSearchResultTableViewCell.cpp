/*
 * Forwards a result row's download button to its delegate with the row's index; if the delegate is
 * unset or gone, the tap does nothing.
 */
#include "src/UI/App/AppSearchResultTableViewCell.h"

#include "platform/ui/Button.h"

namespace marlevo {

AppSearchResultTableViewCell::AppSearchResultTableViewCell(std::string reuseIdentifier)
    : AppRowCell(Kind::SearchResult, std::move(reuseIdentifier)) {}

void AppSearchResultTableViewCell::downAppEvent() {
    if (auto delegate = delegate_.lock()) {
        delegate->beatDownloadWithSearchResultList(cellIndex());
    }
}

}  // namespace marlevo
