/*
 * Builds a bordered strip of tab buttons above a first-level table, loads either the area list or
 * the industry list for the current tab, and fills the table from that list. currentButtonIndex_
 * (0 areas, 1 trades) is the state everything branches on: the request dispatcher, the button
 * highlighting and every data-source method read it, and a tab switch clears the first-level lists
 * before loading again. A narrower second table can slide in over the right half for sub-areas;
 * both tables use this controller as data source and delegate and are told apart by their tags. A
 * tapped row becomes a string map passed to the weak delegate. initButtonTitleWithArray has to run
 * before a reply lands, because replies reload theFirstLevelTable_ directly.
 */
#include "src/UI/App/AppAreaOrTradeViewController.h"

#include <cstdio>

#include "platform/foundation/AppEnvironment.h"
#include "platform/foundation/BindWeak.h"
#include "platform/foundation/StringFormat.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "src/Core/Model/AppAreaListModel.h"
#include "src/Core/Model/AppIndustryListModel.h"
#include "src/Core/State/ManagerGlobeUntil.h"
#include "src/Protocol/ProtocolConstants.h"
#include "src/UI/Base/ColorHex.h"
#include "src/UI/Base/HudPresenter.h"
#include "src/UI/Base/ServerCall.h"
#include "src/UI/Base/TabBarHost.h"

namespace marlevo {

namespace {

namespace protocol = marlevo::protocol;

// The strip is inset 17 points on each side, so a 320-point screen gives a strip 286 points wide.
constexpr double kChooserStripX = 17;
constexpr double kChooserStripTop = 15;
constexpr double kChooserStripHeight = 33;
constexpr double kChooserStripBorder = 0.8;
constexpr double kChooserStripCorner = 3;
constexpr char kChooserBlue[] = "#316cbc";
constexpr double kChooserButtonFontSize = 14;
constexpr char kChooserUnselectedImage[] = "areaortrade_unselected_bg";
constexpr char kChooserSelectedImage[] = "areaortrade_selected_bg";
// With the view at y 0 the strip ends at 48, which leaves 15 points above the table at 63.
constexpr double kChooserTableTop = 63;
// The bar height is taken off the table's height: 64 on system major version 7 or later, 44 before
// that.
constexpr double kChooserNavigationBarHeight = 64;
constexpr double kChooserOldNavigationBarHeight = 44;
constexpr int kChooserFullScreenMajorVersion = 7;
constexpr double kChooserRowHeight = 44;
// There is one reuse identifier per kind of row, chosen in cellForRowAtIndexPath.
constexpr char kChooserTradeIdentifier[] = "ktradeTalbeCellIdentifier";
constexpr char kChooserAreaIdentifier[] = "kareaTalbeCellIdentifier";
constexpr char kChooserSubAreaIdentifier[] = "ksubAreaTalbeCellIdentifier";
constexpr char kChooserRowTextColour[] = "#141414";
constexpr double kChooserRowFontSize = 15;
constexpr double kChooserSubAreaFontSize = 14;
constexpr double kChooserSubAreaSlideDuration = 0.3;
constexpr char kChooserSubAreaBackground[] = "#eef2f7";
constexpr char kChooserCountColour[] = "#3b73bc";
// Filled by StringFormat with the area's name and then its count.
constexpr char kChooserAreaFormat[] = "%@(%@)";
// Sent as the object id for the first-level area list, which is paired with table type 0.
constexpr char kChooserTopLevelAreas[] = "";

double chooserScreenWidth() {
    return platform::AppEnvironment::current().device().screenWidth;
}

// The position, in characters, of a byte offset of a UTF-8 text.
std::size_t charactersBefore(const std::string& text, std::size_t bytes) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < bytes && i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            ++count;
        }
    }
    return count;
}

// "%@(%.0f)" of a trade.
std::string tradeRowText(const AppIndustryListDATAS& trade) {
    char count[64];
    // %.0f rounds the numeric count, so 12.0 prints as "12". A trade named "Games" gives
    // "Games(12)", and a trade with no name gives "(12)".
    std::snprintf(count, sizeof count, "%.0f", trade.cOUNT());
    return trade.nAME().value_or("") + "(" + count + ")";
}

}  // namespace

// The type decides who starts the first load. Type 0 loads in viewDidLoad. Type 1 loads at the end
// of initSegementButton.
AppAreaOrTradeViewController::AppAreaOrTradeViewController(std::int32_t type) : appOrsearchlist_(type) {}

void AppAreaOrTradeViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    setTitle(kTitle);
    // Starts with empty lists and no buttons, so rows and highlighting come only from later loads
    // and from initSegementButton.
    dataSourceOfFirstAreaArr_.clear();
    dataSourceOfSecondAreaArr_.clear();
    dataSourceOfIndustryArr_.clear();
    buttonArray_.clear();
    addBackNavItem();
    if (appOrsearchlist_ == 0) {
        requestOfTypeIsAreaOrTrade();
    }
}

void AppAreaOrTradeViewController::viewWillAppear(bool animated) {
    BaseViewController::viewWillAppear(animated);
    // Hides the tab host's filter view, shows the navigation bar, and then puts the button
    // highlight back in line with currentButtonIndex_.
    TabBarHost::hideFilterView(true, true);
    if (auto navigation = navigationController()) {
        navigation->setNavigationBarHidden(false, false);
    }
    changeButtonSelected();
}

void AppAreaOrTradeViewController::viewDidAppear(bool animated) {
    BaseViewController::viewDidAppear(animated);
    // While the sub-area table is up, this skips the reload so the lists under it stay as they
    // are.
    if (!theSecondLevelTable_) {
        requestOfTypeIsAreaOrTrade();
    }
}

void AppAreaOrTradeViewController::initButtonTitleWithArray(const std::vector<std::string>& titles) {
    initSegementButton(titles);
}

void AppAreaOrTradeViewController::initSegementButton(const std::vector<std::string>& titles) {
    // Uses the view's frame at the time of the call, so the strip and table follow wherever the
    // caller has placed the view.
    const platform::Rect frame = view()->frame();
    auto strip = platform::View::make<platform::View>(
        platform::Rect(kChooserStripX, frame.y() + kChooserStripTop,
                       chooserScreenWidth() - 2 * kChooserStripX, kChooserStripHeight));
    strip->setBackgroundColor(platform::Color::clear());
    strip->setClipsToBounds(true);
    strip->layer().masksToBounds = true;
    strip->layer().borderWidth = kChooserStripBorder;
    strip->layer().borderColor = colorWithHexString(kChooserBlue);
    strip->layer().cornerRadius = kChooserStripCorner;
    view()->addSubview(strip);

    const double stripWidth = strip->frame().width();
    const double count = static_cast<double>(titles.size());
    auto self = platform::weakSelf(this).lock();
    for (std::size_t i = 0; i < titles.size(); ++i) {
        // Button i starts at i × stripWidth / count. With two titles on a 286-point strip, the
        // buttons start at 0 and 143 and are each 143 wide.
        auto button = platform::View::make<platform::Button>(platform::Rect(
            static_cast<double>(i) * stripWidth / count, 0, stripWidth / 2, kChooserStripHeight));
        button->setTitle(titles[i]);
        button->setTitleColor(colorWithHexString(kChooserBlue));
        button->setTitleColor(platform::Color::white(), platform::ControlStateSelected);
        button->titleLabel().setFont(platform::Font::systemFont(kChooserButtonFontSize));
        button->setBackgroundImage(kChooserUnselectedImage);
        button->setBackgroundImage(kChooserSelectedImage, platform::ControlStateSelected);
        // The tag equals the index, so changeButtonSelected and beatClassificationButtonEvent can
        // compare tags with currentButtonIndex_.
        button->setTag(static_cast<int>(i));
        // The first button starts selected. changeButtonSelected corrects this when a different
        // index was set beforehand.
        button->setSelected(i == 0);
        button->addTarget(
            this,
            platform::bindWeak(self,
                               [](AppAreaOrTradeViewController& chooser, platform::Control& sender) {
                                   chooser.beatClassificationButtonEvent(
                                       static_cast<platform::Button&>(sender));
                               }),
            platform::ControlEventTouchUpInside);
        buttonArray_.push_back(button);
        strip->addSubview(button);
    }

    // The table is made only once, so a second call adds another strip but keeps the existing
    // table.
    if (!theFirstLevelTable_) {
        const double bar = platform::AppEnvironment::current().device().systemMajorVersion() >=
                                   kChooserFullScreenMajorVersion
                               ? kChooserNavigationBarHeight
                               : kChooserOldNavigationBarHeight;
        theFirstLevelTable_ = platform::View::make<platform::TableView>(
            platform::Rect(0, kChooserTableTop, frame.width(), frame.height() - kChooserTableTop - bar),
            platform::TableViewStyle::Plain);
        theFirstLevelTable_->setTag(kFirstLevelTag);
        theFirstLevelTable_->setDataSource(std::weak_ptr<platform::TableViewDataSource>(self));
        theFirstLevelTable_->setDelegate(std::weak_ptr<platform::TableViewDelegate>(self));
        view()->addSubview(theFirstLevelTable_);
    }
    // Type 1 skipped loading in viewDidLoad, so it applies any preset index and loads here, once
    // the buttons and table exist.
    if (appOrsearchlist_ == 1) {
        changeButtonSelected();
        requestOfTypeIsAreaOrTrade();
    }
}

void AppAreaOrTradeViewController::changeButtonSelected() {
    // Any index other than 0 or 1 leaves the highlight unchanged.
    if (currentButtonIndex_ != 0 && currentButtonIndex_ != 1) {
        return;
    }
    for (const auto& button : buttonArray_) {
        button->setSelected(button->tag() == currentButtonIndex_);
    }
}

void AppAreaOrTradeViewController::requestOfTypeIsAreaOrTrade() {
    // Any other index starts no request.
    if (currentButtonIndex_ == 0) {
        requestAppTradeList(kChooserTopLevelAreas, 0);
    } else if (currentButtonIndex_ == 1) {
        requestAppIndustryList();
    }
}

// tableType chooses which list the reply fills: 0 fills the first-level areas, 1 fills the
// sub-areas, and any other value discards the data. A reply without a record leaves both lists as
// they were.
void AppAreaOrTradeViewController::requestAppTradeList(const std::string& objId, int tableType) {
    HudPresenter::shared().showAMHudInView(*view());
    ServerCall::send<AppAreaListModel>(
        this, OperationId::KVR3108, {{protocol::kFieldObjId, objId}}, FailurePolicy::Silent,
        [tableType](AppAreaOrTradeViewController& self, const ReplyOutcome& outcome) {
            // Every outcome ends the load; only an accepted reply is read.
            HudPresenter::shared().hideAMHud();
            const auto list = outcome.record<AppAreaListModel>();
            if (!list) {
                return;
            }
            if (tableType == 0) {
                self.dataSourceOfFirstAreaArr_ = list->dATAS();
                self.theFirstLevelTable_->reloadData();
            } else if (tableType == 1) {
                self.dataSourceOfSecondAreaArr_ = list->dATAS();
                // The sub-area table may have been removed while the request was out, so it is
                // reloaded only if it still exists.
                if (self.theSecondLevelTable_) {
                    self.theSecondLevelTable_->reloadData();
                }
            }
        });
}

// The industry reply always goes to the first-level table, since trades have no second level.
void AppAreaOrTradeViewController::requestAppIndustryList() {
    HudPresenter::shared().showAMHudInView(*view());
    ServerCall::send<AppIndustryListModel>(
        this, OperationId::KVR3109, {}, FailurePolicy::Silent,
        [](AppAreaOrTradeViewController& self, const ReplyOutcome& outcome) {
            // Every outcome ends the load; only an accepted reply is read.
            HudPresenter::shared().hideAMHud();
            if (const auto list = outcome.record<AppIndustryListModel>()) {
                self.dataSourceOfIndustryArr_ = list->dATAS();
                self.theFirstLevelTable_->reloadData();
            }
        });
}

void AppAreaOrTradeViewController::beatClassificationButtonEvent(platform::Button& sender) {
    // Tapping the tab that is already current does nothing.
    if (sender.tag() == currentButtonIndex_) {
        return;
    }
    // The sub-area table is removed first, so the sub-area list left behind is no longer shown.
    removeSecondAreaTable();
    currentButtonIndex_ = sender.tag();
    changeButtonSelected();
    dataSourceOfFirstAreaArr_.clear();
    dataSourceOfIndustryArr_.clear();
    // Reloading with the emptied lists clears the old rows before the new reply arrives.
    if (theFirstLevelTable_) {
        theFirstLevelTable_->reloadData();
    }
    requestOfTypeIsAreaOrTrade();
}

void AppAreaOrTradeViewController::setLabelColorWithString(platform::Label& label, const std::string& text) {
    label.setText(text);
    // Clears any earlier colouring, because labels of reused cells keep the last range.
    label.setColoredRange(std::nullopt);
    const std::size_t open = text.find('(');
    const std::size_t close = text.find(')');
    // If ')' comes before '(', or either is missing, the text is left with no colour.
    if (open == std::string::npos || close == std::string::npos || close < open) {
        return;
    }
    // For "北京(12)": open is byte 6 and start is 3. close is byte 9, charactersBefore gives 5, and
    // the length is 2, so exactly "12" is coloured. "()" gives a length of 0.
    const std::size_t start = charactersBefore(text, open + 1);
    label.setColoredRange(platform::ColoredRange{start, charactersBefore(text, close) - start,
                                                 colorWithHexString(kChooserCountColour)});
}

void AppAreaOrTradeViewController::initSubAreaTableView() {
    if (!theFirstLevelTable_) {
        return;
    }
    const double width = chooserScreenWidth();
    const platform::Rect first = theFirstLevelTable_->frame();
    // Any sub-area table already present is replaced rather than stacked.
    removeSecondAreaTable();
    // It slides in from the right edge to cover the right half.
    theSecondLevelTable_ = platform::View::make<platform::TableView>(
        platform::Rect(width, first.y(), width / 2, first.height()), platform::TableViewStyle::Plain);
    theSecondLevelTable_->setTag(kSecondLevelTag);
    theSecondLevelTable_->setBackgroundColor(colorWithHexString(kChooserSubAreaBackground));
    auto self = platform::weakSelf(this).lock();
    theSecondLevelTable_->setDataSource(std::weak_ptr<platform::TableViewDataSource>(self));
    theSecondLevelTable_->setDelegate(std::weak_ptr<platform::TableViewDelegate>(self));
    view()->addSubview(theSecondLevelTable_);
    // Over 0.3 s, linearly, the frame moves from x = width to x = width / 2. On a 320-point screen
    // it goes from 320 to 160 and is 160 wide. The lambda holds its own pointer to the table, so
    // the animation keeps it alive.
    platform::Animation::animate(
        kChooserSubAreaSlideDuration, 0, platform::AnimationCurve::Linear,
        [table = theSecondLevelTable_, width, first] {
            table->setFrame(platform::Rect(width / 2, first.y(), width / 2, first.height()));
        });
}

void AppAreaOrTradeViewController::removeSecondAreaTable() {
    if (theSecondLevelTable_) {
        theSecondLevelTable_->removeFromSuperview();
        // Only the table is dropped. dataSourceOfSecondAreaArr_ keeps its rows until the next
        // sub-area reply.
        theSecondLevelTable_.reset();
    }
}

void AppAreaOrTradeViewController::backBtnAction(platform::Button& /*sender*/) {
    if (auto navigation = navigationController()) {
        // Pops without animation.
        navigation->popViewController(false);
    }
}

int AppAreaOrTradeViewController::numberOfRowsInSection(platform::TableView& tableView, int /*section*/) {
    // The sub-area table counts the sub-areas. The first-level table counts whichever list the
    // current tab shows.
    if (tableView.tag() == kSecondLevelTag) {
        return static_cast<int>(dataSourceOfSecondAreaArr_.size());
    }
    if (currentButtonIndex_ == 1) {
        return static_cast<int>(dataSourceOfIndustryArr_.size());
    }
    return static_cast<int>(dataSourceOfFirstAreaArr_.size());
}

std::optional<double> AppAreaOrTradeViewController::heightForRowAtIndexPath(
    platform::TableView& /*tableView*/, platform::IndexPath /*indexPath*/) {
    // Every row in both tables is 44 points high.
    return kChooserRowHeight;
}

std::shared_ptr<platform::TableViewCell> AppAreaOrTradeViewController::cellForRowAtIndexPath(
    platform::TableView& tableView, platform::IndexPath indexPath) {
    const auto row = static_cast<std::size_t>(indexPath.row);
    const bool second = tableView.tag() == kSecondLevelTag;
    const char* identifier = second                     ? kChooserSubAreaIdentifier
                             : currentButtonIndex_ == 1 ? kChooserTradeIdentifier
                                                        : kChooserAreaIdentifier;
    // Reused cells keep the previous row's font, colour, accessory and colouring, so each of these
    // is set again below.
    auto cell = tableView.dequeueReusableCellWithIdentifier(identifier);
    if (!cell) {
        cell =
            platform::View::make<platform::TableViewCell>(platform::TableViewCellStyle::Default, identifier);
    }
    const auto& label = cell->textLabel();
    label->setTextColor(colorWithHexString(kChooserRowTextColour));
    cell->setAccessoryType(platform::TableViewCellAccessoryType::DisclosureIndicator);
    if (second) {
        cell->setBackgroundColor(colorWithHexString(kChooserSubAreaBackground));
        label->setFont(platform::Font::systemFont(kChooserSubAreaFontSize));
        label->setColoredRange(std::nullopt);
        // at() throws for a row outside the list instead of reading past it.
        label->setText(dataSourceOfSecondAreaArr_.at(row)->nAME().value_or(""));
        return cell;
    }
    cell->setBackgroundColor(platform::Color::white());
    label->setFont(platform::Font::systemFont(kChooserRowFontSize));
    if (currentButtonIndex_ == 1) {
        setLabelColorWithString(*label, tradeRowText(*dataSourceOfIndustryArr_.at(row)));
    } else {
        const auto& area = *dataSourceOfFirstAreaArr_.at(row);
        // Areas show their arrow only while no sub-areas are shown.
        cell->setAccessoryType(theSecondLevelTable_
                                   ? platform::TableViewCellAccessoryType::None
                                   : platform::TableViewCellAccessoryType::DisclosureIndicator);
        // Each area row shows "name(count)" and colours the count through setLabelColorWithString.
        setLabelColorWithString(
            *label, platform::StringFormat::filled(kChooserAreaFormat,
                                                   {area.nAME().value_or(""), area.cOUNT().value_or("")}));
    }
    return cell;
}

void AppAreaOrTradeViewController::didSelectRowAtIndexPath(platform::TableView& tableView,
                                                           platform::IndexPath indexPath) {
    // Deselects before anything else, so the highlight clears even when the row is out of range
    // and nothing is reported.
    tableView.deselectRowAtIndexPath(indexPath, false);
    const auto row = static_cast<std::size_t>(indexPath.row);
    std::map<std::string, std::string> choice;
    if (tableView.tag() == kSecondLevelTag) {
        // A sub-area is an area of its own.
        if (row >= dataSourceOfSecondAreaArr_.size()) {
            return;
        }
        const auto& area = *dataSourceOfSecondAreaArr_[row];
        choice = {{kChoiceKeyId, area.iDProperty().value_or("")},
                  {kChoiceKey, kChoiceArea},
                  {kChoiceTradeName, ""},
                  {kChoiceTitleName, area.nAME().value_or("")}};
    } else if (currentButtonIndex_ == 1) {
        if (row >= dataSourceOfIndustryArr_.size()) {
            return;
        }
        const std::string name = dataSourceOfIndustryArr_[row]->nAME().value_or("");
        // A trade has no id. Its name fills both tradeName and titleName.
        choice = {{kChoiceKeyId, ""},
                  {kChoiceKey, kChoiceTrade},
                  {kChoiceTradeName, name},
                  {kChoiceTitleName, name}};
    } else {
        if (row >= dataSourceOfFirstAreaArr_.size()) {
            return;
        }
        const auto& area = *dataSourceOfFirstAreaArr_[row];
        choice = {{kChoiceKeyId, area.iDProperty().value_or("")},
                  {kChoiceKey, kChoiceArea},
                  {kChoiceTradeName, ""},
                  {kChoiceTitleName, area.nAME().value_or("")}};
    }
    // If the delegate is gone, the choice is dropped.
    if (auto delegate = delegate_.lock()) {
        delegate->selectedCurrentCellWithData(choice);
    }
}

}  // namespace marlevo
