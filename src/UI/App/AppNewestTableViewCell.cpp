/*
 * Forwards the newest-list row's two buttons to its delegate, which is held weakly: download sends
 * the row index, trade sends the button's current title. Once the delegate is gone, a touch does
 * nothing.
 */
#include "src/UI/App/AppNewestTableViewCell.h"

#include "platform/ui/Button.h"

namespace marlevo {

AppNewestTableViewCell::AppNewestTableViewCell(std::string reuseIdentifier)
    : AppRowCell(Kind::Newest, std::move(reuseIdentifier)) {}

void AppNewestTableViewCell::downAppEvent() {
    if (auto delegate = delegate_.lock()) {
        delegate->beatDownloadWithNewestList(cellIndex());
    }
}

void AppNewestTableViewCell::allKindEvent() {
    if (auto delegate = delegate_.lock()) {
        // A button with no title sends an empty string.
        delegate->beatTradeWithNewestList(allKingButtonInCell()->currentTitle().value_or(""));
    }
}

}  // namespace marlevo
