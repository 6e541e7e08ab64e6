/*
 * Runs the looping banner strip. create() drops null items, builds the strip, sets up one image
 * page per item in a paging scroll view, and only then attaches the delegate. Scroll callbacks
 * turn offsets into real-banner indices through the looped layout, where page p + 1 is banner p.
 * They also jump off the copy pages. A tap reports the item under the current offset. An
 * auto-advance timer, bound weakly, calls switchFocusImageItems every interval and is cancelled
 * when the strip leaves its window. pageWidth falls back to 320 until the scroll view has a width,
 * and layoutSubviews re-lays the pages whenever the strip's size changes.
 */
#include "src/UI/Base/BannerCarouselView.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "platform/foundation/AppEnvironment.h"
#include "platform/foundation/BindWeak.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Picture.h"
#include "platform/ui/ScreenDescription.h"
#include "platform/ui/TapGestureRecognizer.h"

namespace marlevo {

namespace {

// Truncation toward zero, held within int (NaN reads 0), so that no offset can overflow.
int truncated(double value) {
    // For example, 1e12 clamps to INT_MAX and -2.7 becomes -2.
    if (std::isnan(value)) {
        return 0;
    }
    constexpr double low = std::numeric_limits<int>::min();
    constexpr double high = std::numeric_limits<int>::max();
    return static_cast<int>(std::clamp(std::trunc(value), low, high));
}

}  // namespace

std::shared_ptr<BannerCarouselView> BannerCarouselView::create(
    platform::Rect frame, std::weak_ptr<BannerCarouselViewDelegate> delegate, Items imageItems, bool isAuto) {
    // Nulls are erased before construction, so every later items_ access can dereference without a
    // check.
    std::erase(imageItems, nullptr);
    auto strip = std::make_shared<BannerCarouselView>(Token{}, frame, std::move(imageItems), isAuto);
    strip->setUp();
    // Only now, so that setting up sends the delegate nothing.
    strip->delegate_ = std::move(delegate);
    return strip;
}

std::shared_ptr<BannerCarouselView> BannerCarouselView::createWithFocusImageItems(
    platform::Rect frame, std::weak_ptr<BannerCarouselViewDelegate> delegate,
    std::initializer_list<std::shared_ptr<BannerCarouselItem>> focusImageItems) {
    Items items;
    for (const auto& item : focusImageItems) {
        if (item == nullptr) {
            // Items after the first null are dropped, even non-null ones.
            break;
        }
        items.push_back(item);
    }
    return create(frame, std::move(delegate), std::move(items), true);
}

BannerCarouselView::BannerCarouselView(Token, platform::Rect frame, Items imageItems, bool isAuto)
    : platform::View(frame),
      items_(std::move(imageItems)),
      isAutoPlay_(isAuto),
      pageControl_(platform::View::make<platform::PageControl>()) {}

void BannerCarouselView::setUp() {
    // This needs the strip to already be owned by a shared_ptr, which is why setUp runs from
    // create() after make_shared and never from the constructor.
    auto self = platform::weakSelf(this).lock();
    const int count = itemCount();

    scrollView_ = platform::View::make<platform::ScrollView>(bounds());
    scrollView_->setScrollsToTop(false);
    addSubview(scrollView_);
    scrollView_->setShowsHorizontalScrollIndicator(false);
    scrollView_->setPagingEnabled(true);

    // With n looped items the control counts n - 2 real banners. For example, 5 items (a copy, 3
    // banners, a copy) give 3 pages. With 0 or 1 items the count is used as it is.
    pageControl_->setNumberOfPages(count > 1 ? count - 2 : count);
    pageControl_->setCurrentPage(0);

    scrollView_->setDelegate(self);
    auto tap = std::make_shared<platform::TapGestureRecognizer>();
    tap->setNumberOfTapsRequired(1);
    tap->addTarget(
        platform::bindWeak(self, [](BannerCarouselView& strip, platform::GestureRecognizer& recognizer) {
            strip.singleTapGestureRecognizer(recognizer);
        }));
    tap->setDelegate(self);
    scrollView_->addGestureRecognizer(tap);

    const double width = scrollView_->bounds().width();
    const double height = scrollView_->bounds().height();
    scrollView_->setContentSize(platform::Size{width * count, height});
    const auto placeholder = platform::Picture::named(kPlaceholderImageName);
    for (int i = 0; i < count; ++i) {
        auto imageView =
            platform::View::make<platform::ImageView>(platform::Rect(i * width, 0, width, height));
        imageView->setImageWithUrl(items_[static_cast<std::size_t>(i)]->image(), placeholder);
        scrollView_->addSubview(imageView);
        pages_.push_back(std::move(imageView));
    }

    if (count >= 2) {
        // Opens on page 1, the first real banner, without animation. The delegate is not attached
        // yet, so any scroll callback this triggers reports nothing.
        scrollView_->setContentOffset(platform::Point{pageWidth(), 0}, false);
        if (isAutoPlay_) {
            scheduleAdvance();
        }
    }
}

double BannerCarouselView::pageWidth() const {
    const double width = scrollView_ ? scrollView_->bounds().width() : 0;
    // Both zero and NaN widths fail the test and fall back to 320.
    return width > 0 ? width : kPageWidth;
}

void BannerCarouselView::layoutSubviews() {
    platform::View::layoutSubviews();
    if (!scrollView_ || scrollView_->frame() == bounds()) {
        return;
    }
    // The page in view (to the nearest, should a scroll be under way) stays in view.
    const double oldWidth = pageWidth();
    // The page is taken at the old width, before setFrame changes it. For example, offset 640 at
    // width 320 is page 2, which becomes offset 750 at a new width of 375.
    const double page = std::max(0.0, std::round(scrollView_->contentOffset().x / oldWidth));
    scrollView_->setFrame(platform::Rect(0, 0, bounds().width(), bounds().height()));
    const double width = scrollView_->bounds().width();
    const double height = scrollView_->bounds().height();
    for (std::size_t i = 0; i < pages_.size(); ++i) {
        pages_[i]->setFrame(platform::Rect(static_cast<double>(i) * width, 0, width, height));
    }
    scrollView_->setContentSize(platform::Size{width * itemCount(), height});
    scrollView_->setContentOffset(platform::Point{page * pageWidth(), 0}, false);
}

double BannerCarouselView::nextPageOffset() const {
    const double page = pageWidth();
    // Snaps to a page boundary one width ahead. For example, at x = 330 with width 320, (330 +
    // 320) / 320 = 2.03 truncates to 2, giving 640.
    return truncated((scrollView_->contentOffset().x + scrollView_->bounds().width()) / page) * page;
}

void BannerCarouselView::switchFocusImageItems() {
    // Cancelled first, so at most one advance is ever pending.
    cancelAdvance();
    moveToTargetPosition(nextPageOffset());
    if (itemCount() >= 2 && isAutoPlay_) {
        scheduleAdvance();
    }
}

void BannerCarouselView::moveToTargetPosition(double targetX) {
    scrollView_->setContentOffset(platform::Point{targetX, 0}, true);
}

void BannerCarouselView::scrollToIndex(int index) {
    const int count = itemCount();
    if (count < 2) {
        scrollView_->setContentOffset(platform::Point{0, 0}, true);
        return;
    }
    // count - 3 is the last real banner. For example, with 5 items an index of 7 becomes 2, shown
    // at offset 3 * width.
    if (index < 0 || index >= count - 2) {
        index = count - 3;
    }
    scrollView_->setContentOffset(platform::Point{(index + 1) * pageWidth(), 0}, true);
    // Runs the page update by hand right after starting the animated scroll, so the page control
    // and delegate follow the requested index.
    scrollViewDidScroll(*scrollView_);
}

void BannerCarouselView::singleTapGestureRecognizer(platform::GestureRecognizer&) {
    const double width = scrollView_->bounds().width();
    // The negated test also rejects a NaN width, not just zero and negative ones.
    if (!(width > 0)) {
        return;
    }
    const double position = std::trunc(scrollView_->contentOffset().x / width);
    // position indexes items_ including the copy pages. A copy item carries the same record as the
    // banner it copies.
    if (!(position >= 0 && position < itemCount())) {
        return;
    }
    // Holds the strip alive in case the delegate releases it during the call.
    auto keep = shared_from_this();
    const auto item = items_[static_cast<std::size_t>(position)];
    if (auto delegate = delegate_.lock()) {
        delegate->didSelectItem(*this, item);
    }
}

void BannerCarouselView::scrollViewDidScroll(platform::ScrollView&) {
    auto keep = shared_from_this();
    const int count = itemCount();
    const double width = pageWidth();
    const float x = static_cast<float>(scrollView_->contentOffset().x);
    if (count >= 3) {
        // On a copy: jump to the banner it stands for, which shows the same image.
        if (x >= static_cast<float>((count - 1) * width)) {
            scrollView_->setContentOffset(platform::Point{width, 0}, false);
        } else if (x <= 0) {
            scrollView_->setContentOffset(platform::Point{(count - 2) * width, 0}, false);
        }
    }

    // Adding half a width rounds to the nearest page rather than truncating.
    int page = truncated((scrollView_->contentOffset().x + width / 2) / width);
    const int pages = pageControl_->numberOfPages();
    if (count >= 2) {
        // Page p maps to banner p - 1; past the last banner it wraps to 0, and at or before page 0
        // it wraps to the last. For example, with 3 pages, page 4 gives 0, page 0 gives 2 and page
        // 2 gives 1.
        page = page > pages ? 0 : page <= 0 ? pages - 1 : page - 1;
    }
    // Only a banner that exists is ever reported (a lone banner dragged past its edge is still
    // banner 0).
    if (pages <= 0) {
        return;
    }
    page = std::clamp(page, 0, pages - 1);
    // The delegate hears only of a change; the page control is updated in every case.
    if (page != pageControl_->currentPage()) {
        if (auto delegate = delegate_.lock()) {
            delegate->currentItem(*this, page);
        }
    }
    pageControl_->setCurrentPage(page);
}

void BannerCarouselView::scrollViewDidEndDragging(platform::ScrollView&, bool willDecelerate) {
    // A drag that stops dead snaps forward to the next page boundary; a decelerating one is left
    // to the scroll view's paging.
    if (!willDecelerate) {
        moveToTargetPosition(nextPageOffset());
    }
}

void BannerCarouselView::describeOnScreen(platform::ScreenDescription& screen) const {
    const int pages = pageControl_->numberOfPages();
    if (pages <= 0) {
        screen.line("banner (none)");
        return;
    }
    const int page = std::clamp(pageControl_->currentPage(), 0, pages - 1);
    // With two or more items, the banner shown is page + 1 in the looped list.
    const auto& item = items_[static_cast<std::size_t>(itemCount() >= 2 ? page + 1 : page)];
    std::string text = "banner page " + std::to_string(page + 1) + "/" + std::to_string(pages);
    if (item->adData()) {
        if (const auto title = item->adData()->tITLE(); title && !title->empty()) {
            text += "  " + platform::ScreenDescription::escaped(*title);
        }
    }
    screen.line(std::move(text));
}

std::vector<std::string> BannerCarouselView::shownTexts() const {
    return {kConsoleName};
}

void BannerCarouselView::didMoveToWindow() {
    if (window() == nullptr) {
        cancelAdvance();
    } else if (isAutoPlay_ && itemCount() >= 2 && !advance_.isValid()) {
        scheduleAdvance();
    }
}

void BannerCarouselView::scheduleAdvance() {
    // With no app environment there is no main loop to schedule on, and the strip simply never
    // advances.
    if (!platform::AppEnvironment::exists()) {
        return;
    }
    // A repeating timer (each advance also makes it anew): it is always pending, and never keeps
    // the app from counting as idle.
    advance_ = platform::AppEnvironment::current().mainLoop().every(
        kAdvanceSeconds,
        platform::bindWeak(this, [](BannerCarouselView& strip) { strip.switchFocusImageItems(); }));
}

void BannerCarouselView::cancelAdvance() {
    advance_.cancel();
}

}  // namespace marlevo
