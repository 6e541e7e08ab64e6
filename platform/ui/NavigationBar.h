#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationBarAppearance.h"
#include "platform/ui/View.h"

namespace platform {

class ViewController;

class Button;
class ImageView;
class Label;

// The bar across the top of a navigation controller. It shows the top screen's navigation item:
// the item's title (or the screen's title when the item has none), the item's custom title view
// centred, its left and right items, and a back item on pushed screens unless the item hides it or
// has a left item. It takes the shared appearance as it is when the bar is made.
//
// Its views, back to front: the appearance's background image stretched over the whole bar (the
// bar's colour shows without one), the title label (the appearance's title font and colour,
// centred in the room the side items leave, one line), then the side items. A custom item view is
// added at its own size; a title or image item gets a button the bar makes, whose tap runs the
// item's action. The views follow every change of the top screen's item.
class NavigationBar : public View {
public:
    // 64 points from OS 7 on (the bar runs under the status bar), 44 before.
    static double defaultHeight();
    // The status bar's height, and the first system on which screens run under it.
    static constexpr double kStatusBarHeight = 20;
    static constexpr int kFirstFullScreenMajorVersion = 7;
    // Points between the bar's edge and a side item.
    static constexpr double kSideMargin = 8;
    static constexpr const char* kDefaultBackTitle = "Back";

    explicit NavigationBar(Rect frame = {});
    ~NavigationBar() override;

    // What the bar shows: the top screen and the one below it (nullptr for the root). The bar
    // follows later changes of the top screen's item.
    void showItems(const std::shared_ptr<ViewController>& top,
                   const std::shared_ptr<ViewController>& previous);
    // What a tap on the back item does; the navigation controller installs a pop.
    void setBackAction(std::function<void()> action) { backAction_ = std::move(action); }

    std::string title() const;
    std::shared_ptr<View> titleView() const;
    std::optional<BarButtonItem> leftBarButtonItem() const;
    std::optional<BarButtonItem> rightBarButtonItem() const;
    // Every right item, the first at the right edge.
    std::vector<BarButtonItem> rightBarButtonItems() const;
    bool showsBackItem() const;
    // The screen below's title, or "Back".
    std::string backItemTitle() const;
    // Runs the back action when the back item shows; false otherwise.
    bool tapBackItem();

    // The look the bar was made with.
    const NavigationBarAppearance& appearance() const { return appearance_; }

    // The views the bar makes itself. The label is hidden while a title view shows or the title
    // is empty; the item buttons are nullptr for a custom view or no item.
    const std::shared_ptr<ImageView>& backgroundImageView() const { return background_; }
    const std::shared_ptr<Label>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<Button>& leftItemButton() const { return leftButton_; }
    // The right-most item's button.
    std::shared_ptr<Button> rightItemButton() const;
    // The right items' buttons, in the items' order (nullptr for a custom view).
    const std::vector<std::shared_ptr<Button>>& rightItemButtons() const { return rightButtons_; }
    // Whether the view is one of those the bar makes to show its texts and items (not a screen's
    // custom view).
    bool isOwnView(const View& view) const;

    // Described above the screen it belongs to: "[‹ Back]  [Left]  Title  [Right]", then the
    // screen's own views in it.
    bool isDescribedBeforeSiblings() const override { return true; }
    void describeOnScreen(ScreenDescription& screen) const override;

protected:
    void layoutSubviews() override;
    std::string descriptionDetails() const override;

private:
    void refresh();
    void stopObserving();
    std::shared_ptr<View> itemView(const std::optional<BarButtonItem>& item, std::shared_ptr<Button>& button);
    std::shared_ptr<Button> makeItemButton(const BarButtonItem& item) const;

    NavigationBarAppearance appearance_;
    std::weak_ptr<ViewController> top_;
    std::weak_ptr<ViewController> previous_;
    std::function<void()> backAction_;
    std::vector<std::weak_ptr<View>> itemViews_;
    std::shared_ptr<ImageView> background_;
    std::shared_ptr<Label> titleLabel_;
    std::shared_ptr<Button> leftButton_;
    std::vector<std::shared_ptr<Button>> rightButtons_;
};

}  // namespace platform
