/*
 * Forwards the row's download and trade button events to a weakly held delegate; once the delegate
 * is gone, taps send nothing.
 */
#include "src/UI/Base/AppTableViewCell.h"

#include "platform/ui/Button.h"

namespace marlevo {

AppTableViewCell::AppTableViewCell(std::string reuseIdentifier)
    : AppRowCell(Kind::Full, std::move(reuseIdentifier)) {}

void AppTableViewCell::downAppEvent() {
    if (auto delegate = delegate_.lock()) {
        delegate->beatDownloadWithRecommandOrHomeList(cellIndex());
    }
}

void AppTableViewCell::allKindEvent() {
    if (auto delegate = delegate_.lock()) {
        // A button with no current title passes the delegate an empty trade string.
        delegate->beatTradeWithRecommandOrHomeList(allKingButtonInCell()->currentTitle().value_or(""));
    }
}

}  // namespace marlevo
