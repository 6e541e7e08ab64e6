/*
 * The footer's side of a refresh control: it triggers past the end of the content, adds to the
 * bottom inset and sits at the content's bottom edge.
 */
#include "platform/ui/RefreshFooter.h"

namespace platform {

std::shared_ptr<RefreshFooter> RefreshFooter::attach(ScrollView& scrollView, std::function<void()> action) {
    auto footer = View::make<RefreshFooter>();
    footer->setRefreshingAction(std::move(action));
    scrollView.addSubview(footer);
    return footer;
}

// Returns the first footer among the subviews, in their order, even when there are several.
RefreshFooter* RefreshFooter::of(const ScrollView& scrollView) {
    for (const auto& view : scrollView.subviews()) {
        if (auto* footer = dynamic_cast<RefreshFooter*>(view.get())) {
            return footer;
        }
    }
    return nullptr;
}

bool RefreshFooter::isPulledPastTrigger(const ScrollView& scrollView) const {
    // With a maximum offset of 400 the drag must go beyond 454; exactly 454 does not trigger.
    return scrollView.contentOffset().y > scrollView.maximumContentOffset().y + kHeight;
}

void RefreshFooter::adjustInset(ScrollView& scrollView, double delta) {
    EdgeInsets inset = scrollView.contentInset();
    inset.bottom += delta;
    scrollView.setContentInset(inset);
}

void RefreshFooter::place(ScrollView& scrollView) {
    setFrame(Rect(0, scrollView.contentSize().height, scrollView.bounds().width(), kHeight));
}

}  // namespace platform
