#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/ScopedTimer.h"
#include "platform/ui/GestureRecognizerDelegate.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"
#include "src/UI/Base/BannerCarouselItem.h"
#include "src/UI/Base/BannerCarouselViewDelegate.h"

namespace platform {
class GestureRecognizer;
class ImageView;
class PageControl;
}  // namespace platform

namespace marlevo {

// The endlessly looping strip of banner images at the top of the Home, News and Apps tabs.
//
// The caller hands over the looped list: for n >= 2 banners a copy of the last banner, the n
// banners, then a copy of the first; one banner alone; or nothing. Page 0 and the last page are
// the copies, so banner p is page p + 1. Each page loads its item's image over the placeholder
// "scrollDefault". With two or more items the strip opens on the first real banner and, when
// asked, advances one page every 4 seconds; when it scrolls onto a copy it jumps, unseen, to
// the banner the copy stands for.
//
// Pages are as wide as the strip, and offsets and page numbers are counted in pages of that
// width: 320 points as the screens make it. A strip given another width (a table makes its
// header as wide as itself, on any screen) lays its pages out again at the new width, with the
// banner that was in view still in view.
//
// The pending advance holds the strip only weakly. It stops when the strip leaves its window or
// is destroyed, and starts again 4 seconds after the strip is put back in a window.
class BannerCarouselView : public platform::View,
                           public platform::ScrollViewDelegate,
                           public platform::GestureRecognizerDelegate {
    struct Token {
        explicit Token() = default;
    };

public:
    using Items = std::vector<std::shared_ptr<BannerCarouselItem>>;

    // The width the screens make the strip, and its page width until it is given another.
    static constexpr double kPageWidth = 320;
    static constexpr double kAdvanceSeconds = 4.0;
    static constexpr char kPlaceholderImageName[] = "scrollDefault";
    static constexpr char kConsoleName[] = "banner";

    // A strip over the items in list order; null items are left out. Nothing is sent to the
    // delegate while the strip sets itself up.
    static std::shared_ptr<BannerCarouselView> create(platform::Rect frame,
                                                      std::weak_ptr<BannerCarouselViewDelegate> delegate,
                                                      Items imageItems, bool isAuto = true);
    // The same with automatic advance, the items given one by one up to the first null item.
    static std::shared_ptr<BannerCarouselView> createWithFocusImageItems(
        platform::Rect frame, std::weak_ptr<BannerCarouselViewDelegate> delegate,
        std::initializer_list<std::shared_ptr<BannerCarouselItem>> focusImageItems);

    // Use create().
    BannerCarouselView(Token, platform::Rect frame, Items imageItems, bool isAuto);

    std::weak_ptr<BannerCarouselViewDelegate> delegate() const { return delegate_; }
    void setDelegate(std::weak_ptr<BannerCarouselViewDelegate> delegate) { delegate_ = std::move(delegate); }
    const Items& imageItems() const { return items_; }
    bool isAutoPlay() const { return isAutoPlay_; }
    const std::shared_ptr<platform::ScrollView>& scrollView() const { return scrollView_; }
    // The number of real banners and the one in view; not shown on screen.
    const std::shared_ptr<platform::PageControl>& pageControl() const { return pageControl_; }
    // Whether an automatic advance is waiting to run.
    bool isAdvancePending() const { return advance_.isValid(); }

    // Scrolls one page on, animated, and waits for the next advance when automatic.
    void switchFocusImageItems();
    // Scrolls to the x offset, animated.
    void moveToTargetPosition(double targetX);
    // Shows a banner by its index among the real banners; an index out of range shows the last.
    void scrollToIndex(int index);
    // Hands the item in view to the delegate.
    void singleTapGestureRecognizer(platform::GestureRecognizer& recognizer);

    void scrollViewDidScroll(platform::ScrollView& scrollView) override;
    void scrollViewDidEndDragging(platform::ScrollView& scrollView, bool willDecelerate) override;

    // The console shows the banner in view as "banner page i/n" and its ad's title, and finds
    // the strip by the word "banner".
    void describeOnScreen(platform::ScreenDescription& screen) const override;
    std::vector<std::string> shownTexts() const override;

    // The scroll view and its pages follow the strip's size.
    void layoutSubviews() override;

protected:
    void didMoveToWindow() override;

private:
    void setUp();
    int itemCount() const { return static_cast<int>(items_.size()); }
    // The width of a page: the scroll view's, or 320 while it has none.
    double pageWidth() const;
    // The page offset one strip width on from the current offset.
    double nextPageOffset() const;
    void scheduleAdvance();
    void cancelAdvance();

    std::weak_ptr<BannerCarouselViewDelegate> delegate_;
    Items items_;
    bool isAutoPlay_;
    std::shared_ptr<platform::ScrollView> scrollView_;
    // One image view a page, in list order.
    std::vector<std::shared_ptr<platform::ImageView>> pages_;
    std::shared_ptr<platform::PageControl> pageControl_;
    platform::ScopedTimer advance_;
};

}  // namespace marlevo
