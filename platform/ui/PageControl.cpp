#include "platform/ui/PageControl.h"

#include <algorithm>

namespace platform {

void PageControl::setNumberOfPages(int pages) {
    numberOfPages_ = std::max(0, pages);
    setCurrentPage(currentPage_);
}

void PageControl::setCurrentPage(int page) {
    currentPage_ = std::clamp(page, 0, std::max(0, numberOfPages_ - 1));
}

std::string PageControl::descriptionDetails() const {
    return "page=" + std::to_string(currentPage_) + "/" + std::to_string(numberOfPages_);
}

}  // namespace platform
