/*
 * Builds and fills a comment row whose text label and separator follow the length of the comment.
 * create lays out the three labels and then calls awakeFromNib, which adds the separator.
 * setContentData must come after that, since it moves the separator under the resized text.
 * contentHeight is the one measure used both here and for the table's row heights, so a label and
 * its row grow together.
 */
#include "src/UI/News/NewsCommonTableViewCell.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextMetrics.h"
#include "src/Core/Model/NewsCommonDATAS.h"
#include "src/UI/Base/ColorHex.h"

namespace marlevo {

namespace {

constexpr double kLineGap = 5;

}  // namespace

// The interface file "NewsCommonTableViewCell": name and time on the first line, the text under
// them at (10, 33), 300 wide; the separator outlet is left unconnected.
std::shared_ptr<NewsCommonTableViewCell> NewsCommonTableViewCell::create() {
    auto cell = platform::View::make<NewsCommonTableViewCell>();
    cell->setFrame(platform::Rect(0, 0, 320, 77));
    cell->contentView()->setFrame(platform::Rect(0, 0, 320, 77));
    cell->titleLabel_->setFrame(platform::Rect(10, 8, 180, 20));
    cell->timeLabel_->setFrame(platform::Rect(170, 8, 140, 20));
    // The text starts one line (21) high; setContentData replaces that height with the measured
    // one.
    cell->contentLabel_->setFrame(platform::Rect(10, 33, kContentWidth, 21));
    cell->contentView()->addSubview(cell->titleLabel_);
    cell->contentView()->addSubview(cell->timeLabel_);
    cell->contentView()->addSubview(cell->contentLabel_);
    // This call creates the separator, which setContentData reads and moves.
    cell->awakeFromNib();
    return cell;
}

NewsCommonTableViewCell::NewsCommonTableViewCell()
    : TableViewCell(platform::TableViewCellStyle::Default, kReuseIdentifier),
      titleLabel_(platform::View::make<platform::Label>()),
      timeLabel_(platform::View::make<platform::Label>()),
      contentLabel_(platform::View::make<platform::Label>()) {
    titleLabel_->setFont(platform::Font::systemFont(14));
    titleLabel_->setTextColor(colorWithHexString("316cbc"));
    timeLabel_->setFont(platform::Font::systemFont(12));
    timeLabel_->setTextColor(colorWithHexString("999999"));
    timeLabel_->setTextAlignment(platform::TextAlignment::Right);
    contentLabel_->setFont(platform::Font::systemFont(kContentFontSize));
    contentLabel_->setTextColor(colorWithHexString("333333"));
    // Zero lines lets the label wrap over as many lines as its frame holds.
    contentLabel_->setNumberOfLines(0);
}

void NewsCommonTableViewCell::awakeFromNib() {
    // The guard keeps a second call from adding a second separator.
    if (!cellLineImgView_) {
        cellLineImgView_ = platform::View::make<platform::ImageView>(platform::Picture::named(kLineImage));
        cellLineImgView_->setFrame(platform::Rect(0, 75, 320, 1));
        contentView()->addSubview(cellLineImgView_);
    }
}

double NewsCommonTableViewCell::contentHeight(const std::string& text) {
    // The text is measured word-wrapped in the label's own font and 300 width, so the result
    // matches how the label lays it out.
    return platform::TextMetrics::sizeWithFont(text, platform::Font::systemFont(kContentFontSize),
                                               platform::Size(kContentWidth, kContentMaxHeight),
                                               platform::LineBreak::WordWrap)
        .height;
}

void NewsCommonTableViewCell::setContentData(const NewsCommonDATAS& comment) {
    titleLabel_->setText(comment.uSERNAME().value_or(""));
    timeLabel_->setText(comment.cREATETIME().value_or(""));
    const std::string content = comment.cONTENT().value_or("");
    contentLabel_->setText(content);
    platform::Rect frame = contentLabel_->frame();
    // Only the height changes; the position and width stay as create set them, (10, 33) and 300.
    contentLabel_->setFrame(platform::Rect(frame.x(), frame.y(), frame.width(), contentHeight(content)));
    const platform::Rect line = cellLineImgView_->frame();
    // The separator sits 5 below the text: text 40 high ends at 73 and puts the line at 78.
    cellLineImgView_->setFrame(
        platform::Rect(line.x(), contentLabel_->frame().maxY() + kLineGap, line.width(), line.height()));
}

}  // namespace marlevo
