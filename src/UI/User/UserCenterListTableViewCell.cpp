/*
 * Builds the account area's menu rows. UserCenterRow turns a screen's static table of rows into
 * dictionaries and answers bounds-checked lookups into those sections. UserCenterListTableViewCell
 * is the cell that shows such a row through six subviews whose frames the constructor sets.
 * menuRow and listRow dequeue or make a cell but style only a fresh one, so a reused cell keeps
 * the look it was made with. Screens then fill text and pictures per row, and showRowPictures
 * reads the same keys that dictionary() writes.
 */
#include "src/UI/User/UserCenterListTableViewCell.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Picture.h"
#include "platform/ui/TableView.h"
#include "src/UI/Base/BaseViewController.h"
#include "src/UI/Base/ColorHex.h"

namespace marlevo {

using platform::Rect;
using platform::Value;

namespace {

constexpr Rect kRowBackFrame{10, 0, 300, 44};
// The line sits at y 43 with a height of 0.5, along the bottom of the 44-high background.
constexpr Rect kRowLineFrame{20, 43, 280, 0.5};
constexpr Rect kRowArrowFrame{280, 15, 7, 12};
constexpr Rect kRowIconFrame{25, 12, 20, 20};
constexpr Rect kRowTitleFrame{25, 12, 60, 20};
// The text label starts this far right of whichever left piece shows.
constexpr double kRowTextGap = 15;
constexpr double kRowTextY = 12;
constexpr double kRowTextWidth = 200;
constexpr double kRowTextHeight = 20;
constexpr char kRowTextColour[] = "333333";
// A plain list's rows.
constexpr char kListRowBackground[] = "f3f3f3";
constexpr Rect kListMarkFrame{5, 8, 3, 3};
constexpr char kListMarkImage[] = "list_or.png";
constexpr char kListLineImage[] = "news_line";
constexpr Rect kListBackingFrame{0, 0, 320, 44};

// A clear background lets the row's background picture show through the empty parts.
std::shared_ptr<platform::ImageView> clearImageView(Rect frame) {
    auto view = platform::View::make<platform::ImageView>(frame);
    view->setBackgroundColor(platform::Color::clear());
    return view;
}

std::shared_ptr<platform::Label> rowLabel(Rect frame) {
    auto label = platform::View::make<platform::Label>(frame);
    label->setTextColor(colorWithHexString(kRowTextColour));
    label->setBackgroundColor(platform::Color::clear());
    return label;
}

void setPicture(platform::ImageView& view, const std::string& name) {
    // An empty name clears the image instead of looking up a picture; this is how a row without a
    // picture drops an earlier row's one.
    view.setImage(name.empty() ? std::nullopt : platform::Picture::named(name));
}

}  // namespace

Value UserCenterRow::dictionary() const {
    Value row = Value::dictionary();
    const std::pair<const char*, const char*> entries[] = {
        {DATA_DIC_TITLE_KEY, title},        {DATA_DIC_ICON_KEY, icon}, {DATA_DIC_CLASS_KEY, className},
        {DATA_DIC_BACK_IMG_KEY, backImage}, {DATA_DIC_LINE_KEY, line}, {DATA_DIC_JIANTOU_KEY, jiantou},
        {DATA_DIC_INFO_KEY, info},
    };
    // Fields left as nullptr are skipped, so the dictionary holds only the keys that were set, and
    // rowText reads the rest as "".
    for (const auto& [key, value] : entries) {
        if (value != nullptr) {
            row.set(key, Value(std::string(value)));
        }
    }
    return row;
}

UserCenterListTableViewCell::UserCenterListTableViewCell(platform::TableViewCellStyle style,
                                                         std::string reuseIdentifier)
    : platform::TableViewCell(style, std::move(reuseIdentifier)),
      backImgView_(clearImageView(kRowBackFrame)),
      lineImgView_(clearImageView(kRowLineFrame)),
      jiantouImgView_(clearImageView(kRowArrowFrame)),
      iconImgView_(clearImageView(kRowIconFrame)),
      contentLabel_(rowLabel(kRowTitleFrame)),
      contentTextLabel_(
          rowLabel(Rect(kRowIconFrame.maxX() + kRowTextGap, kRowTextY, kRowTextWidth, kRowTextHeight))) {
    const auto& content = contentView();
    content->addSubview(backImgView_);
    // The background goes beneath every other piece, and the line is lifted above all of them once
    // they are all added.
    content->sendSubviewToBack(*backImgView_);
    content->addSubview(jiantouImgView_);
    content->addSubview(iconImgView_);
    content->addSubview(contentLabel_);
    content->addSubview(contentTextLabel_);
    content->addSubview(lineImgView_);
    content->bringSubviewToFront(*lineImgView_);
}

UserCenterListTableViewCell::~UserCenterListTableViewCell() = default;

void UserCenterListTableViewCell::iconShowORNot(bool show) {
    iconImgView_->setHidden(!show);
    contentLabel_->setHidden(show);
    // With the icon the text starts at 45 + 15 = 60; with the short title it starts at 85 + 15 =
    // 100.
    const double left = show ? iconImgView_->frame().maxX() : contentLabel_->frame().maxX();
    contentTextLabel_->setFrame(Rect(left + kRowTextGap, kRowTextY, kRowTextWidth, kRowTextHeight));
}

void UserCenterListTableViewCell::prepareForReuse() {
    // Only the font and colour are reset here; a screen sets the text and pictures for each row.
    platform::TableViewCell::prepareForReuse();
    for (const auto& label : {contentLabel_, contentTextLabel_}) {
        label->setFont(platform::Font());
        label->setTextColor(colorWithHexString(kRowTextColour));
    }
}

std::string UserCenterListTableViewCell::rowText(const Value& row, const char* key) {
    const Value* value = row.find(key);
    const std::string* text = value != nullptr ? value->asString() : nullptr;
    return text != nullptr ? *text : std::string();
}

bool UserCenterListTableViewCell::rowFlag(const Value& row, const char* key) {
    // Only the exact text "YES" counts; a missing key or any other value counts as no.
    return rowText(row, key) == kYes;
}

void UserCenterListTableViewCell::showRowPictures(const Value& row, const std::string& lineImage) {
    setPicture(*backImgView_, rowText(row, DATA_DIC_BACK_IMG_KEY));
    // An empty name clears the arrow or line left from an earlier row.
    setPicture(*jiantouImgView_, rowFlag(row, DATA_DIC_JIANTOU_KEY) ? kArrowImage : "");
    setPicture(*lineImgView_, rowFlag(row, DATA_DIC_LINE_KEY) ? lineImage : "");
    setPicture(*iconImgView_, rowText(row, DATA_DIC_ICON_KEY));
}

int UserCenterRow::rowCount(const std::vector<std::vector<Value>>& sections, int section) {
    // A negative or missing section gives 0 instead of indexing out of range; rowAt relies on
    // this, since with a count of 0 every row fails its test.
    if (section < 0 || section >= static_cast<int>(sections.size())) {
        return 0;
    }
    return static_cast<int>(sections[static_cast<std::size_t>(section)].size());
}

const Value* UserCenterRow::rowAt(const std::vector<std::vector<Value>>& sections,
                                  platform::IndexPath indexPath) {
    if (indexPath.row < 0 || indexPath.row >= rowCount(sections, indexPath.section)) {
        return nullptr;
    }
    // The pointer points into sections and is valid only while that vector is left unchanged.
    return &sections[static_cast<std::size_t>(indexPath.section)][static_cast<std::size_t>(indexPath.row)];
}

std::shared_ptr<UserCenterListTableViewCell> UserCenterListTableViewCell::menuRow(
    platform::TableView& tableView, const std::string& reuseIdentifier, platform::TableViewCellStyle style,
    bool showIcon) {
    auto cell = tableView.dequeueCell<UserCenterListTableViewCell>(reuseIdentifier);
    // Only a fresh cell gets the colour, selection look and icon choice; a dequeued cell keeps the
    // showIcon it was made with, whatever is passed now.
    if (!cell) {
        cell = platform::View::make<UserCenterListTableViewCell>(style, reuseIdentifier);
        cell->setBackgroundColor(colorWithHexString(BaseViewController::kPageBackgroundColour));
        cell->setSelectionStyle(platform::TableViewCellSelectionStyle::None);
        cell->iconShowORNot(showIcon);
    }
    return cell;
}

std::shared_ptr<platform::View> UserCenterListTableViewCell::clearSectionView() {
    auto view = platform::View::make<platform::View>();
    view->setBackgroundColor(platform::Color::clear());
    return view;
}

std::shared_ptr<UserCenterListTableViewCell> UserCenterListTableViewCell::listRow(
    platform::TableView& tableView, const std::string& reuseIdentifier, const std::string& text,
    bool whiteBacking) {
    auto cell = tableView.dequeueCell<UserCenterListTableViewCell>(reuseIdentifier);
    if (!cell) {
        cell = platform::View::make<UserCenterListTableViewCell>(platform::TableViewCellStyle::Default,
                                                                 reuseIdentifier);
        cell->setBackgroundColor(colorWithHexString(kListRowBackground));
        if (whiteBacking) {
            auto backing = platform::View::make<platform::View>(kListBackingFrame);
            backing->setBackgroundColor(platform::Color::white());
            backing->setUserInteractionEnabled(false);  // the row takes the touches
            cell->contentView()->addSubview(backing);
            // The backing goes beneath every other piece, including the background picture view.
            cell->contentView()->sendSubviewToBack(*backing);
        }
        auto mark = clearImageView(kListMarkFrame);
        setPicture(*mark, kListMarkImage);
        // The mark sits inside the icon view, so its frame is measured from the icon's corner.
        cell->iconImgView()->addSubview(mark);
        setPicture(*cell->lineImgView(), kListLineImage);
        setPicture(*cell->jiantouImgView(), kArrowImage);
    }
    // The text is set on reused cells too, since they still hold an earlier row's text.
    cell->contentTextLabel()->setText(text);
    return cell;
}

}  // namespace marlevo
