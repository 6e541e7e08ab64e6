#include "platform/ui/NavigationBar.h"

#include <algorithm>
#include <utility>

#include "platform/foundation/AppEnvironment.h"
#include "platform/ui/ViewController.h"

namespace platform {

namespace {

constexpr double kContentHeight = 44;
constexpr double kStatusBarHeight = 20;
constexpr int kFirstFullScreenMajorVersion = 7;

}  // namespace

double NavigationBar::defaultHeight() {
    DeviceInfo device;
    if (AppEnvironment::exists()) {
        device = AppEnvironment::current().device();
    }
    return device.systemMajorVersion() >= kFirstFullScreenMajorVersion ? kContentHeight + kStatusBarHeight
                                                                       : kContentHeight;
}

NavigationBar::NavigationBar(Rect frame)
    : View(frame), appearance_(NavigationBarAppearance::shared()), alive_(std::make_shared<bool>(true)) {}

NavigationBar::~NavigationBar() {
    stopObserving();
}

void NavigationBar::stopObserving() {
    if (auto top = top_.lock()) {
        top->navigationItem().setChangeObserver({});
    }
}

void NavigationBar::showItems(const std::shared_ptr<ViewController>& top,
                              const std::shared_ptr<ViewController>& previous) {
    stopObserving();
    top_ = top;
    previous_ = previous;
    if (top) {
        std::weak_ptr<bool> alive = alive_;
        top->navigationItem().setChangeObserver([this, alive] {
            if (!alive.expired()) {
                refresh();
            }
        });
    }
    refresh();
}

std::string NavigationBar::title() const {
    auto top = top_.lock();
    if (!top) {
        return {};
    }
    const std::string& itemTitle = top->navigationItem().title();
    return itemTitle.empty() ? top->title() : itemTitle;
}

std::shared_ptr<View> NavigationBar::titleView() const {
    auto top = top_.lock();
    return top ? top->navigationItem().titleView() : nullptr;
}

std::optional<BarButtonItem> NavigationBar::leftBarButtonItem() const {
    auto top = top_.lock();
    return top ? top->navigationItem().leftBarButtonItem() : std::nullopt;
}

std::optional<BarButtonItem> NavigationBar::rightBarButtonItem() const {
    auto top = top_.lock();
    return top ? top->navigationItem().rightBarButtonItem() : std::nullopt;
}

bool NavigationBar::showsBackItem() const {
    auto top = top_.lock();
    if (!top || previous_.expired()) {
        return false;
    }
    const NavigationItem& item = top->navigationItem();
    return !item.hidesBackButton() && !item.leftBarButtonItem();
}

std::string NavigationBar::backItemTitle() const {
    auto previous = previous_.lock();
    if (!previous) {
        return kDefaultBackTitle;
    }
    const std::string& itemTitle = previous->navigationItem().title();
    const std::string& title = itemTitle.empty() ? previous->title() : itemTitle;
    return title.empty() ? kDefaultBackTitle : title;
}

bool NavigationBar::tapBackItem() {
    if (!showsBackItem() || !backAction_) {
        return false;
    }
    auto action = backAction_;
    action();
    return true;
}

void NavigationBar::refresh() {
    for (const auto& weak : itemViews_) {
        auto view = weak.lock();
        if (view && view->superview() == this) {
            view->removeFromSuperview();
        }
    }
    itemViews_.clear();
    auto add = [this](const std::shared_ptr<View>& view) {
        if (view) {
            addSubview(view);
            itemViews_.push_back(view);
        }
    };
    add(titleView());
    if (auto left = leftBarButtonItem()) {
        add(left->customView);
    }
    if (auto right = rightBarButtonItem()) {
        add(right->customView);
    }
    setNeedsLayout();
    layoutIfNeeded();
}

void NavigationBar::layoutSubviews() {
    const double width = bounds().width();
    const double contentTop = std::max(0.0, bounds().height() - kContentHeight);
    auto centreY = [contentTop](const View& view) {
        return contentTop + (kContentHeight - view.bounds().height()) / 2;
    };
    if (auto view = titleView()) {
        const Size size = view->bounds().size;
        view->setFrame(Rect((width - size.width) / 2, centreY(*view), size.width, size.height));
    }
    if (auto left = leftBarButtonItem(); left && left->customView) {
        const Size size = left->customView->bounds().size;
        left->customView->setFrame(Rect(kSideMargin, centreY(*left->customView), size.width, size.height));
    }
    if (auto right = rightBarButtonItem(); right && right->customView) {
        const Size size = right->customView->bounds().size;
        right->customView->setFrame(
            Rect(width - kSideMargin - size.width, centreY(*right->customView), size.width, size.height));
    }
}

std::string NavigationBar::descriptionDetails() const {
    std::string details = "title=\"" + title() + "\"";
    if (showsBackItem()) {
        details += " back=\"" + backItemTitle() + "\"";
    }
    if (auto left = leftBarButtonItem()) {
        details += " left=\"" + left->title + "\"";
    }
    if (auto right = rightBarButtonItem()) {
        details += " right=\"" + right->title + "\"";
    }
    return details;
}

}  // namespace platform
