/*
 * Builds and fills the white card of an application list row for one of four kinds. The
 * constructor calls initSubControls, which makes only the subviews the kind uses, sized from the
 * row's width at that moment. Each layoutSubviews call runs fill, which first blanks every text
 * through clearHistoryData, then writes the stored record's values and recomputes the card,
 * description and trade button frames. rowHeight and descriptionHeight compute, without a row, the
 * heights fill later lays out, so the list's row height and the card agree. The destructor
 * detaches the button targets, whose actions capture the row.
 */
#include "src/UI/Base/AppRowCell.h"

#include <algorithm>

#include "platform/foundation/BindWeak.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/StringFormat.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Picture.h"
#include "platform/ui/TextMetrics.h"
#include "src/Core/Model/AppListDATAS.h"
#include "src/UI/Base/AppStarsView.h"
#include "src/UI/Base/ColorHex.h"

namespace marlevo {

namespace {

constexpr char kRowBackground[] = "#F3F3F3";
constexpr double kCardX = 8;
constexpr double kCardY = 5;
constexpr double kCardHeight = 114;
constexpr double kRankingCardHeight = 56;
constexpr double kLogoCorner = 8;
constexpr char kNameColour[] = "#141414";
constexpr double kNameFontSize = 15;
constexpr char kCountColour[] = "#959494";
constexpr double kCountFontSize = 10;
constexpr char kUpdateColour[] = "#71b071";
constexpr char kDescriptionColour[] = "#666666";
constexpr double kDescriptionFontSize = 12;
// The description label lies 8 points inside each side of the card.
constexpr double kDescriptionInset = 16;
constexpr double kDescriptionBoxHeight = 300;
constexpr double kSeparatorY = 67;
constexpr double kDescriptionY = 72;
constexpr double kDescriptionHeight = 51;
constexpr char kSeparatorImage[] = "news_line";
constexpr double kDownloadFontSize = 13;
constexpr char kDownloadImage[] = "xiazai_btn";
constexpr char kDownloadImageSelected[] = "xiazai_btnselect";
constexpr char kTradeImage[] = "fenlei_beiji";
constexpr double kTradeFontSize = 10;
// Between a download count too long for its label and the size that then follows it.
constexpr double kCountToSizeGap = 6;
constexpr char kTradeColour[] = "#666666";
constexpr double kTradeHeight = 18;
constexpr double kTradeWidth = 50;
constexpr double kTradeRightInset = 16;
constexpr platform::EdgeInsets kButtonCaps{3, 3, 3, 3};
constexpr char kFullPlaceholder[] = "ico_default@2x";
constexpr char kOtherPlaceholder[] = "applogo";
// Below the logo and the counters: the separator and the room under the card.
constexpr double kRowBase = 67;
constexpr double kRowBottom = 18;
// kRowBase + kRowBottom: a search row with no description.
constexpr double kSearchRowWithoutDescription = 85;
constexpr double kSearchCardWithoutDescription = 67;
// One more than a search card; the trade height is added to it.
constexpr double kNewestCardWithoutDescription = 68;
// A 69-point ranking row gets a 60-point card.
constexpr double kRankingCardShorter = 9;
constexpr char kNoDescriptionLog[] = "dESC = %@,appName = %@";
// The row's width when it is made (a new row is 320 wide).
constexpr double kMadeWidth = 320;

std::shared_ptr<platform::Label> makeLabel(platform::Rect frame, const char* colour, double size) {
    auto label = platform::View::make<platform::Label>(frame);
    label->setTextColor(colorWithHexString(colour));
    label->setFont(platform::Font::systemFont(size));
    label->setTextAlignment(platform::TextAlignment::Left);
    return label;
}

// The first trade a record names; none for a missing or empty list or a first entry that is not
// a text.
std::optional<std::string> firstTrade(const AppListDATAS& record) {
    const auto* trades = record.tRADES().asArray();
    if (trades == nullptr || trades->empty() || !trades->front().isString()) {
        return std::nullopt;
    }
    return *trades->front().asString();
}

}  // namespace

AppRowCell::AppRowCell(Kind kind, std::string reuseIdentifier)
    : platform::TableViewCell(platform::TableViewCellStyle::Default, std::move(reuseIdentifier)),
      kind_(kind) {
    setBackgroundColor(colorWithHexString(kRowBackground));
    initSubControls();
}

AppRowCell::~AppRowCell() {
    if (downButtonInCell_) {
        // The targets' actions capture this, so they are removed before the row goes.
        downButtonInCell_->removeTarget(this);
    }
    if (allKingButtonInCell_) {
        allKingButtonInCell_->removeTarget(this);
    }
}

void AppRowCell::setRecord(std::shared_ptr<AppListDATAS> record) {
    record_ = std::move(record);
    setNeedsLayout();
}

double AppRowCell::descriptionHeight(const std::string& text) {
    // The width is that of a 320-wide row's description label, 320 - 2 * 8 - 16 = 288, whatever
    // the row's real width, and the height is measured within a 300-point box.
    return platform::TextMetrics::sizeWithFont(
               text, platform::Font::systemFont(kDescriptionFontSize),
               platform::Size(kMadeWidth - 2 * kCardX - kDescriptionInset, kDescriptionBoxHeight),
               platform::LineBreak::CharWrap)
        .height;
}

double AppRowCell::rowHeight(Kind kind, const AppListDATAS* record) {
    if (kind == Kind::Ranking) {
        return kRankingRowHeight;
    }
    // A missing record and an empty description both count as no description.
    const std::string description = record ? record->dESC().value_or("") : "";
    const double h = description.empty() ? 0 : descriptionHeight(description);
    if (kind == Kind::SearchResult) {
        // A 30-point description gives 30 + 67 + 18 = 115; none gives 85.
        return description.empty() ? kSearchRowWithoutDescription : h + kRowBase + kRowBottom;
    }
    // SearchResult has returned already, so only Full and Newest add the trade height, matching
    // the kinds with a trade button; a Full row with a 30-point description and a trade is 30 + 67
    // + 18 + 18 = 133.
    const double t = record && firstTrade(*record) ? kTradeHeight : 0;
    return h + kRowBase + t + kRowBottom;
}

void AppRowCell::initSubControls() {
    // A zero width falls back to kMadeWidth; the x positions below are fixed from this width.
    const double width = frame().width() > 0 ? frame().width() : kMadeWidth;
    const bool ranking = kind_ == Kind::Ranking;
    subView_ = platform::View::make<platform::View>(
        platform::Rect(kCardX, kCardY, width - 2 * kCardX, ranking ? kRankingCardHeight : kCardHeight));
    subView_->setBackgroundColor(platform::Color::white());
    contentView()->addSubview(subView_);

    imageViewInCell_ = platform::View::make<platform::ImageView>(ranking ? platform::Rect(8, 8, 43, 43)
                                                                         : platform::Rect(8, 13, 43, 43));
    imageViewInCell_->layer().cornerRadius = kLogoCorner;
    imageViewInCell_->layer().masksToBounds = true;
    imageViewInCell_->setClipsToBounds(true);
    subView_->addSubview(imageViewInCell_);

    titleLabelInCell_ = makeLabel(ranking ? platform::Rect(61, 8, 170, 24) : platform::Rect(61, 13, 170, 15),
                                  kNameColour, kNameFontSize);
    subView_->addSubview(titleLabelInCell_);

    // Each kind gets only the counters it shows; the labels a kind lacks stay null, and
    // clearHistoryData and fill check them before use.
    switch (kind_) {
        case Kind::Full:
        case Kind::SearchResult:
            ratingImageViewInCell_ = platform::View::make<AppStarsView>(platform::Rect(61, 34, 45, 12));
            subView_->addSubview(ratingImageViewInCell_);
            ratingCountLabelInCell_ =
                makeLabel(platform::Rect(106, 32, 57, 12), kCountColour, kCountFontSize);
            ratingCountLabelInCell_->setTextAlignment(platform::TextAlignment::Center);
            subView_->addSubview(ratingCountLabelInCell_);
            downedCountLabelInCell_ = makeLabel(platform::Rect(61, 45, 56, 12), kCountColour, kCountFontSize);
            sizeAppLabelInCell_ = makeLabel(
                kind_ == Kind::Full ? platform::Rect(123, 45, 60, 12) : platform::Rect(123, 44, 56, 12),
                kCountColour, kCountFontSize);
            break;
        case Kind::Newest:
            upDateViewInCell_ = makeLabel(platform::Rect(61, 33, 100, 11), kUpdateColour, kCountFontSize);
            subView_->addSubview(upDateViewInCell_);
            downedCountLabelInCell_ = makeLabel(platform::Rect(61, 45, 56, 11), kCountColour, kCountFontSize);
            sizeAppLabelInCell_ = makeLabel(platform::Rect(117, 45, 56, 11), kCountColour, kCountFontSize);
            break;
        case Kind::Ranking:
            downedCountLabelInCell_ = makeLabel(platform::Rect(61, 34, 65, 12), kCountColour, kCountFontSize);
            break;
    }
    subView_->addSubview(downedCountLabelInCell_);
    if (sizeAppLabelInCell_) {
        // Kept so keepSizeClearOfCount can return the size label to its place when a later
        // record's count is short.
        sizeLabelX_ = sizeAppLabelInCell_->frame().x();
        subView_->addSubview(sizeAppLabelInCell_);
    }

    // Ranking rows have no separator or description, and fill returns for them before touching
    // these two.
    if (!ranking) {
        const double cardWidth = subView_->frame().width();
        segImageViewInCell_ = platform::View::make<platform::ImageView>(
            platform::Rect(8, kSeparatorY, cardWidth - kDescriptionInset, 1));
        segImageViewInCell_->setImageNamed(kSeparatorImage);
        subView_->addSubview(segImageViewInCell_);
        contentLabelInCell_ =
            makeLabel(platform::Rect(8, kDescriptionY, cardWidth - kDescriptionInset, kDescriptionHeight),
                      kDescriptionColour, kDescriptionFontSize);
        contentLabelInCell_->setLineBreakMode(platform::LineBreak::CharWrap);
        // Zero lines lets the label wrap to as many lines as its frame height holds.
        contentLabelInCell_->setNumberOfLines(0);
        subView_->addSubview(contentLabelInCell_);
    }

    downButtonInCell_ = platform::View::make<platform::Button>(
        ranking ? platform::Rect(width - 80, 16, 56, 26) : platform::Rect(width - 80, 13, 56, 26));
    downButtonInCell_->setTitle(kDownloadTitle);
    downButtonInCell_->titleLabel().setFont(platform::Font::systemFont(kDownloadFontSize));
    downButtonInCell_->setTitleColor(platform::Color::white());
    // A missing image leaves the button without a background.
    if (auto image = platform::Picture::named(kDownloadImage)) {
        downButtonInCell_->setBackgroundImage(image->stretchable(kButtonCaps));
    }
    if (auto image = platform::Picture::named(kDownloadImageSelected)) {
        downButtonInCell_->setBackgroundImage(image->stretchable(kButtonCaps),
                                              platform::ControlStateHighlighted);
    }
    downButtonInCell_->addTarget(
        this, [this](platform::Control&) { downAppEvent(); }, platform::ControlEventTouchUpInside);
    subView_->addSubview(downButtonInCell_);

    // SearchResult rows have no trade button, so fill leaves their trade height at 0.
    if (kind_ == Kind::Full || kind_ == Kind::Newest) {
        allKingButtonInCell_ = platform::View::make<platform::Button>(
            platform::Rect(width - kTradeWidth, 94, kTradeWidth, kTradeHeight));
        allKingButtonInCell_->titleLabel().setFont(platform::Font::systemFont(kTradeFontSize));
        allKingButtonInCell_->setTitleColor(colorWithHexString(kTradeColour));
        if (auto image = platform::Picture::named(kTradeImage)) {
            allKingButtonInCell_->setBackgroundImage(image->stretchable(kButtonCaps));
        }
        allKingButtonInCell_->addTarget(
            this, [this](platform::Control&) { allKindEvent(); }, platform::ControlEventTouchUpInside);
        subView_->addSubview(allKingButtonInCell_);
    }
}

void AppRowCell::clearHistoryData() {
    // The null checks cover the labels a kind does not make.
    for (const auto& label : {titleLabelInCell_, ratingCountLabelInCell_, upDateViewInCell_,
                              downedCountLabelInCell_, sizeAppLabelInCell_, contentLabelInCell_}) {
        if (label) {
            label->setText("");
        }
    }
    if (allKingButtonInCell_) {
        allKingButtonInCell_->setTitle("");
    }
    if (ratingImageViewInCell_) {
        ratingImageViewInCell_->countOfCommentWithInteger(0);
    }
}

void AppRowCell::layoutSubviews() {
    platform::TableViewCell::layoutSubviews();
    // Filling at layout time means the record is laid out at the row's width as it is then, not as
    // it was when the record was set.
    fill();
}

// The size stands where the row's layout puts it, unless the download count runs past its own
// label: then the count's label widens to its text (a one-line label cuts what it cannot hold)
// and the size follows it, so the two never draw over each other.
void AppRowCell::keepSizeClearOfCount() {
    const platform::Rect count = downedCountLabelInCell_->frame();
    // 1000 stands in for an unbounded width, so this is the text's own width. A Full row's count
    // label is at x 61 and 56 wide: a count needing 70 widens it to 70, ends at 131 and moves the
    // size to max(123, 137) = 137; one needing 40 ends at 101, and the size stays at 123.
    const double countWidth =
        downedCountLabelInCell_->sizeThatFits(platform::Size{1000, count.height()}).width;
    const double countEnd = count.x() + countWidth;
    if (countWidth > count.width()) {
        downedCountLabelInCell_->setFrame(platform::Rect(count.x(), count.y(), countWidth, count.height()));
    }
    const platform::Rect size = sizeAppLabelInCell_->frame();
    sizeAppLabelInCell_->setFrame(platform::Rect(std::max(sizeLabelX_, countEnd + kCountToSizeGap), size.y(),
                                                 size.width(), size.height()));
}

void AppRowCell::fill() {
    clearHistoryData();
    const double width = frame().width();
    // A row without a record fills from a default record, so every field reads as an empty text.
    const AppListDATAS empty;
    const AppListDATAS& record = record_ ? *record_ : empty;

    imageViewInCell_->setImageWithUrl(
        record.lOGO().value_or(""),
        platform::Picture::named(kind_ == Kind::Full ? kFullPlaceholder : kOtherPlaceholder));
    titleLabelInCell_->setText(record.aPPNAME().value_or(""));
    downedCountLabelInCell_->setText(
        platform::StringFormat::filled(kDownloadsFormat, {record.dOWNLOADCOUNT().value_or("")}));
    if (kind_ == Kind::Ranking) {
        subView_->setFrame(
            platform::Rect(kCardX, kCardY, width - 2 * kCardX, frame().height() - kRankingCardShorter));
        return;
    }
    // Only Full and SearchResult rows have stars, and their comment label is made with them.
    if (ratingImageViewInCell_) {
        ratingImageViewInCell_->countOfCommentWithString(record.sCORE().value_or(""));
        ratingCountLabelInCell_->setText(
            platform::StringFormat::filled(kCommentsFormat, {record.cOMMENTCOUNT().value_or("")}));
    }
    if (upDateViewInCell_) {
        upDateViewInCell_->setText(
            platform::StringFormat::filled(kUpdateFormat, {record.tIME().value_or("")}));
    }
    sizeAppLabelInCell_->setText(record.sIZE().value_or(""));
    // Reached only by kinds that made a size label, and only after both the count text and the
    // size text are set.
    keepSizeClearOfCount();

    // The trade button's height: 18 when the record names a trade, else 0, as in rowHeight.
    double t = 0;
    if (allKingButtonInCell_) {
        const auto trade = firstTrade(record);
        // When the record names no trade, the button is hidden and, below, given zero height.
        allKingButtonInCell_->setHidden(!trade);
        if (trade) {
            allKingButtonInCell_->setTitle(*trade);
            t = kTradeHeight;
        }
    }

    const std::string description = record.dESC().value_or("");
    double cardHeight = 0;
    // Without a description the trade button takes the separator's y, 67.
    double tradeY = kSeparatorY;
    if (description.empty()) {
        segImageViewInCell_->setHidden(true);
        // A fixed card: 67 for a search row, t + 68 for a newest row, t + 67 for a full row.
        cardHeight = kind_ == Kind::SearchResult ? kSearchCardWithoutDescription
                     : kind_ == Kind::Newest     ? t + kNewestCardWithoutDescription
                                                 : t + kRowBase;
        if (kind_ == Kind::Newest) {
            // Only Newest rows log the empty description together with the app name.
            platform::Log::info(platform::StringFormat::filled(kNoDescriptionLog,
                                                               {description, record.aPPNAME().value_or("")}));
        }
    } else {
        // Measured at the label's own width, so the label is never a line short.
        const platform::Rect old = contentLabelInCell_->frame();
        const double h =
            platform::TextMetrics::sizeWithFont(description, contentLabelInCell_->font(),
                                                platform::Size(old.width(), kDescriptionBoxHeight),
                                                platform::LineBreak::CharWrap)
                .height;
        contentLabelInCell_->setFrame(platform::Rect(old.x(), old.y(), old.width(), h));
        contentLabelInCell_->setText(description);
        segImageViewInCell_->setHidden(false);
        // The trade button sits 4 below the description: a 30-point description ends at 72 + 30 =
        // 102, so tradeY is 106, and with a trade the card is 124 tall, ending at 129 inside a
        // 133-point row.
        tradeY = contentLabelInCell_->frame().maxY() + 4;
        cardHeight = t + tradeY;
    }
    if (allKingButtonInCell_) {
        const double buttonWidth = allKingButtonInCell_->frame().width();
        // Placed 16 from the row's right edge at its current width; a t of 0 leaves it zero-high.
        allKingButtonInCell_->setFrame(
            platform::Rect(width - buttonWidth - kTradeRightInset, tradeY, buttonWidth, t));
    }
    // The card takes the row's current width, while the other subviews keep the x positions
    // initSubControls gave them.
    subView_->setFrame(platform::Rect(kCardX, kCardY, width - 2 * kCardX, cardHeight));
}

}  // namespace marlevo
