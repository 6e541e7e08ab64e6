#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Picture.h"
#include "platform/ui/View.h"
#include "src/UI/Base/BottomTabBarViewDelegate.h"

namespace platform {
class Button;
class GestureRecognizer;
class ImageView;
class PanGestureRecognizer;
}  // namespace platform

namespace marlevo {

// The bar of titled icon buttons along the bottom edge of a container view (the window in the
// shell). It draws the selected item (selected title colour and icon, a selection
// background with a top line that slides to the chosen item), tells its delegate which item was
// chosen, slides itself off and onto the container's bottom edge (hide()), and can let the user
// drag the selection background from item to item.
//
// Make it with View::make (it must be owned by a std::shared_ptr). Subviews, bottom to top:
// backgroundView, selectedBackgroundView (holding selectedBackgroundImageView and the top line
// selectedTopBackgroundView), then per item its button (tag = index) and, with icons, its icon
// (tag = 100 + index).
//
// Safe by design: an index no item has is ignored; a drag is kept
// within the bar, and one released over no item slides the selection back to the selected item.
// A drag released over the selected item also slides back onto it.
class BottomTabBarView : public platform::View {
public:
    static constexpr double kBarHeight = 52;
    static constexpr double kDefaultAnimationSeconds = 0.2;
    static constexpr double kTopLineHeight = 5;
    static constexpr int kIconTagBase = 100;
    static constexpr double kTitlesFontSize = 14;
    // Buttons of the form with selected icons start this far down (and keep the bar's height).
    static constexpr double kSelectedIconsButtonOffset = 5;
    static constexpr double kIconCentreY = 14;
    static constexpr double kSelectedIconsIconCentreY = 21;

    // A bar across the bottom 52 points of the container, as its frame is now, with one plain
    // button per title. The container is not owned. Each form applies the default style, turns
    // dragging on and selects item 0 (which sends nothing).
    BottomTabBarView(std::vector<std::string> strings, const std::shared_ptr<platform::View>& containerView);
    // The same with an icon above each button (centred at y 14); no icons unless there are
    // exactly as many as titles.
    BottomTabBarView(std::vector<std::string> strings, std::vector<platform::Picture> itemBg,
                     const std::shared_ptr<platform::View>& containerView);
    // The same with icons (centred at y 21) that change to the selected icon for the selected
    // item; the buttons start 5 points down and keep the bar's full height. The shell's form.
    BottomTabBarView(std::vector<std::string> strings, std::vector<platform::Picture> itemBg,
                     std::vector<platform::Picture> itemSelectedBg,
                     const std::shared_ptr<platform::View>& containerView);
    ~BottomTabBarView() override;

    // Adds the bar to its container, unless it is already in a view.
    void attachToContainerView();
    // Light grey bar, dark grey selection fill, blue top line, black titles, no insets, the
    // system font at 14 points.
    void applyDefaultStyle();

    // Slides the bar off the container's bottom edge (its top 52 points below it) or back onto it.
    // Animated (ease-out, the delegate's display speed or 0.2 s), the completion runs when the
    // slide has finished and not when it was interrupted; otherwise the frame is set and the
    // completion runs before this returns.
    void hide(bool hide, bool animated, std::function<void()> animationCompletion);

    // Selection.
    int selectedIndex() const { return selectedIndex_; }
    // Selects the first item whose tag is the index, as a tap does; an index no item has is ignored.
    void setSelectedIndex(int selectedIndex);
    // The action of every item button: marks it selected, and either tells the delegate the
    // selected item was chosen again or slides the selection to it and sends didSelectedAtIndex.
    void onButton(platform::Button& button);
    void setSelectedButton(platform::Button& button);
    // The first item button whose tag is the selected index, or nullptr.
    std::shared_ptr<platform::Button> selectedButton() const;
    // Gives item index its selected or normal icon, when both icon lists are given and match.
    void changeItmeImgWithSelected(bool selected, int btnTag);

    std::shared_ptr<BottomTabBarViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<BottomTabBarViewDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<platform::View> containerView() const { return containerView_.lock(); }

    // Style.
    const std::optional<platform::Picture>& backgroundImage() const { return backgroundImage_; }
    void setBackgroundImage(std::optional<platform::Picture> backgroundImage);
    // The bar's own colour; also clears backgroundView's image (backgroundImage keeps its value).
    void setBackgroundColor(std::optional<platform::Color> color) override;
    const std::optional<platform::Picture>& selectedItemBackgroundImage() const {
        return selectedItemBackgroundImage_;
    }
    // Clears the selection fill and the top line's colour first.
    void setSelectedItemBackgroundImage(std::optional<platform::Picture> image);
    const std::optional<platform::Color>& selectedItemBackgroundColor() const {
        return selectedItemBackgroundColor_;
    }
    // Clears the selection image first.
    void setSelectedItemBackgroundColor(std::optional<platform::Color> color);
    const std::optional<platform::Color>& selectedItemTopBackgroundColor() const {
        return selectedItemTopBackgroundColor_;
    }
    void setSelectedItemTopBackgroundColor(std::optional<platform::Color> color);
    double selectedItemTopBackroundColorHeight() const { return selectedItemTopBackroundColorHeight_; }
    void setSelectedItemTopBackroundColorHeight(double height);
    const std::optional<platform::Color>& titlesColor() const { return titlesColor_; }
    void setTitlesColor(std::optional<platform::Color> color);
    const std::optional<platform::Color>& titlesSelectedColor() const { return titlesSelectedColor_; }
    void setTitlesSelectedColor(std::optional<platform::Color> color);
    const platform::Font& titlesFont() const { return titlesFont_; }
    void setTitlesFont(platform::Font font);
    const platform::EdgeInsets& titleInsets() const { return titleInsets_; }
    void setTitleInsets(platform::EdgeInsets insets);
    // Gives every item button the title colours (normal and selected) and the title font.
    void updateButtonsStyle();

    // Titles. An index that no item has reads "" and is ignored by setTitle.
    std::string titleAtIndex(int index) const;
    void setTitle(const std::string& title, int atIndex);

    // Icons.
    const std::vector<platform::Picture>& itemImgs() const { return itemImgs_; }
    void setItemImgs(std::vector<platform::Picture> images) { itemImgs_ = std::move(images); }
    const std::vector<platform::Picture>& itemSelectedImgs() const { return itemSelectedImgs_; }
    void setItemSelectedImgs(std::vector<platform::Picture> images) { itemSelectedImgs_ = std::move(images); }

    // Dragging the selection background.
    bool isDraggable() const { return draggable_; }
    void setDraggable(bool draggable);
    void pan(platform::GestureRecognizer& recognizer);
    void adjustAnchorPointForGestureRecognizer(platform::GestureRecognizer& recognizer);
    // The item buttons whose frames intersect the rectangle (bar coordinates), in subview order.
    std::vector<std::shared_ptr<platform::Button>> buttonsIntersectForFrame(platform::Rect frame) const;

    // The views.
    const std::shared_ptr<platform::ImageView>& backgroundView() const { return backgroundView_; }
    const std::shared_ptr<platform::View>& selectedBackgroundView() const { return selectedBackgroundView_; }
    const std::shared_ptr<platform::ImageView>& selectedBackgroundImageView() const {
        return selectedBackgroundImageView_;
    }
    const std::shared_ptr<platform::View>& selectedTopBackgroundView() const {
        return selectedTopBackgroundView_;
    }
    const std::shared_ptr<platform::PanGestureRecognizer>& panGesture() const { return panGesture_; }
    // The item buttons, in subview order.
    const std::vector<std::shared_ptr<platform::Button>>& buttons() const { return buttons_; }

private:
    enum class Form { Plain, Icons, SelectedIcons };

    BottomTabBarView(Form form, std::vector<std::string> strings, std::vector<platform::Picture> itemBg,
                     std::vector<platform::Picture> itemSelectedBg,
                     const std::shared_ptr<platform::View>& containerView);
    void build(Form form);
    double itemWidth() const;
    double selectionAnimationSeconds();
    // After a drag: slides the selection background onto the selected item, with no notices.
    void slideSelectionBackToSelectedItem();
    void finishDrag();

    std::vector<std::string> strings_;
    std::weak_ptr<platform::View> containerView_;
    std::weak_ptr<BottomTabBarViewDelegate> delegate_;
    int selectedIndex_ = 0;

    std::optional<platform::Picture> backgroundImage_;
    std::optional<platform::Picture> selectedItemBackgroundImage_;
    std::optional<platform::Color> selectedItemBackgroundColor_;
    std::optional<platform::Color> selectedItemTopBackgroundColor_;
    double selectedItemTopBackroundColorHeight_ = kTopLineHeight;
    std::optional<platform::Color> titlesColor_;
    std::optional<platform::Color> titlesSelectedColor_;
    platform::Font titlesFont_ = platform::Font::systemFont(kTitlesFontSize);
    platform::EdgeInsets titleInsets_;
    bool draggable_ = false;

    std::shared_ptr<platform::ImageView> backgroundView_;
    std::shared_ptr<platform::View> selectedBackgroundView_;
    std::shared_ptr<platform::ImageView> selectedBackgroundImageView_;
    std::shared_ptr<platform::View> selectedTopBackgroundView_;
    std::shared_ptr<platform::PanGestureRecognizer> panGesture_;
    std::vector<std::shared_ptr<platform::Button>> buttons_;
    std::vector<platform::Picture> itemSelectedImgs_;
    std::vector<platform::Picture> itemImgs_;
};

}  // namespace marlevo
