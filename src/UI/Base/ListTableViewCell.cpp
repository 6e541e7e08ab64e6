/*
 * Fills a reusable article row of a table. rowCell takes a queued cell or loads one from its nib;
 * awakeFromNib then adds the default icon if absent, styles the tag and puts a white card behind
 * the content. rowCell then sets the text through setContentWithData, the picture from the
 * article's image URL, and the read colours through newsIsRead. describeInRow reads back the shown
 * texts and the read state.
 */
#include "src/UI/Base/ListTableViewCell.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextMetrics.h"
#include "src/Core/Model/HomeListDATAS.h"
#include "src/UI/Base/ColorHex.h"
#include "src/UI/Base/ListTableViewCellNib.h"

namespace marlevo {

namespace {

constexpr platform::Rect kDefaultIconFrame{16, 16, 70, 65};
constexpr char kTagBackground[] = "#e8e4e4";
constexpr double kCardMargin = 8;
constexpr char kUnreadTitle[] = "141414";
constexpr char kUnreadSubTitle[] = "74787b";
constexpr char kReadTitle[] = "8e8e8e";
constexpr char kReadSubTitle[] = "999999";
constexpr double kTagFontSize = 11;
constexpr platform::Size kTagMeasureBox{100, 17};
constexpr double kTagRightEdge = 312;
constexpr double kTagPadding = 16;
constexpr char kReadMark[] = "(read)";

}  // namespace

ListTableViewCell::ListTableViewCell()
    : platform::TableViewCell(platform::TableViewCellStyle::Default, kIdentifier) {}

std::shared_ptr<ListTableViewCell> ListTableViewCell::rowCell(platform::TableView& table,
                                                              const std::shared_ptr<HomeListDATAS>& article,
                                                              std::string_view placeholderName, bool read) {
    auto cell = table.dequeueCell<ListTableViewCell>(kIdentifier);
    // A new cell is loaded only when the table has no cell to reuse.
    if (!cell) {
        cell = ListTableViewCellNib::load();
    }
    cell->setContentWithData(article);
    if (cell->cellIconImg_) {
        // With no article or no URL the empty string is passed, along with the placeholder picture
        // that was asked for.
        cell->cellIconImg_->setImageWithUrl(article ? article->iMAGEURL().value_or("") : "",
                                            platform::Picture::named(placeholderName));
    }
    cell->newsIsRead(read);
    return cell;
}

void ListTableViewCell::awakeFromNib() {
    const auto& content = contentView();
    // A nib without an icon view gets one at (16, 16), 70 by 65.
    if (!cellIconImg_) {
        cellIconImg_ = platform::View::make<platform::ImageView>(kDefaultIconFrame);
        content->addSubview(cellIconImg_);
    }
    if (auto tag = cellDataTypeLabel()) {
        tag->setBackgroundColor(colorWithHexString(kTagBackground));
    }
    const platform::Rect cell = frame();
    // The card is inset 8 on the left, the right and the top, and reaches the bottom: a 320 by 100
    // cell gives (8, 8, 304, 92).
    cardView_ = platform::View::make<platform::View>(platform::Rect(
        kCardMargin, kCardMargin, cell.width() - 2 * kCardMargin, cell.height() - kCardMargin));
    cardView_->setBackgroundColor(platform::Color::white());
    // Index 0 puts the card behind every other subview of the content view.
    content->insertSubview(cardView_, 0);
}

void ListTableViewCell::newsIsRead(bool read) {
    read_ = read;
    if (cellTitleLabel_) {
        cellTitleLabel_->setTextColor(colorWithHexString(read ? kReadTitle : kUnreadTitle));
    }
    if (cellSubTitleLabel_) {
        cellSubTitleLabel_->setTextColor(colorWithHexString(read ? kReadSubTitle : kUnreadSubTitle));
    }
}

void ListTableViewCell::setContentWithData(const std::shared_ptr<Record>& data) {
    const auto article = std::dynamic_pointer_cast<HomeListDATAS>(data);
    // Data that is not an article changes nothing, so a reused cell keeps whatever texts it showed
    // before.
    if (!article) {
        return;
    }
    if (cellTitleLabel_) {
        cellTitleLabel_->setText(article->tITLE().value_or(""));
    }
    if (auto time = cellTimeLabel()) {
        time->setText(article->tIME().value_or(""));
    }
    if (auto tag = cellDataTypeLabel()) {
        const std::string owner = article->oWNER().value_or("");
        tag->setText(owner);
        // The tag is sized to its owner text and right-aligned at x 312: text 40 wide gives a
        // frame from x 256, 56 wide, with the 16 of padding added to its width.
        const double width =
            platform::TextMetrics::sizeWithFont(owner, platform::Font::systemFont(kTagFontSize),
                                                kTagMeasureBox, platform::LineBreak::WordWrap)
                .width;
        const platform::Rect old = tag->frame();
        tag->setFrame(
            platform::Rect(kTagRightEdge - width - kTagPadding, old.y(), width + kTagPadding, old.height()));
    }
}

void ListTableViewCell::describeInRow(std::vector<std::string>& texts) const {
    for (const auto& label : {cellTitleLabel_, cellDataTypeLabel(), cellTimeLabel()}) {
        // Absent or empty labels are skipped, and a read row adds the read mark last.
        if (label && !label->text().empty()) {
            texts.push_back(label->text());
        }
    }
    if (read_) {
        texts.push_back(kReadMark);
    }
}

}  // namespace marlevo
