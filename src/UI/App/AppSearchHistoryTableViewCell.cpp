/*
 * Builds one search-history row: a left-aligned query label, a delete button with its icon inside,
 * and a 1-point separator at y 39. The button and separator are placed by the screen width.
 * Touching delete sends the label's current text to the delegate. The delegate therefore finds the
 * entry by its text, not by a row index.
 */
#include "src/UI/App/AppSearchHistoryTableViewCell.h"

#include "platform/foundation/AppEnvironment.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "src/UI/Base/ColorHex.h"

namespace marlevo {

namespace {

constexpr char kHistoryRowBackground[] = "#F3F3F3";
constexpr platform::Rect kHistoryLabelFrame{15, 4, 180, 30};
constexpr double kHistoryFontSize = 15;
constexpr char kHistoryTextColour[] = "141414";
constexpr double kHistoryDeleteFromRight = 44;
constexpr double kHistoryDeleteY = 3;
constexpr double kHistoryDeleteSize = 34;
constexpr platform::Rect kHistoryDeleteImageFrame{0, 10, 12, 12};
constexpr char kHistoryLineImage[] = "news_line";
constexpr double kHistoryLineY = 39;

}  // namespace

AppSearchHistoryTableViewCell::AppSearchHistoryTableViewCell(std::string reuseIdentifier)
    : platform::TableViewCell(platform::TableViewCellStyle::Default, std::move(reuseIdentifier)) {
    initSubControls();
}

AppSearchHistoryTableViewCell::~AppSearchHistoryTableViewCell() {
    // Drops the touch handler registered under this in initSubControls, so the button cannot run
    // its lambda that captures this after the cell is gone.
    delButton_->removeTarget(this);
}

void AppSearchHistoryTableViewCell::initSubControls() {
    const double width = platform::AppEnvironment::current().device().screenWidth;
    setBackgroundColor(colorWithHexString(kHistoryRowBackground));
    contentLabel_ = platform::View::make<platform::Label>(kHistoryLabelFrame);
    contentLabel_->setTextAlignment(platform::TextAlignment::Left);
    contentLabel_->setFont(platform::Font::systemFont(kHistoryFontSize));
    contentLabel_->setTextColor(colorWithHexString(kHistoryTextColour));
    contentView()->addSubview(contentLabel_);

    // Measured from the right edge: on a 320-point screen the 34-point button spans x 276 to 310.
    delButton_ = platform::View::make<platform::Button>(platform::Rect(
        width - kHistoryDeleteFromRight, kHistoryDeleteY, kHistoryDeleteSize, kHistoryDeleteSize));
    auto image = platform::View::make<platform::ImageView>(kHistoryDeleteImageFrame);
    // The icon is 12 x 12 at (0, 10) inside the button, not centred in it.
    image->setImageNamed(kDeleteImage);
    delButton_->addSubview(image);
    delButton_->addTarget(
        this, [this](platform::Control&) { deleteSingleHistory(); }, platform::ControlEventTouchUpInside);
    contentView()->addSubview(delButton_);

    cellLineImageView_ =
        platform::View::make<platform::ImageView>(platform::Rect(0, kHistoryLineY, width, 1));
    cellLineImageView_->setImageNamed(kHistoryLineImage);
    contentView()->addSubview(cellLineImageView_);
}

void AppSearchHistoryTableViewCell::deleteSingleHistory() {
    if (auto delegate = delegate_.lock()) {
        // Two rows with the same text send the same string, so the delegate cannot tell them
        // apart.
        delegate->removeSelectedCell(contentLabel_->text());
    }
}

}  // namespace marlevo
