/*
 * A table cell that shows one area record as "name(count)" in a single label placed at 13, 14 and
 * 160 points wide. setDatas only stores the record and asks for layout. layoutSubviews then
 * measures the name, sets the label's height to the measured height, and fills in the text, so the
 * text changes on the next layout pass.
 */
#include "src/UI/App/AppClassificationTableViewCell.h"

#include "platform/foundation/StringFormat.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextMetrics.h"
#include "src/Core/Model/AppAreaListDATAS.h"
#include "src/UI/Base/ColorHex.h"

namespace marlevo {

namespace {

constexpr char kAreaRowBackground[] = "#F3F3F3";
constexpr char kAreaRowTextColour[] = "#141414";
constexpr double kAreaRowFontSize = 15;
constexpr double kAreaRowMeasureFontSize = 13;
constexpr platform::Size kAreaRowMeasureBox{200, 200};
constexpr platform::Rect kAreaRowLabelFrame{13, 14, 160, 40};
constexpr char kAreaRowFormat[] = "%@(%@)";

}  // namespace

AppClassificationTableViewCell::AppClassificationTableViewCell(std::string reuseIdentifier)
    : platform::TableViewCell(platform::TableViewCellStyle::Default, std::move(reuseIdentifier)) {
    setBackgroundColor(colorWithHexString(kAreaRowBackground));
    contentLabel_ = platform::View::make<platform::Label>(kAreaRowLabelFrame);
    contentLabel_->setTextAlignment(platform::TextAlignment::Left);
    contentLabel_->setTextColor(colorWithHexString(kAreaRowTextColour));
    contentLabel_->setFont(platform::Font::systemFont(kAreaRowFontSize));
    contentView()->addSubview(contentLabel_);
}

// The label is not updated here; it waits for the layout pass this requests.
void AppClassificationTableViewCell::setDatas(std::shared_ptr<AppAreaListDATAS> datas) {
    datas_ = std::move(datas);
    setNeedsLayout();
}

void AppClassificationTableViewCell::layoutSubviews() {
    platform::TableViewCell::layoutSubviews();
    // With no record, the name and the count are both taken as empty.
    const std::string name = datas_ ? datas_->nAME().value_or("") : "";
    const double height =
        platform::TextMetrics::sizeWithFont(name, platform::Font::systemFont(kAreaRowMeasureFontSize),
                                            kAreaRowMeasureBox, platform::LineBreak::CharWrap)
            .height;
    const platform::Rect old = contentLabel_->frame();
    // Only the height changes; the label keeps x 13, y 14 and width 160.
    contentLabel_->setFrame(platform::Rect(old.x(), old.y(), old.width(), height));
    contentLabel_->setText(
        platform::StringFormat::filled(kAreaRowFormat, {name, datas_ ? datas_->cOUNT().value_or("") : ""}));
}

}  // namespace marlevo
