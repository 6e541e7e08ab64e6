#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"
#include "src/UI/Base/RW_Segment_ViewDelegate.h"

namespace platform {
class Button;
class ImageView;
}  // namespace platform

namespace marlevo {

// The 40-point bar of title buttons on top of a segmented list screen: one button per segment,
// the selected title in blue and a 2-point slider line under it. With up to three titles the
// buttons share the screen width (greatButton); from four on three are visible at a time and the
// row of buttons (the strip) scrolls sideways. greatButtonNoScroll shares the width among all
// titles whatever their number.
//
// The bar only selects buttons and tells its delegate about taps. It never moves its slider or
// scrolls its strip on a tap: the owning screen does that while its pages scroll.
//
// Calling order for an owner: setCurrentIndex (start segment), setButtonTitleArray, then one build
// call with the same titles, then add the bar to the screen. A build call only adds, so it is made
// once per bar.
class RW_Segment_View : public platform::View, public platform::ScrollViewDelegate {
public:
    static constexpr double kBarHeight = 40;
    static constexpr double kSliderHeight = 2;
    static constexpr double kSliderTop = kBarHeight - kSliderHeight;
    static constexpr double kHairlineTop = 39;
    static constexpr double kHairlineHeight = 0.5;
    // How many buttons greatButton shows at once from four titles on.
    static constexpr int kVisibleButtons = 3;

    static constexpr char kSliderImageName[] = "choose_line.png";
    static constexpr char kHairlineImageName[] = "news_line_center.png";
    static constexpr char kTitleFontFamily[] = "Helvetica";
    static constexpr double kTitleFontSize = 16;
    static constexpr char kTitleColour[] = "#666666";
    static constexpr char kSelectedTitleColour[] = "#316cbc";

    using View::View;

    // Not retained.
    std::weak_ptr<RW_Segment_ViewDelegate> delegate() const { return delegate_; }
    void setDelegate(std::weak_ptr<RW_Segment_ViewDelegate> delegate) { delegate_ = std::move(delegate); }

    // The segment titles; their count sets the width of the strip's content. Setting them only
    // stores them.
    const std::vector<std::string>& buttonTitleArray() const { return buttonTitleArray_; }
    void setButtonTitleArray(std::vector<std::string> titles) { buttonTitleArray_ = std::move(titles); }

    // The selected button.
    long long currentIndex() const { return currentIndex_; }
    void setCurrentIndex(long long index) { currentIndex_ = index; }

    // The strip: a scroll view (0, 0, screen width, 40) holding the buttons, the hairline and the
    // slider; made on first use with the bar as its scroll delegate (an owner may take that over).
    const std::shared_ptr<platform::ScrollView>& buttonScrollview();
    // The title buttons in order; a button's position equals its tag.
    const std::vector<std::shared_ptr<platform::Button>>& buttonArray() const { return buttonArray_; }
    // The slider line, made on first use.
    const std::shared_ptr<platform::ImageView>& sliderLine();

    // Builds the scrolling form: buttons a third of the screen wide from four titles on, the
    // screen width shared among them below that. A start index from the fourth on is scrolled
    // into the middle of the three visible buttons (the right end for the last title).
    void greatButton(const std::vector<std::string>& titles);
    // Builds the fixed form: every button the screen width divided by the number of titles.
    void greatButtonNoScroll(const std::vector<std::string>& titles);

    // A tap on a title button: the tap rule with the button's tag as the index.
    void sectionHeaderBtnAction(platform::Button& sender);
    // The tap rule for an index given by code. An index no button has is ignored.
    void changeVerticalButton(long long index);
    // Selects that button only and makes it currentIndex, telling no one. Nothing before a build
    // call, nor for an index no button has.
    void changeButtonSelected(long long index);
    // Tells the delegate that another button was selected, when it answers to it.
    void verticalButChangWithIndex(long long index);

    // Puts the strip into the bar (once).
    void layoutSubviews() override;

private:
    void build(const std::vector<std::string>& titles, double buttonWidth);
    std::shared_ptr<platform::Button> makeButton(const std::string& title, long long index, double width);
    bool hasButton(long long index) const;

    std::weak_ptr<RW_Segment_ViewDelegate> delegate_;
    std::vector<std::string> buttonTitleArray_;
    long long currentIndex_ = 0;
    std::shared_ptr<platform::ScrollView> buttonScrollview_;
    std::vector<std::shared_ptr<platform::Button>> buttonArray_;
    std::shared_ptr<platform::ImageView> sliderLine_;
};

}  // namespace marlevo
