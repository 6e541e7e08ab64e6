/*
 * Builds the segment bar. greatButton and greatButtonNoScroll pick a button width and call build,
 * which clamps currentIndex_ and fills the lazily made strip with buttons, a hairline and the
 * slider. layoutSubviews later puts the strip into the bar. A tap goes from sectionHeaderBtnAction
 * to changeVerticalButton, which either selects a new button and then tells the delegate, or
 * reports a repeat tap; currentIndex_ and buttonArray_ are the shared state.
 */
#include "src/UI/Base/RW_Segment_View.h"

#include <algorithm>

#include "platform/foundation/AppEnvironment.h"
#include "platform/foundation/BindWeak.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Picture.h"
#include "src/UI/Base/ColorHex.h"

namespace marlevo {

namespace {

double deviceScreenWidth() {
    return platform::AppEnvironment::current().device().screenWidth;
}

// W / count, or nothing to share out without titles.
double sharedWidth(std::size_t count) {
    // Zero titles give 0 instead of dividing by zero; three titles on a 375-point screen give 125
    // each.
    return count == 0 ? 0 : deviceScreenWidth() / static_cast<double>(count);
}

}  // namespace

const std::shared_ptr<platform::ScrollView>& RW_Segment_View::buttonScrollview() {
    if (!buttonScrollview_) {
        buttonScrollview_ =
            View::make<platform::ScrollView>(platform::Rect(0, 0, deviceScreenWidth(), kBarHeight));
        // If the bar is not yet owned by a shared pointer, the lock is empty and the strip gets no
        // delegate.
        if (auto self = weak_from_this().lock()) {
            buttonScrollview_->setDelegate(std::static_pointer_cast<RW_Segment_View>(self));
        }
        buttonScrollview_->setBounces(true);
        buttonScrollview_->setShowsHorizontalScrollIndicator(false);
    }
    return buttonScrollview_;
}

const std::shared_ptr<platform::ImageView>& RW_Segment_View::sliderLine() {
    if (!sliderLine_) {
        sliderLine_ = View::make<platform::ImageView>(platform::Picture::named(kSliderImageName));
    }
    return sliderLine_;
}

void RW_Segment_View::layoutSubviews() {
    View::layoutSubviews();
    const auto& strip = buttonScrollview();
    // The superview check keeps each layout pass from adding the strip again.
    if (strip->superview() != this) {
        addSubview(strip);
    }
}

void RW_Segment_View::greatButton(const std::vector<std::string>& titles) {
    // On a 375-point screen, two titles get 187.5 each and five titles get 125 each, giving 625
    // points of content.
    const double width = titles.size() <= static_cast<std::size_t>(kVisibleButtons)
                             ? sharedWidth(titles.size())
                             : deviceScreenWidth() / kVisibleButtons;
    build(titles, width);

    // A start segment from the fourth on shows as the middle of the three visible buttons, or as
    // the rightmost when it is the last title.
    if (currentIndex_ >= kVisibleButtons) {
        // With six titles and a start of 4: last is 5, firstVisible is 3, and the offset is 375,
        // showing buttons 3 to 5 with 4 in the middle. A start of 5 also gives firstVisible 3.
        const long long last = static_cast<long long>(buttonTitleArray_.size()) - 1;
        const long long firstVisible = currentIndex_ == last ? currentIndex_ - 2 : currentIndex_ - 1;
        buttonScrollview()->setContentOffset(platform::Point(width * static_cast<double>(firstVisible), 0));
    }
}

void RW_Segment_View::greatButtonNoScroll(const std::vector<std::string>& titles) {
    build(titles, sharedWidth(titles.size()));
}

void RW_Segment_View::build(const std::vector<std::string>& titles, double buttonWidth) {
    // A start index the titles do not reach selects the nearest one there is.
    const long long count = static_cast<long long>(titles.size());
    // A start of 7 with four titles becomes 3, and a negative start becomes 0, so the selected
    // button and the slider always match a real button.
    currentIndex_ = count == 0 ? 0 : std::clamp(currentIndex_, 0LL, count - 1);

    const auto& strip = buttonScrollview();
    for (long long i = 0; i < count; ++i) {
        auto button = makeButton(titles[static_cast<std::size_t>(i)], i, buttonWidth);
        button->setSelected(i == currentIndex_);
        buttonArray_.push_back(button);
        strip->addSubview(button);
    }

    auto hairline = View::make<platform::ImageView>(platform::Picture::named(kHairlineImageName));
    // The hairline spans the screen width whatever the content width, at y 39 just above the bar's
    // bottom.
    hairline->setFrame(platform::Rect(0, kHairlineTop, deviceScreenWidth(), kHairlineHeight));
    hairline->setBackgroundColor(platform::Color::clear());
    strip->addSubview(hairline);

    const auto& slider = sliderLine();
    // The slider sits under the selected button, at y 38 with the button's width.
    slider->setFrame(platform::Rect(buttonWidth * static_cast<double>(currentIndex_), kSliderTop, buttonWidth,
                                    kSliderHeight));
    strip->addSubview(slider);

    // The content width counts the stored titles, not the titles argument, so setButtonTitleArray
    // must come before a build call.
    strip->setContentSize(
        platform::Size(buttonWidth * static_cast<double>(buttonTitleArray_.size()), kBarHeight));
}

std::shared_ptr<platform::Button> RW_Segment_View::makeButton(const std::string& title, long long index,
                                                              double width) {
    auto button = View::make<platform::Button>(
        platform::Rect(width * static_cast<double>(index), 0, width, kBarHeight));
    button->setTitle(title);
    button->setContentHorizontalAlignment(platform::ContentHorizontalAlignment::Center);
    button->titleLabel().setFont(platform::Font::named(kTitleFontFamily, kTitleFontSize));
    button->setTitleColor(colorWithHexString(kTitleColour), platform::ControlStateNormal);
    button->setTitleColor(colorWithHexString(kSelectedTitleColour), platform::ControlStateSelected);
    button->setBackgroundColor(platform::Color::white());
    // The tag is the button's index; sectionHeaderBtnAction reads it back as the segment.
    button->setTag(static_cast<int>(index));

    button->addTarget(
        this,
        platform::bindWeak(this,
                           [](RW_Segment_View& self, platform::Control& sender) {
                               self.sectionHeaderBtnAction(static_cast<platform::Button&>(sender));
                           }),
        platform::ControlEventTouchUpInside);
    return button;
}

bool RW_Segment_View::hasButton(long long index) const {
    // Rejects negative indexes and indexes past the built buttons, including every index before
    // any build call.
    return index >= 0 && index < static_cast<long long>(buttonArray_.size());
}

void RW_Segment_View::sectionHeaderBtnAction(platform::Button& sender) {
    changeVerticalButton(sender.tag());
}

void RW_Segment_View::changeVerticalButton(long long index) {
    if (!hasButton(index)) {
        return;
    }
    // The bar selects the new button before the delegate hears of it, so the delegate already sees
    // the new currentIndex.
    if (index != currentIndex_) {
        changeButtonSelected(index);
        verticalButChangWithIndex(index);
        return;
    }
    if (auto delegate = delegate_.lock()) {
        delegate->segmentSelectedCurrentButWithIndex(index);
    }
}

void RW_Segment_View::changeButtonSelected(long long index) {
    if (!hasButton(index)) {
        return;
    }
    currentIndex_ = index;
    for (const auto& button : buttonArray_) {
        button->setSelected(false);
    }
    // Clearing every button first leaves exactly this one selected.
    buttonArray_[static_cast<std::size_t>(index)]->setSelected(true);
}

void RW_Segment_View::verticalButChangWithIndex(long long index) {
    if (auto delegate = delegate_.lock()) {
        delegate->segmentButChangWithIndex(index);
    }
}

}  // namespace marlevo
