/*
 * The header's side of a refresh control: it triggers above the start of the content, adds to the
 * top inset and sits one height above the content's origin.
 */
#include "platform/ui/RefreshHeader.h"

namespace platform {

std::shared_ptr<RefreshHeader> RefreshHeader::attach(ScrollView& scrollView, std::function<void()> action) {
    auto header = View::make<RefreshHeader>();
    header->setRefreshingAction(std::move(action));
    scrollView.addSubview(header);
    return header;
}

RefreshHeader* RefreshHeader::of(const ScrollView& scrollView) {
    for (const auto& view : scrollView.subviews()) {
        if (auto* header = dynamic_cast<RefreshHeader*>(view.get())) {
            return header;
        }
    }
    return nullptr;
}

bool RefreshHeader::isPulledPastTrigger(const ScrollView& scrollView) const {
    // With a minimum offset of 0 the drag must pass below -54; the comparison is strict.
    return scrollView.contentOffset().y < scrollView.minimumContentOffset().y - kHeight;
}

void RefreshHeader::adjustInset(ScrollView& scrollView, double delta) {
    EdgeInsets inset = scrollView.contentInset();
    inset.top += delta;
    scrollView.setContentInset(inset);
}

void RefreshHeader::place(ScrollView& scrollView) {
    // The frame does not depend on the content size, only on the view's width.
    setFrame(Rect(0, -kHeight, scrollView.bounds().width(), kHeight));
}

void RefreshHeader::revealForRefreshing(ScrollView& scrollView) {
    const Point offset = scrollView.contentOffset();
    const double top = scrollView.minimumContentOffset().y;
    // Moves only a view scrolled into its content; one already at the top, or pulled above it, is
    // left alone.
    if (offset.y > top) {
        scrollView.setContentOffset(Point{offset.x, top}, false);
    }
}

}  // namespace platform
