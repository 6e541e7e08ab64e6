#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/ScrollView.h"

namespace platform {
class TableView;
}

namespace marlevo {

class AppDetailPage;
class AppRatingsPage;

// The two pages of the app screen side by side in one paging scroll view, 320 points each: the
// detail page (0), then the ratings page (1). Each page is as tall as its table's content, and the
// scroll view as tall as the page shown; 300 points until the pages are made.
class AppDetailPages {
public:
    static constexpr double kPageWidth = 320;
    static constexpr double kDefaultHeight = 300;

    AppDetailPages(std::shared_ptr<AppDetailPage> detail, std::shared_ptr<AppRatingsPage> ratings);

    // None before build.
    const std::shared_ptr<platform::ScrollView>& scrollView() const { return scrollView_; }
    // Makes the scroll view and the pages' tables, the detail page's in its frame on the background,
    // the ratings page's as tall as the ratings frame; the delegate hears the scroll view.
    void build(platform::Rect detailFrame, std::optional<platform::Color> background,
               platform::Rect ratingsFrame, std::weak_ptr<platform::ScrollViewDelegate> delegate);

    // The page's table; none before build.
    platform::TableView* table(std::int64_t page) const;
    // The height of the page (the scroll view's when the page is shown).
    double height(std::int64_t page) const;
    // Fits each page to its content and the scroll view to the page shown.
    void refit(std::int64_t shown);
    // Scrolls, animated, to the page.
    void scrollTo(std::int64_t page);
    // The page the scroll view rests on; none between pages.
    std::optional<std::int64_t> restingPage() const;

private:
    const std::shared_ptr<AppDetailPage> detail_;
    const std::shared_ptr<AppRatingsPage> ratings_;
    std::shared_ptr<platform::ScrollView> scrollView_;
};

}  // namespace marlevo
