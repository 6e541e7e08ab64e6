/*
 * Draws the top view controller's navigation item: its title or title view, a back item, a left
 * item and right items. showItems keeps the top and previous controllers weakly and sets an
 * observer on the top item, so any change to that item calls refresh. refresh rebuilds the item
 * subviews and the title text, then lays out at once: side items go to the edges and the title
 * label takes the room left between them. The background image view and the title label are made
 * once and kept; the item views are tracked in itemViews_ so the next refresh can take them off.
 */
#include "platform/ui/NavigationBar.h"

#include <algorithm>
#include <utility>

#include "platform/foundation/AppEnvironment.h"
#include "platform/foundation/BindWeak.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScreenDescription.h"
#include "platform/ui/ViewController.h"

namespace platform {

namespace {

// Before the back item's title on the console.
constexpr const char* kBackArrow = "\u2039 ";

constexpr double kContentHeight = 44;
constexpr double kDefaultTitleSize = 17;
constexpr double kItemTitleSize = 16;
// Room around an item button's title or image.
constexpr double kItemPadding = 6;
const Color kDefaultBarColor = Color::fromBytes(247, 247, 247);

}  // namespace

// Without an app environment a default DeviceInfo decides the height.
double NavigationBar::defaultHeight() {
    DeviceInfo device;
    if (AppEnvironment::exists()) {
        device = AppEnvironment::current().device();
    }
    // From kFirstFullScreenMajorVersion on, the bar also covers the status bar; layoutSubviews
    // keeps the content at the bottom kContentHeight points.
    return device.systemMajorVersion() >= kFirstFullScreenMajorVersion ? kContentHeight + kStatusBarHeight
                                                                       : kContentHeight;
}

NavigationBar::NavigationBar(Rect frame)
    : View(frame),
      appearance_(NavigationBarAppearance::shared()),
      background_(View::make<ImageView>()),
      titleLabel_(View::make<Label>()) {
    // Colours, image and fonts come from the shared appearance, each with its own default when the
    // appearance leaves it unset.
    setBackgroundColor(appearance_.barTintColor.value_or(kDefaultBarColor));
    if (!appearance_.backgroundImageName.empty()) {
        background_->setImageNamed(appearance_.backgroundImageName);
    }
    background_->setUserInteractionEnabled(false);
    addSubview(background_);

    titleLabel_->setFont(appearance_.titleFont.value_or(Font::boldSystemFont(kDefaultTitleSize)));
    titleLabel_->setTextColor(appearance_.titleColor.value_or(Color::black()));
    titleLabel_->setTextAlignment(TextAlignment::Center);
    titleLabel_->setNumberOfLines(1);
    titleLabel_->setClipsToBounds(true);
    // Kept hidden until refresh has a title to show.
    titleLabel_->setHidden(true);
    addSubview(titleLabel_);
}

NavigationBar::~NavigationBar() {
    // Clears the top item's observer, so the item does not call back into this bar after it is
    // destroyed.
    stopObserving();
}

void NavigationBar::stopObserving() {
    if (auto top = top_.lock()) {
        // An empty observer leaves the item with nothing to call.
        top->navigationItem().setChangeObserver({});
    }
}

void NavigationBar::showItems(const std::shared_ptr<ViewController>& top,
                              const std::shared_ptr<ViewController>& previous) {
    // The old top item's observer is cleared before the new top is stored; otherwise that item
    // would keep refreshing this bar.
    stopObserving();
    top_ = top;
    previous_ = previous;
    if (top) {
        top->navigationItem().setChangeObserver(bindWeak(this, [](NavigationBar& self) { self.refresh(); }));
    }
    // Refreshes even with no top, which clears the title and all items.
    refresh();
}

std::string NavigationBar::title() const {
    auto top = top_.lock();
    if (!top) {
        return {};
    }
    const std::string& itemTitle = top->navigationItem().title();
    // The item's own title comes first, and the controller's title is used only when it is empty.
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

std::vector<BarButtonItem> NavigationBar::rightBarButtonItems() const {
    auto top = top_.lock();
    return top ? top->navigationItem().rightBarButtonItems() : std::vector<BarButtonItem>{};
}

std::shared_ptr<Button> NavigationBar::rightItemButton() const {
    // May be null when the first right item uses a custom view or has neither title nor image.
    return rightButtons_.empty() ? nullptr : rightButtons_.front();
}

bool NavigationBar::showsBackItem() const {
    auto top = top_.lock();
    // A back item needs a top controller and a previous controller that is still alive.
    if (!top || previous_.expired()) {
        return false;
    }
    const NavigationItem& item = top->navigationItem();
    // The back item is hidden by hidesBackButton or replaced by any left item.
    return !item.hidesBackButton() && !item.leftBarButtonItem();
}

std::string NavigationBar::backItemTitle() const {
    auto previous = previous_.lock();
    if (!previous) {
        // kDefaultBackTitle is used when the previous controller is gone or has no title of either
        // kind.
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
    // The action runs from a copy, so it can replace backAction_ while it runs.
    auto action = backAction_;
    action();
    return true;
}

bool NavigationBar::isOwnView(const View& view) const {
    // The bar's own parts: background, title label and item buttons. Custom item views and title
    // views are not among them, so describeOnScreen still describes those.
    return &view == background_.get() || &view == titleLabel_.get() || &view == leftButton_.get() ||
           std::any_of(rightButtons_.begin(), rightButtons_.end(),
                       [&view](const auto& button) { return button && button.get() == &view; });
}

std::shared_ptr<Button> NavigationBar::makeItemButton(const BarButtonItem& item) const {
    auto button = View::make<Button>();
    if (!item.title.empty()) {
        button->setTitle(item.title);
        button->titleLabel().setFont(Font::systemFont(kItemTitleSize));
        button->setTitleColor(item.tintColor.value_or(appearance_.tintColor.value_or(Color::black())));
    }
    if (!item.imageName.empty()) {
        button->setImage(item.imageName);
    }
    const Size fits = button->sizeThatFits(Size{});
    // Natural size plus padding on both sides, at the full content height: a title 40 wide gives a
    // button 52 wide and 44 tall.
    button->setFrame(Rect(0, 0, fits.width + 2 * kItemPadding, kContentHeight));
    // The item is a copy, so the button runs what the item held when it was shown.
    button->addTarget(
        this,
        [action = item.action](Control&) {
            if (action) {
                action();
            }
        },
        ControlEventTouchUpInside);
    return button;
}

std::shared_ptr<View> NavigationBar::itemView(const std::optional<BarButtonItem>& item,
                                              std::shared_ptr<Button>& button) {
    // Cleared first, so an item that is absent, custom or empty leaves no button from an earlier
    // refresh.
    button.reset();
    if (!item) {
        return nullptr;
    }
    if (item->customView) {
        return item->customView;
    }
    // An item with no custom view, title or image shows nothing.
    if (item->title.empty() && item->imageName.empty()) {
        return nullptr;
    }
    button = makeItemButton(*item);
    return button;
}

void NavigationBar::refresh() {
    // Only views still in this bar are taken off; a view that has since moved to another superview
    // stays there.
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
    const std::string shownTitle = title();
    titleLabel_->setText(shownTitle);
    // The label is hidden while a title view stands in its place or there is no title.
    titleLabel_->setHidden(titleView() != nullptr || shownTitle.empty());
    add(titleView());
    add(itemView(leftBarButtonItem(), leftButton_));
    // rightButtons_ gets one entry per right item, null where the item has no button, so
    // layoutSubviews can pair items and buttons by index.
    rightButtons_.clear();
    for (const BarButtonItem& item : rightBarButtonItems()) {
        std::shared_ptr<Button> button;
        add(itemView(item, button));
        rightButtons_.push_back(button);
    }
    // Laid out now, so frames match the new items as soon as refresh returns.
    setNeedsLayout();
    layoutIfNeeded();
}

void NavigationBar::layoutSubviews() {
    const double width = bounds().width();
    // The content is the bottom kContentHeight points; a bar no taller than that starts its
    // content at 0.
    const double contentTop = std::max(0.0, bounds().height() - kContentHeight);
    auto centreY = [contentTop](const View& view) {
        // With contentTop 20, a view 30 tall is placed at y 20 + (44 - 30) / 2 = 27.
        return contentTop + (kContentHeight - view.bounds().height()) / 2;
    };
    background_->setFrame(Rect(Point{}, bounds().size));
    if (auto view = titleView()) {
        const Size size = view->bounds().size;
        // A title view is centred across the whole width, not between the side items.
        view->setFrame(Rect((width - size.width) / 2, centreY(*view), size.width, size.height));
    }
    // The side items take their room from the edges; the title keeps centred between them.
    double sideRoom = kSideMargin;
    auto place = [&](const std::shared_ptr<View>& view, bool left) {
        if (!view) {
            return;
        }
        const Size size = view->bounds().size;
        const double x = left ? kSideMargin : width - kSideMargin - size.width;
        view->setFrame(Rect(x, centreY(*view), size.width, size.height));
        // sideRoom becomes the widest side item plus a margin on each side, and the same room is
        // kept on both sides so the title stays centred.
        sideRoom = std::max(sideRoom, kSideMargin + size.width + kSideMargin);
    };
    auto viewOf = [](const std::optional<BarButtonItem>& item, const std::shared_ptr<Button>& button) {
        // A custom view wins over the button; with neither, the result is null and nothing is
        // placed.
        return item && item->customView ? item->customView : std::static_pointer_cast<View>(button);
    };
    place(viewOf(leftBarButtonItem(), leftButton_), true);
    // The right items from the right edge leftwards, side by side.
    const std::vector<BarButtonItem> rights = rightBarButtonItems();
    double rightEdge = width - kSideMargin;
    // Items and buttons are paired by index, and the loop stops at the shorter of the two lists.
    for (std::size_t i = 0; i < rights.size() && i < rightButtons_.size(); ++i) {
        const auto view = viewOf(rights[i], rightButtons_[i]);
        if (!view) {
            continue;
        }
        const Size size = view->bounds().size;
        // Right items sit edge to edge from the right margin leftwards: items 50 and 40 wide take
        // x = width - kSideMargin - 50 and width - kSideMargin - 90, and sideRoom becomes 90 + 2 *
        // kSideMargin.
        rightEdge -= size.width;
        view->setFrame(Rect(rightEdge, centreY(*view), size.width, size.height));
        sideRoom = std::max(sideRoom, width - rightEdge + kSideMargin);
    }
    // The title gets what is left between the two side rooms, and never less than 0.
    const double room = std::max(0.0, width - 2 * sideRoom);
    titleLabel_->setFrame(Rect(sideRoom, contentTop, room, kContentHeight));
    // A title wider than its room keeps its start and is cut at the room's end.
    const bool fits = titleLabel_->sizeThatFits(Size{}).width <= room;
    // A title that fits is centred; one that does not is left-aligned so its start shows and its
    // tail is cut.
    titleLabel_->setTextAlignment(fits ? TextAlignment::Center : TextAlignment::Left);
}

std::string NavigationBar::descriptionDetails() const {
    std::string details = "title=\"" + title() + "\"";
    if (showsBackItem()) {
        details += " back=\"" + backItemTitle() + "\"";
    }
    if (auto left = leftBarButtonItem()) {
        details += " left=\"" + left->title + "\"";
    }
    for (const BarButtonItem& right : rightBarButtonItems()) {
        details += " right=\"" + right.title + "\"";
    }
    return details;
}

void NavigationBar::describeOnScreen(ScreenDescription& screen) const {
    if (screen.shows(*this)) {
        std::vector<std::string> parts;
        if (showsBackItem()) {
            // The back item is bracketed with kBackArrow before its title.
            parts.push_back("[" + std::string(kBackArrow) + backItemTitle() + "]");
        }
        // Custom views and untitled items are left out of the bar's line; custom views are
        // described as subviews below.
        if (auto left = leftBarButtonItem(); left && !left->customView && !left->title.empty()) {
            parts.push_back("[" + left->title + "]");
        }
        parts.push_back(title().empty() ? "(no title)" : title());
        // Listed as they stand, left to right.
        const std::vector<BarButtonItem> rights = rightBarButtonItems();
        // The first right item sits at the right edge, so walking the list backwards names the
        // items left to right.
        for (auto right = rights.rbegin(); right != rights.rend(); ++right) {
            if (!right->customView && !right->title.empty()) {
                parts.push_back("[" + right->title + "]");
            }
        }
        screen.line(ScreenDescription::joined(parts, "  "));
    }
    // The bar's line has its title and items; only the screen's custom views follow it.
    for (const auto& subview : subviews()) {
        // Own parts are skipped because the bar's line already covers them.
        if (!isOwnView(*subview)) {
            screen.describe(*subview);
        }
    }
}

}  // namespace platform
