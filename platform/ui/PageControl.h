#pragma once

#include <string>

#include "platform/ui/Control.h"

namespace platform {

// A row of dots, one per page, the current one lit.
class PageControl : public Control {
public:
    using Control::Control;

    int numberOfPages() const { return numberOfPages_; }
    // Negative counts become 0; the current page is kept within the pages.
    void setNumberOfPages(int pages);
    int currentPage() const { return currentPage_; }
    // Clamped into 0 .. numberOfPages - 1 (0 when there are no pages).
    void setCurrentPage(int page);
    bool hidesForSinglePage() const { return hidesForSinglePage_; }
    void setHidesForSinglePage(bool hides) { hidesForSinglePage_ = hides; }

    void describeOnScreen(ScreenDescription& screen) const override;

protected:
    std::string descriptionDetails() const override;

private:
    int numberOfPages_ = 0;
    int currentPage_ = 0;
    bool hidesForSinglePage_ = false;
};

}  // namespace platform
