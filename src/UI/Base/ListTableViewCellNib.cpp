/*
 * Builds the article row in code rather than from a file. It makes a 320 x 88 ListTableViewCell
 * and places the icon, subtitle, title, time, tag and separator line at fixed frames in its
 * content view. Each view is handed to the matching outlet setter; the cell holds the time and tag
 * labels only weakly. awakeFromNib is called last, once every outlet is set.
 */
#include "src/UI/Base/ListTableViewCellNib.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "src/UI/Base/ColorHex.h"
#include "src/UI/Base/ListTableViewCell.h"

namespace marlevo {

namespace {

// The file's layout, in the cell's 320 x 88 points.
constexpr platform::Rect kIconFrame{16, 16, 70, 65};
constexpr platform::Rect kTitleFrame{94, 15, 210, 40};
// The same rectangle as the title, so the subtitle sits exactly under it.
constexpr platform::Rect kSubTitleFrame{94, 15, 210, 40};
constexpr platform::Rect kTimeFrame{94, 63, 110, 17};
// x 272 plus width 40 ends at 312; setContentWithData later resizes the tag to its text, keeping
// that right end.
constexpr platform::Rect kTagFrame{272, 63, 40, 17};
// A half-point line from x 8 to 312 whose bottom lands exactly on the row's 88-point edge,
// matching the card's 8-point margins.
constexpr platform::Rect kLineFrame{8, 87.5, 304, 0.5};
constexpr double kTitleFontSize = 15;
constexpr double kSmallFontSize = 11;
constexpr char kTimeColour[] = "999999";
constexpr char kTagTextColour[] = "666666";
constexpr char kLineImageName[] = "news_line_center";

}  // namespace

std::shared_ptr<ListTableViewCell> ListTableViewCellNib::load() {
    auto cell = platform::View::make<ListTableViewCell>();
    // The frame must be set before awakeFromNib, which sizes the white card from the cell's frame
    // at that moment.
    cell->setFrame(platform::Rect(0, 0, kWidth, kHeight));
    const auto& content = cell->contentView();

    auto icon = platform::View::make<platform::ImageView>(kIconFrame);
    content->addSubview(icon);
    cell->setCellIconImg(icon);

    // The subtitle shares the title's place and shows no text of its own.
    auto subTitle = platform::View::make<platform::Label>(kSubTitleFrame);
    subTitle->setFont(platform::Font::systemFont(kTitleFontSize));
    content->addSubview(subTitle);
    cell->setCellSubTitleLabel(subTitle);

    auto title = platform::View::make<platform::Label>(kTitleFrame);
    title->setFont(platform::Font::systemFont(kTitleFontSize));
    // Two lines of 15-point text fit the title's 40-point height.
    title->setNumberOfLines(2);
    content->addSubview(title);
    cell->setCellTitleLabel(title);

    auto time = platform::View::make<platform::Label>(kTimeFrame);
    time->setFont(platform::Font::systemFont(kSmallFontSize));
    time->setTextColor(colorWithHexString(kTimeColour));
    content->addSubview(time);
    cell->setCellTimeLabel(time);

    auto tag = platform::View::make<platform::Label>(kTagFrame);
    tag->setFont(platform::Font::systemFont(kSmallFontSize));
    tag->setTextColor(colorWithHexString(kTagTextColour));
    tag->setTextAlignment(platform::TextAlignment::Center);
    content->addSubview(tag);
    cell->setCellDataTypeLabel(tag);

    auto line = platform::View::make<platform::ImageView>(kLineFrame);
    line->setImage(platform::Picture::named(kLineImageName));
    content->addSubview(line);
    cell->setCellLineImgView(line);

    // Runs after every outlet is connected, since awakeFromNib adds an icon view only when none is
    // set.
    cell->awakeFromNib();
    return cell;
}

}  // namespace marlevo
