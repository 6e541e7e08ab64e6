/*
 * Lays out one comment row and works out its height from the text. build() places the fixed pieces
 * for a one-line comment. setCellContentWithData() then stretches the content label to the
 * measured text and moves the author, time, stars and bottom line below it, so each position
 * depends on the one before. cellHeightWith() gives the table the same height the layout uses,
 * since both come from contentAddHeightWithContent().
 */
#include "src/UI/App/AppCommentTableViewCell.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextMetrics.h"
#include "src/Core/Model/CommentListDATAS.h"
#include "src/UI/Base/AppStarsView.h"
#include "src/UI/Base/ColorHex.h"

namespace marlevo {

namespace {

constexpr double kCommentRowHeight = 65;
constexpr double kCommentFontSize = 17;
constexpr double kCommentMeasureWidth = 290;
constexpr double kCommentMeasureHeight = 300;
constexpr double kCommentOneLine = 20;
constexpr double kCommentInfoFontSize = 13;
constexpr char kCommentTextColour[] = "333333";
constexpr char kCommentInfoColour[] = "666666";

}  // namespace

AppCommentTableViewCell::AppCommentTableViewCell(double width)
    : TableViewCell(platform::TableViewCellStyle::Default, kReuseIdentifier) {
    setFrame(platform::Rect(0, 0, width, kCommentRowHeight));
    build(width);
}

std::shared_ptr<AppCommentTableViewCell> AppCommentTableViewCell::create() {
    // No width is passed, so the row takes the constructor's default width.
    return platform::View::make<AppCommentTableViewCell>();
}

void AppCommentTableViewCell::build(double width) {
    cellLineImgView_ = platform::View::make<platform::ImageView>(platform::Rect(0, 60, width, 1));
    cellLineImgView_->setImageNamed(kLineImage);
    contentView()->addSubview(cellLineImgView_);

    contentLb_ = platform::View::make<platform::Label>(platform::Rect(15, 10, width - 30, 20));
    contentLb_->setTextColor(colorWithHexString(kCommentTextColour));
    contentLb_->setNumberOfLines(0);
    contentLb_->setFont(platform::Font::systemFont(kCommentFontSize));
    contentView()->addSubview(contentLb_);

    userLb_ = platform::View::make<platform::Label>(platform::Rect(15, 35, 15, 20));
    timeLb_ = platform::View::make<platform::Label>(platform::Rect(35, 35, 100, 20));
    // The author and time labels share colour and the 13-point font; their widths are set later
    // from their text.
    for (const auto& label : {userLb_, timeLb_}) {
        label->setTextColor(colorWithHexString(kCommentInfoColour));
        label->setFont(platform::Font::systemFont(kCommentInfoFontSize));
        contentView()->addSubview(label);
    }

    headStarView_ = platform::View::make<AppStarsView>(platform::Rect(width - 60, 45, 50, 8));
    headStarView_->setBackgroundColor(platform::Color::clear());
    contentView()->addSubview(headStarView_);
}

double AppCommentTableViewCell::contentAddHeightWithContent(const std::string& text) {
    const double height =
        platform::TextMetrics::sizeWithFont(text, platform::Font::systemFont(kCommentFontSize),
                                            platform::Size(kCommentMeasureWidth, kCommentMeasureHeight),
                                            platform::LineBreak::WordWrap)
            .height;
    // Text is measured in the label's 17-point font at a fixed width of 290, and only what exceeds
    // one 20-point line counts: a height of 60 gives 40, and anything up to 20 gives 0.
    return height > kCommentOneLine ? height - kCommentOneLine : 0;
}

double AppCommentTableViewCell::cellHeightWith(const std::string& text) {
    return kCommentRowHeight + contentAddHeightWithContent(text);
}

void AppCommentTableViewCell::setCellContentWithData(const CommentListDATAS& comment) {
    const std::string text = comment.cONTENT().value_or("");
    contentLb_->setText(text);
    platform::Rect frame = contentLb_->frame();
    // The label's height is the extra height plus one line: a 60-point text gets 60, and a
    // one-line text gets 20, ending at y 30.
    contentLb_->setFrame(platform::Rect(frame.x(), frame.y(), frame.width(),
                                        contentAddHeightWithContent(text) + kCommentOneLine));

    const std::string user = comment.uSERNAME().value_or("");
    userLb_->setText(user);
    frame = userLb_->frame();
    const double userWidth = platform::TextMetrics::lineWidth(user, userLb_->font());
    // The author sits 5 points below the content and is as wide as its name; for one line that is
    // y 35, where build() put it.
    userLb_->setFrame(platform::Rect(frame.x(), contentLb_->frame().maxY() + 5, userWidth, frame.height()));

    const std::string time = comment.cREATETIME().value_or("");
    timeLb_->setText(time);
    frame = timeLb_->frame();
    const double timeWidth = platform::TextMetrics::lineWidth(time, timeLb_->font());
    // The time follows the author 5 points to the right on the same line, so a longer name pushes
    // it along.
    timeLb_->setFrame(
        platform::Rect(userLb_->frame().maxX() + 5, userLb_->frame().y(), timeWidth, frame.height()));

    frame = cellLineImgView_->frame();
    cellLineImgView_->setFrame(
        platform::Rect(frame.x(), cellHeightWith(text) - 1, frame.width(), frame.height()));

    headStarView_->countOfCommentWithString(comment.sCORE().value_or(""));
    frame = headStarView_->frame();
    headStarView_->setFrame(
        platform::Rect(frame.x(), timeLb_->frame().y() + 8, frame.width(), frame.height()));
}

}  // namespace marlevo
