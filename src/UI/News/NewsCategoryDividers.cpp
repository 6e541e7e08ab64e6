/*
 * Keeps each category divider with the edges of the titles on either side, and on every scroll of
 * the bar hides each divider unless both of its neighbouring titles are partly in view.
 */
#include "src/UI/News/NewsCategoryDividers.h"

namespace marlevo {

void NewsCategoryDividers::add(std::shared_ptr<platform::View> divider, double previousTitleRight,
                               double nextTitleLeft) {
    dividers_.push_back(Divider{divider, previousTitleRight, nextTitleLeft});
}

void NewsCategoryDividers::scrollViewDidScroll(platform::ScrollView& strip) {
    const double left = strip.contentOffset().x;
    const double right = left + strip.bounds().width();
    for (const Divider& divider : dividers_) {
        if (auto view = divider.view.lock()) {
            // Example: offset 100 and width 320 show the range 100 to 420. A divider between
            // titles ending at 90 and starting at 110 hides; one between 200 and 230 shows. A
            // divider whose view is gone is skipped.
            view->setHidden(divider.previousTitleRight <= left || divider.nextTitleLeft >= right);
        }
    }
}

}  // namespace marlevo
