/*
 * Lays the detail and ratings tables side by side in one paging scroll view and keeps its size in
 * step with them. build makes the scroll view once and asks each page to make its table. refit,
 * scrollTo and restingPage then work on those tables, and table maps page 0 to the detail table
 * and any other number to the ratings table.
 */
#include "src/UI/App/AppDetailPages.h"

#include <utility>

#include "platform/ui/TableView.h"
#include "src/UI/App/AppDetailPage.h"
#include "src/UI/App/AppRatingsPage.h"

namespace marlevo {

AppDetailPages::AppDetailPages(std::shared_ptr<AppDetailPage> detail, std::shared_ptr<AppRatingsPage> ratings)
    : detail_(std::move(detail)), ratings_(std::move(ratings)) {}

void AppDetailPages::build(platform::Rect detailFrame, std::optional<platform::Color> background,
                           platform::Rect ratingsFrame,
                           std::weak_ptr<platform::ScrollViewDelegate> delegate) {
    // A second build does nothing, so the pages' tables are made only once.
    if (scrollView_) {
        return;
    }
    scrollView_ =
        platform::View::make<platform::ScrollView>(platform::Rect(0, 0, kPageWidth, kDefaultHeight));
    scrollView_->setPagingEnabled(true);
    scrollView_->setShowsHorizontalScrollIndicator(false);
    scrollView_->setShowsVerticalScrollIndicator(false);
    scrollView_->setBounces(false);
    scrollView_->setDelegate(std::move(delegate));
    detail_->build(detailFrame, background);
    ratings_->build(ratingsFrame);
    const auto& detailTable = detail_->tableView();
    const auto& ratingsTable = ratings_->tableView();
    scrollView_->addSubview(detailTable);
    const platform::Rect ratings = ratingsTable->frame();
    // The ratings table is shifted to x 320, so paging one width to the right lands on it.
    ratingsTable->setFrame(platform::Rect(kPageWidth, ratings.y(), ratings.width(), ratings.height()));
    scrollView_->addSubview(ratingsTable);
    // For example, a 320-wide ratings table at x 320 gives a content width of 640, which is two
    // pages.
    scrollView_->setContentSize(platform::Size(ratingsTable->frame().maxX(), scrollView_->frame().height()));
}

platform::TableView* AppDetailPages::table(std::int64_t page) const {
    return page == 0 ? detail_->tableView().get() : ratings_->tableView().get();
}

double AppDetailPages::height(std::int64_t page) const {
    const platform::TableView* shown = table(page);
    // Before build the table is null, and the 300-point default is given instead.
    return shown != nullptr ? shown->contentSize().height : kDefaultHeight;
}

void AppDetailPages::refit(std::int64_t shown) {
    if (!scrollView_) {
        return;
    }
    platform::TableView& detail = *detail_->tableView();
    platform::TableView& ratings = *ratings_->tableView();
    detail.setFrame(platform::Rect(0, 0, kPageWidth, detail.contentSize().height));
    ratings.setFrame(platform::Rect(kPageWidth, 0, kPageWidth, ratings.contentSize().height));
    // The height follows the shown page alone; for example, contents 900 and 1200 high with page 0
    // shown make the scroll view 900 high.
    scrollView_->setFrame(platform::Rect(0, 0, kPageWidth, table(shown)->contentSize().height));
    scrollView_->setContentSize(platform::Size(ratings.frame().maxX(), scrollView_->frame().height()));
}

void AppDetailPages::scrollTo(std::int64_t page) {
    if (scrollView_) {
        scrollView_->setContentOffset(table(page)->frame().origin, true);
    }
}

std::optional<std::int64_t> AppDetailPages::restingPage() const {
    // Without a scroll view, x is −1, which matches neither page, so none is returned.
    const double x = scrollView_ ? scrollView_->contentOffset().x : -1;
    if (x == 0) {
        return 0;
    }
    if (x == kPageWidth) {
        return 1;
    }
    return std::nullopt;
}

}  // namespace marlevo
