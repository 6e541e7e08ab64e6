/*
 * Keeps a page count of at least zero, with the current page clamped inside it. It describes the
 * control as its 1-based page.
 */
#include "platform/ui/PageControl.h"

#include <algorithm>

#include "platform/ui/ScreenDescription.h"

namespace platform {

void PageControl::setNumberOfPages(int pages) {
    // Re-clamps the current page. For example, 5 pages on page 4, reduced to 3, leave page 2.
    numberOfPages_ = std::max(0, pages);
    setCurrentPage(currentPage_);
}

void PageControl::setCurrentPage(int page) {
    currentPage_ = std::clamp(page, 0, std::max(0, numberOfPages_ - 1));
}

std::string PageControl::descriptionDetails() const {
    return "page=" + std::to_string(currentPage_) + "/" + std::to_string(numberOfPages_);
}

// Adds no line without pages or when the screen does not show the control. The page is shown
// 1-based, for example "(page 1/3)".
void PageControl::describeOnScreen(ScreenDescription& screen) const {
    if (numberOfPages() > 0 && screen.shows(*this)) {
        screen.line("(page " + std::to_string(currentPage() + 1) + "/" + std::to_string(numberOfPages()) +
                    ")");
    }
}

}  // namespace platform
