/*
 * Builds the app screen's information block in code: three caption and value rows for type,
 * version and update time, then a thin line, the "应用介绍" heading and a multi-line description
 * label. loadFromNib() creates the block at the class's fixed size and wires the value labels into
 * its outlets so they can be filled in later.
 */
#include "src/UI/App/AppDetailInfoView.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "src/UI/Base/ColorHex.h"

namespace marlevo {

namespace {

// The interface file "AppDetailInfoView".
constexpr char kInfoCaptionColour[] = "999999";
constexpr char kInfoValueColour[] = "333333";
constexpr double kInfoFontSize = 14;
constexpr double kInfoDescFontSize = 15;
constexpr char kInfoTypeCaption[] = "类型：";
constexpr char kInfoVersionCaption[] = "版本：";
constexpr char kInfoTimeCaption[] = "更新：";
constexpr char kInfoDescCaption[] = "应用介绍";
constexpr char kInfoLineImage[] = "news_line_center.png";

}  // namespace

AppDetailInfoView::AppDetailInfoView(platform::Rect frame) : View(frame) {}

std::shared_ptr<AppDetailInfoView> AppDetailInfoView::loadFromNib() {
    auto block = platform::View::make<AppDetailInfoView>(platform::Rect(0, 0, kWidth, kHeight));
    block->setBackgroundColor(platform::Color::white());
    // Each row pairs a 50-point grey caption at x 16 with a 238-point value label at x 66, 24
    // points below the previous row; only the value label is kept, in the given outlet.
    auto row = [&](double y, const char* caption, std::weak_ptr<platform::Label>& outlet) {
        auto title = platform::View::make<platform::Label>(platform::Rect(16, y, 50, 20));
        title->setText(caption);
        title->setFont(platform::Font::systemFont(kInfoFontSize));
        title->setTextColor(colorWithHexString(kInfoCaptionColour));
        block->addSubview(title);
        auto value = platform::View::make<platform::Label>(platform::Rect(66, y, 238, 20));
        value->setFont(platform::Font::systemFont(kInfoFontSize));
        value->setTextColor(colorWithHexString(kInfoValueColour));
        block->addSubview(value);
        // The outlets are weak references, so they do not themselves keep the labels alive.
        outlet = value;
    };
    row(12, kInfoTypeCaption, block->detailInfoTypeLabel_);
    row(36, kInfoVersionCaption, block->detailInfoVersionLabel_);
    row(60, kInfoTimeCaption, block->detailInfoUpdateTimeLabel_);

    auto line = platform::View::make<platform::ImageView>(platform::Rect(16, 88, 288, 0.5));
    line->setImageNamed(kInfoLineImage);
    block->addSubview(line);
    auto caption = platform::View::make<platform::Label>(platform::Rect(16, 93, 288, 20));
    caption->setText(kInfoDescCaption);
    caption->setFont(platform::Font::boldSystemFont(kInfoFontSize));
    caption->setTextColor(colorWithHexString(kInfoValueColour));
    block->addSubview(caption);

    auto desc = platform::View::make<platform::Label>(platform::Rect(16, 118, 288, 21));
    // Setting zero lines lets the description show as many lines as its text needs, starting from
    // a 21-point frame.
    desc->setNumberOfLines(0);
    desc->setFont(platform::Font::systemFont(kInfoDescFontSize));
    desc->setTextColor(colorWithHexString(kInfoValueColour));
    block->addSubview(desc);
    block->detailInfoContentLabel_ = desc;
    return block;
}

}  // namespace marlevo
