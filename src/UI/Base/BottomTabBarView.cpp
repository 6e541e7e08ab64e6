/*
 * Lays out a tab bar along the bottom of a container: one button per title spread evenly, optional
 * icons, and a selection background with a top line that slides to the selected button. Every
 * selection passes through onButton, which sets each button's selected state and icon. It then
 * either tells the delegate the current item was tapped again, or animates the background and
 * reports the new index. The selection background can also be dragged; on release it settles on
 * the button it overlaps, or slides back. The constructor places the bar but never adds it to the
 * container; attachToContainerView does that.
 */
#include "src/UI/Base/BottomTabBarView.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "platform/foundation/BindWeak.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/Control.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/PanGestureRecognizer.h"

namespace marlevo {

namespace {

// kBarHeight tall along the container's bottom edge. A null container gives a zero-width bar whose
// top is at -kBarHeight.
platform::Rect barFrame(const std::shared_ptr<platform::View>& container) {
    const platform::Rect frame = container ? container->frame() : platform::Rect();
    return platform::Rect(0, frame.height() - BottomTabBarView::kBarHeight, frame.width(),
                          BottomTabBarView::kBarHeight);
}

// How wide the overlap of two rectangles is (0 when they do not overlap).
double overlapWidth(const platform::Rect& a, const platform::Rect& b) {
    // For example, spans 0..80 and 64..128 overlap by 16.
    return std::max(0.0, std::min(a.maxX(), b.maxX()) - std::max(a.minX(), b.minX()));
}

}  // namespace

BottomTabBarView::BottomTabBarView(std::vector<std::string> strings,
                                   const std::shared_ptr<platform::View>& containerView)
    : BottomTabBarView(Form::Plain, std::move(strings), {}, {}, containerView) {}

BottomTabBarView::BottomTabBarView(std::vector<std::string> strings, std::vector<platform::Picture> itemBg,
                                   const std::shared_ptr<platform::View>& containerView)
    : BottomTabBarView(Form::Icons, std::move(strings), std::move(itemBg), {}, containerView) {}

BottomTabBarView::BottomTabBarView(std::vector<std::string> strings, std::vector<platform::Picture> itemBg,
                                   std::vector<platform::Picture> itemSelectedBg,
                                   const std::shared_ptr<platform::View>& containerView)
    : BottomTabBarView(Form::SelectedIcons, std::move(strings), std::move(itemBg), std::move(itemSelectedBg),
                       containerView) {}

BottomTabBarView::BottomTabBarView(Form form, std::vector<std::string> strings,
                                   std::vector<platform::Picture> itemBg,
                                   std::vector<platform::Picture> itemSelectedBg,
                                   const std::shared_ptr<platform::View>& containerView)
    : platform::View(barFrame(containerView)),
      strings_(std::move(strings)),
      containerView_(containerView),
      itemSelectedImgs_(std::move(itemSelectedBg)),
      itemImgs_(std::move(itemBg)) {
    // build must come first because the style and drag setters act on the views it creates.
    // Selecting index 0 comes last, once the buttons exist, and changes nothing when there are no
    // titles.
    build(form);
    applyDefaultStyle();
    setDraggable(true);
    setSelectedIndex(0);
}

BottomTabBarView::~BottomTabBarView() {
    // The buttons' actions are bound while the bar is being built, before it can hand out weak
    // pointers to itself: they hold it by a plain pointer, taken back here.
    for (const auto& button : buttons_) {
        button->removeTarget(this);
    }
    // The recognizer lives on the selection view, so it is detached from there.
    if (panGesture_ && selectedBackgroundView_) {
        selectedBackgroundView_->removeGestureRecognizer(*panGesture_);
    }
}

double BottomTabBarView::itemWidth() const {
    // Zero titles give width 0 instead of dividing by zero. For example, 320 points with 4 titles
    // gives 80 per item.
    return strings_.empty() ? 0 : bounds().width() / static_cast<double>(strings_.size());
}

void BottomTabBarView::build(Form form) {
    const platform::Rect barBounds = bounds();
    const double width = itemWidth();

    // Views are added back to front: background, selection, then each button and its icon.
    backgroundView_ = View::make<platform::ImageView>(barBounds);
    addSubview(backgroundView_);

    const platform::Rect selectionFrame(0, 0, width, barBounds.height());
    selectedBackgroundView_ = View::make<platform::View>(selectionFrame);
    selectedBackgroundImageView_ = View::make<platform::ImageView>(selectionFrame);
    selectedBackgroundView_->addSubview(selectedBackgroundImageView_);
    selectedTopBackgroundView_ = View::make<platform::View>(platform::Rect(0, 0, width, kTopLineHeight));
    selectedBackgroundView_->addSubview(selectedTopBackgroundView_);
    addSubview(selectedBackgroundView_);

    const double buttonY = form == Form::SelectedIcons ? kSelectedIconsButtonOffset : 0;
    const double iconCentreY = form == Form::SelectedIcons ? kSelectedIconsIconCentreY : kIconCentreY;
    // Icons are built only when there is exactly one per title; otherwise no item gets one.
    const bool withIcons = form != Form::Plain && itemImgs_.size() == strings_.size();
    for (std::size_t i = 0; i < strings_.size(); ++i) {
        auto button = View::make<platform::Button>(
            platform::Rect(static_cast<double>(i) * width, buttonY, width, kBarHeight));
        button->setTag(static_cast<int>(i));
        button->setTitle(strings_[i], platform::ControlStateNormal);
        button->addTarget(
            this,
            [this](platform::Control& sender) {
                // weak_from_this is empty if the bar is not owned by a shared_ptr; onButton still
                // runs then, just without the extra hold.
                const auto keep = weak_from_this().lock();
                onButton(static_cast<platform::Button&>(sender));
            },
            platform::ControlEventTouchUpInside);
        addSubview(button);
        buttons_.push_back(button);

        if (withIcons) {
            auto icon = View::make<platform::ImageView>(itemImgs_[i]);
            icon->sizeToFit();
            icon->setCenter(platform::Point(button->frame().midX(), iconCentreY));
            // The offset tag lets changeItmeImgWithSelected find the icon with viewWithTag without
            // clashing with the button tags 0..n-1.
            icon->setTag(kIconTagBase + static_cast<int>(i));
            addSubview(icon);
        }
    }
}

void BottomTabBarView::attachToContainerView() {
    // A bar that already has a superview is left where it is.
    if (superview()) {
        return;
    }
    if (auto container = containerView()) {
        container->addSubview(platform::weakSelf(this).lock());
    }
}

void BottomTabBarView::applyDefaultStyle() {
    setBackgroundColor(platform::Color::lightGray());
    setSelectedItemBackgroundColor(platform::Color::darkGray());
    setSelectedItemTopBackgroundColor(platform::Color::blue());
    titlesColor_ = platform::Color::black();
    titlesSelectedColor_ = platform::Color::black();
    setTitleInsets(platform::EdgeInsets{});
    setTitlesFont(platform::Font::systemFont(kTitlesFontSize));
}

// Hide and show.

void BottomTabBarView::hide(bool hide, bool animated, std::function<void()> animationCompletion) {
    const auto container = containerView();
    // With no container, the bar's own bottom edge stands in for the container height.
    const double containerHeight = container ? container->frame().height() : frame().maxY();
    platform::Rect target = frame();
    // For a container of height H, hiding puts the top at H + kBarHeight, below the visible area,
    // and showing puts it at H - kBarHeight.
    target.origin.y = hide ? containerHeight + kBarHeight : containerHeight - kBarHeight;
    if (!animated) {
        setFrame(target);
        // The unanimated path calls the completion at once; the animated one calls it only if the
        // animation finishes.
        if (animationCompletion) {
            animationCompletion();
        }
        return;
    }
    double duration = kDefaultAnimationSeconds;
    if (auto listener = delegate()) {
        // A delegate may return no speed, in which case the default duration is used.
        duration = listener->filterViewDisplayAnimatioSpeed(*this).value_or(kDefaultAnimationSeconds);
    }
    platform::Animation::animate(
        duration, 0, platform::AnimationCurve::EaseOut, [this, target] { setFrame(target); },
        [completion = std::move(animationCompletion)](bool finished) {
            if (finished && completion) {
                completion();
            }
        });
}

// Selection.

void BottomTabBarView::setSelectedIndex(int selectedIndex) {
    // Buttons are matched by tag, which build sets to the title's index.
    for (const auto& button : buttons_) {
        if (button->tag() == selectedIndex) {
            // Holds its own reference to the button while onButton runs.
            const auto keep = button;
            onButton(*keep);
            return;
        }
    }
    // No item has that index: nothing changes.
}

void BottomTabBarView::setSelectedButton(platform::Button& button) {
    setSelectedIndex(button.tag());
}

std::shared_ptr<platform::Button> BottomTabBarView::selectedButton() const {
    for (const auto& button : buttons_) {
        if (button->tag() == selectedIndex_) {
            return button;
        }
    }
    return nullptr;
}

double BottomTabBarView::selectionAnimationSeconds() {
    if (auto listener = delegate()) {
        return listener->filterViewSelectionAnimationSpeed(*this).value_or(kDefaultAnimationSeconds);
    }
    return kDefaultAnimationSeconds;
}

void BottomTabBarView::onButton(platform::Button& button) {
    // Iterates a copy of the list, which also keeps each button alive for the loop.
    const std::vector<std::shared_ptr<platform::Button>> items = buttons_;
    for (const auto& item : items) {
        item->setSelected(item.get() == &button);
        changeItmeImgWithSelected(item->isSelected(), item->tag());
    }

    // Re-selecting the current item moves nothing and keeps the index; the delegate just hears of
    // the repeat tap.
    if (selectedIndex_ == button.tag()) {
        if (auto listener = delegate()) {
            listener->filterViewSelectedCurrentButton(button);
        }
        return;
    }

    const double duration = selectionAnimationSeconds();
    if (auto listener = delegate()) {
        listener->filterViewSelectionAnimationDidBegin(*this);
    }
    platform::Rect target = selectedBackgroundView_->frame();
    // Only x changes; the background keeps its size and y.
    target.origin.x = button.frame().x();
    platform::Animation::animate(
        duration, 0, platform::AnimationCurve::EaseOut,
        [this, target] { selectedBackgroundView_->setFrame(target); },
        platform::bindWeak(this, [](BottomTabBarView& self, bool finished) {
            if (!finished) {
                return;
            }
            if (auto listener = self.delegate()) {
                listener->filterViewSelectionAnimationDidEnd(self);
            }
        }));

    // The index and didSelectedAtIndex are set as the slide starts, not when it ends. The
    // animation-end call comes only if the slide finishes.
    selectedIndex_ = button.tag();
    if (auto listener = delegate()) {
        listener->didSelectedAtIndex(*this, selectedIndex_);
    }
}

void BottomTabBarView::changeItmeImgWithSelected(bool selected, int btnTag) {
    // Icons are swapped only when both image lists are non-empty and the same length.
    if (itemImgs_.empty() || itemSelectedImgs_.empty() || itemImgs_.size() != itemSelectedImgs_.size()) {
        return;
    }
    if (btnTag < 0 || static_cast<std::size_t>(btnTag) >= itemImgs_.size()) {
        return;
    }
    // Null when no icon was built for this item, or when the tag belongs to another kind of view.
    auto* icon = dynamic_cast<platform::ImageView*>(viewWithTag(kIconTagBase + btnTag));
    if (icon == nullptr) {
        return;
    }
    const auto index = static_cast<std::size_t>(btnTag);
    icon->setImage(selected ? itemSelectedImgs_[index] : itemImgs_[index]);
}

// Style.

void BottomTabBarView::setBackgroundImage(std::optional<platform::Picture> backgroundImage) {
    backgroundImage_ = std::move(backgroundImage);
    if (backgroundView_) {
        backgroundView_->setImage(backgroundImage_);
    }
}

void BottomTabBarView::setBackgroundColor(std::optional<platform::Color> color) {
    if (backgroundView_) {
        // Clears the picture but keeps backgroundImage_, so a colour set after an image hides it
        // without forgetting it.
        backgroundView_->setImage(std::nullopt);
    }
    platform::View::setBackgroundColor(color);
}

void BottomTabBarView::setSelectedItemBackgroundImage(std::optional<platform::Picture> image) {
    selectedItemBackgroundImage_ = std::move(image);
    // An item image replaces both the selection colour and the top-line colour.
    setSelectedItemBackgroundColor(std::nullopt);
    selectedTopBackgroundView_->setBackgroundColor(std::nullopt);
    selectedBackgroundImageView_->setImage(selectedItemBackgroundImage_);
}

void BottomTabBarView::setSelectedItemBackgroundColor(std::optional<platform::Color> color) {
    selectedItemBackgroundColor_ = color;
    // The reverse holds too: setting a colour clears the selection image.
    selectedBackgroundImageView_->setImage(std::nullopt);
    selectedBackgroundView_->setBackgroundColor(color);
}

void BottomTabBarView::setSelectedItemTopBackgroundColor(std::optional<platform::Color> color) {
    selectedItemTopBackgroundColor_ = color;
    selectedTopBackgroundView_->setBackgroundColor(color);
}

void BottomTabBarView::setSelectedItemTopBackroundColorHeight(double height) {
    selectedItemTopBackroundColorHeight_ = height;
    // Only the height changes; the line keeps its width and position.
    platform::Rect frame = selectedTopBackgroundView_->frame();
    frame.size.height = height;
    selectedTopBackgroundView_->setFrame(frame);
}

void BottomTabBarView::setTitlesColor(std::optional<platform::Color> color) {
    titlesColor_ = color;
    updateButtonsStyle();
}

void BottomTabBarView::setTitlesSelectedColor(std::optional<platform::Color> color) {
    titlesSelectedColor_ = color;
    updateButtonsStyle();
}

void BottomTabBarView::setTitlesFont(platform::Font font) {
    titlesFont_ = std::move(font);
    updateButtonsStyle();
}

void BottomTabBarView::setTitleInsets(platform::EdgeInsets insets) {
    titleInsets_ = insets;
    for (const auto& button : buttons_) {
        button->setTitleEdgeInsets(insets);
    }
}

void BottomTabBarView::updateButtonsStyle() {
    // Both colours and the font are applied to every button on each change, so the setters can be
    // called in any order.
    for (const auto& button : buttons_) {
        button->setTitleColor(titlesColor_, platform::ControlStateNormal);
        button->setTitleColor(titlesSelectedColor_, platform::ControlStateSelected);
        button->titleLabel().setFont(titlesFont_);
    }
}

// Titles.

std::string BottomTabBarView::titleAtIndex(int index) const {
    // An out-of-range index gives an empty string.
    if (index < 0 || static_cast<std::size_t>(index) >= strings_.size()) {
        return {};
    }
    return strings_[static_cast<std::size_t>(index)];
}

void BottomTabBarView::setTitle(const std::string& title, int atIndex) {
    // An out-of-range index is ignored; otherwise the stored title and the button's title change
    // together.
    if (atIndex < 0 || static_cast<std::size_t>(atIndex) >= strings_.size()) {
        return;
    }
    strings_[static_cast<std::size_t>(atIndex)] = title;
    for (const auto& button : buttons_) {
        if (button->tag() == atIndex) {
            button->setTitle(title, platform::ControlStateNormal);
            return;
        }
    }
}

// Dragging.

void BottomTabBarView::setDraggable(bool draggable) {
    draggable_ = draggable;
    if (draggable) {
        // The old recognizer is removed first, so the selection view never holds two.
        if (panGesture_) {
            selectedBackgroundView_->removeGestureRecognizer(*panGesture_);
        }
        panGesture_ = std::make_shared<platform::PanGestureRecognizer>();
        // Finds the bar through the dragged view rather than holding it: a recognizer taken off
        // (a new one replaced it, or the bar is gone) has no view and moves nothing.
        panGesture_->addTarget([](platform::GestureRecognizer& recognizer) {
            platform::View* piece = recognizer.view();
            auto* bar = piece ? dynamic_cast<BottomTabBarView*>(piece->superview()) : nullptr;
            if (bar != nullptr) {
                const auto keep = bar->weak_from_this().lock();
                bar->pan(recognizer);
            }
        });
        selectedBackgroundView_->addGestureRecognizer(panGesture_);
        // The selection view must accept touches, or the pan never fires.
        selectedBackgroundView_->setUserInteractionEnabled(true);
    } else {
        if (panGesture_) {
            selectedBackgroundView_->removeGestureRecognizer(*panGesture_);
        }
        selectedBackgroundView_->setUserInteractionEnabled(false);
    }
}

void BottomTabBarView::adjustAnchorPointForGestureRecognizer(platform::GestureRecognizer& recognizer) {
    // Only at the gesture's start, the anchor moves to the touch point and the centre to the same
    // touch in the superview, so the view does not jump. For example, a touch at (20, 10) in an
    // 80-wide view gives an anchor x of 0.25.
    if (recognizer.state() != platform::GestureState::Began) {
        return;
    }
    platform::View* piece = recognizer.view();
    if (piece == nullptr) {
        return;
    }
    const platform::Point locationInView = recognizer.locationInView(piece);
    const platform::Point locationInSuperview = recognizer.locationInView(piece->superview());
    const platform::Rect pieceBounds = piece->bounds();
    if (pieceBounds.width() <= 0 || pieceBounds.height() <= 0) {
        return;
    }
    piece->setAnchorPoint(
        platform::Point{locationInView.x / pieceBounds.width(), locationInView.y / pieceBounds.height()});
    piece->setCenter(locationInSuperview);
}

void BottomTabBarView::pan(platform::GestureRecognizer& recognizer) {
    adjustAnchorPointForGestureRecognizer(recognizer);
    auto* panRecognizer = dynamic_cast<platform::PanGestureRecognizer*>(&recognizer);
    platform::View* piece = recognizer.view();
    if (panRecognizer == nullptr || piece == nullptr) {
        return;
    }
    switch (recognizer.state()) {
        case platform::GestureState::Changed: {
            // The translation is reset to zero after each step, so each Changed event moves the
            // piece by only the latest motion.
            const platform::Point translation = panRecognizer->translationInView(piece->superview());
            platform::Point centre = piece->center();
            centre.x += translation.x;
            // Kept within the bar, so that a released drag always covers an item.
            const platform::Rect moved(centre.x - piece->anchorPoint().x * piece->bounds().width(),
                                       piece->frame().y(), piece->bounds().width(), piece->bounds().height());
            const double maxX = std::max(0.0, bounds().width() - moved.width());
            // For example, on a 320-wide bar with an 80-wide piece, maxX is 240. A piece moved to
            // x 250 has its centre pulled back by 10.
            centre.x += std::clamp(moved.x(), 0.0, maxX) - moved.x();
            piece->setCenter(centre);
            panRecognizer->setTranslation(platform::Point{}, piece->superview());
            break;
        }
        case platform::GestureState::Ended:
        case platform::GestureState::Cancelled:
            finishDrag();
            break;
        default:
            break;
    }
}

std::vector<std::shared_ptr<platform::Button>> BottomTabBarView::buttonsIntersectForFrame(
    platform::Rect frame) const {
    std::vector<std::shared_ptr<platform::Button>> found;
    for (const auto& button : buttons_) {
        if (button->frame().intersects(frame)) {
            found.push_back(button);
        }
    }
    return found;
}

void BottomTabBarView::finishDrag() {
    const platform::Rect selection = selectedBackgroundView_->frame();
    const auto covered = buttonsIntersectForFrame(selection);
    std::shared_ptr<platform::Button> chosen;
    // One covered button wins outright. With more, the larger overlap of the first two wins, and a
    // tie goes to the first, which is the left one in build order.
    if (covered.size() == 1) {
        chosen = covered.front();
    } else if (covered.size() > 1) {
        const double first = overlapWidth(selection, covered[0]->frame());
        const double second = overlapWidth(selection, covered[1]->frame());
        chosen = first < second ? covered[1] : covered[0];
    }
    if (!chosen) {
        // Released over no item: back onto the selected item.
        slideSelectionBackToSelectedItem();
        return;
    }
    if (chosen->tag() == selectedIndex_) {
        // The selection steps stop without a slide for the selected item; bring the dragged
        // background back onto it.
        setSelectedButton(*chosen);
        slideSelectionBackToSelectedItem();
        return;
    }
    setSelectedButton(*chosen);
}

void BottomTabBarView::slideSelectionBackToSelectedItem() {
    const auto current = selectedButton();
    if (!current) {
        return;
    }
    platform::Rect target = selectedBackgroundView_->frame();
    target.origin.x = current->frame().x();
    // Nothing is animated when the background is already in place.
    if (target == selectedBackgroundView_->frame()) {
        return;
    }
    platform::Animation::animate(selectionAnimationSeconds(), 0, platform::AnimationCurve::EaseOut,
                                 [this, target] { selectedBackgroundView_->setFrame(target); });
}

}  // namespace marlevo
