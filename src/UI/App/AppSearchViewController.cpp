/*
 * Runs the search screen in three modes held in currentSearchType_: two entry rows, the saved
 * search history, and the results of the last query. One table shows whichever mode is current;
 * showMode sets the mode, sizes the table to its content and reloads it, and each table callback
 * branches on that mode. The custom navigation bar reports field and button events through the
 * delegate methods here, which move between modes. History lives in user defaults and is reread
 * each time it is shown or filtered; oldSearchType_ records whether a search has run, which
 * decides what cancel does, and searchGeneration_ lets only the latest request's reply fill the
 * results.
 */
#include "src/UI/App/AppSearchViewController.h"

#include <algorithm>

#include "platform/foundation/AppEnvironment.h"
#include "platform/foundation/BindWeak.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Picture.h"
#include "src/Core/Model/AppSearchListModel.h"
#include "src/Core/State/ManagerGlobeUntil.h"
#include "src/Protocol/ProtocolConstants.h"
#include "src/UI/App/AppClassificationViewController.h"
#include "src/UI/App/AppDetailViewController.h"
#include "src/UI/App/AppSearchResultTableViewCell.h"
#include "src/UI/Base/ColorHex.h"
#include "src/UI/Base/HudPresenter.h"
#include "src/UI/Base/ServerCall.h"
#include "src/UI/Base/TabBarHost.h"

namespace marlevo {

namespace {

namespace protocol = marlevo::protocol;

// Values of currentSearchType_; currentCount, the height and footer callbacks,
// cellForRowAtIndexPath and didSelectRowAtIndexPath all branch on them.
constexpr std::int32_t kModeEntries = 0;
constexpr std::int32_t kModeHistory = 1;
constexpr std::int32_t kModeResults = 2;
// oldSearchType_ takes this value when search runs and goes back to 0 when cancel clears the
// field; cancelButtonWasBeat branches on it.
constexpr std::int64_t kSearchStarted = 2;
constexpr char kSearchBackgroundColour[] = "f3f3f3";
// Only x, y and height are read; initSearchView gives the field the screen's width.
constexpr platform::Rect kSearchFieldFrame{0, 8, 0, 28};
constexpr double kSearchFieldFontSize = 15;
constexpr char kSearchFieldBackground[] = "searchInput_bg";
constexpr platform::EdgeInsets kSearchFieldCaps{3, 3, 3, 3};
constexpr double kSearchButtonSize = 44;
constexpr char kSearchCancelColour[] = "#959494";
constexpr double kSearchCancelFontSize = 15;
constexpr double kSearchBarHeight = 44;
// The table's height until changeTableFrameWithDataSource first resizes it.
constexpr double kSearchFirstTableHeight = 80;
constexpr char kSearchSeparatorColour[] = "#e7e7e7";
constexpr char kSearchEntryIdentifier[] = "AppSearchCellIdentifier";
constexpr char kSearchHistoryIdentifier[] = "AppSearchHistoryCellIdentifier";
constexpr char kSearchResultIdentifier[] = "AppSearchResultCellIdentifier";
constexpr double kSearchRowFontSize = 15;
constexpr char kSearchRowColour[] = "141414";
constexpr double kSearchFooterFontSize = 14;
constexpr char kSearchFooterBackground[] = "#f3f3f3";
// Sent as the result count of every query this screen makes.
constexpr char kSearchResultCount[] = "5";

double searchScreenWidth() {
    return platform::AppEnvironment::current().device().screenWidth;
}

// Builds a centred message label one footer high and as wide as the table, used for an empty
// history and an empty result list.
std::shared_ptr<platform::Label> searchFooterLabel(const char* text, double width) {
    auto label = platform::View::make<platform::Label>(
        platform::Rect(0, 0, width, AppSearchViewController::kFooterHeight));
    label->setText(text);
    label->setTextAlignment(platform::TextAlignment::Center);
    label->setFont(platform::Font::systemFont(kSearchFooterFontSize));
    label->setTextColor(platform::Color::black());
    label->setBackgroundColor(colorWithHexString(kSearchFooterBackground));
    return label;
}

}  // namespace

// Every history view and filter rereads the list from here, so the table always reflects the last
// write.
std::vector<std::string> AppSearchViewController::historyDataFromUserdefault() {
    return platform::UserDefaults::standard().stringArrayForKey(kHistoryKey);
}

void AppSearchViewController::writeHistory(const std::vector<std::string>& history) {
    auto& defaults = platform::UserDefaults::standard();
    defaults.setStringArray(kHistoryKey, history);
    // Each change is written and synchronized in one step, by the search key, a row's removal or
    // the clear button.
    defaults.synchronize();
}

void AppSearchViewController::viewDidLoad() {
    platform::ViewController::viewDidLoad();
    view()->setBackgroundColor(colorWithHexString(kSearchBackgroundColour));
    // Starts in entry mode with no search run. initDataSourceOfTable reads the mode and
    // initTableView reads navigationBarView_'s height, so these three calls must keep this order.
    currentSearchType_ = kModeEntries;
    oldSearchType_ = 0;
    initSearchView();
    initDataSourceOfTable();
    initTableView();
}

void AppSearchViewController::initSearchView() {
    const double width = searchScreenWidth();
    searchField_ = platform::View::make<platform::TextField>(
        platform::Rect(kSearchFieldFrame.x(), kSearchFieldFrame.y(), width, kSearchFieldFrame.height()));
    searchField_->setPlaceholder(kPlaceholder);
    searchField_->setFont(platform::Font::systemFont(kSearchFieldFontSize));
    searchField_->setReturnKeyType(platform::ReturnKeyType::Search);
    searchField_->setBorderStyle(platform::TextBorderStyle::RoundedRect);
    // Without the named image the field keeps only its rounded-rect border.
    if (auto image = platform::Picture::named(kSearchFieldBackground)) {
        searchField_->setBackground(image->stretchable(kSearchFieldCaps));
    }
    auto back =
        platform::View::make<platform::Button>(platform::Rect(0, 0, kSearchButtonSize, kSearchButtonSize));
    auto cancel =
        platform::View::make<platform::Button>(platform::Rect(0, 0, kSearchButtonSize, kSearchButtonSize));
    cancel->setHidden(true);
    cancel->setTitle(kCancelTitle);
    cancel->setTitleColor(colorWithHexString(kSearchCancelColour));
    cancel->titleLabel().setFont(platform::Font::systemFont(kSearchCancelFontSize));
    // Built once; the bar holds this screen weakly as its screen and delegate, takes cancel on the
    // right and back on the left, and lays the search field out in its title area.
    if (!navigationBarView_) {
        navigationBarView_ =
            platform::View::make<AppSearchNavigationBar>(platform::Rect(0, 0, width, kSearchBarHeight));
        auto self = platform::weakSelf(this).lock();
        navigationBarView_->setCurrentVC(std::weak_ptr<platform::ViewController>(self));
        navigationBarView_->setDelegate(std::weak_ptr<AppSearchNavigationBarDelegate>(self));
        navigationBarView_->setRighButton(cancel);
        navigationBarView_->setLeftButton(back);
        navigationBarView_->setBackgroundColor(platform::Color::clear());
        navigationBarView_->showCoverViewOnTitleView(searchField_);
        view()->addSubview(navigationBarView_);
    }
}

void AppSearchViewController::initDataSourceOfTable() {
    dataSourceOfSearchArr_.clear();
    dataSourceOfSearchHistoryArr_.clear();
    dataSourceOfSearchResultArr_.clear();
    if (currentSearchType_ == kModeEntries) {
        dataSourceOfSearchArr_ = {kAreaEntry, kTradeEntry};
    }
}

void AppSearchViewController::initTableView() {
    const platform::Rect frame = view()->frame();
    // Sits just below the bar; later resizes keep x, y and width and change only the height.
    tableView_ = platform::View::make<platform::TableView>(
        platform::Rect(frame.x(), frame.y() + navigationBarView_->frame().height(), frame.width(),
                       kSearchFirstTableHeight),
        platform::TableViewStyle::Plain);
    tableView_->setBackgroundColor(colorWithHexString(kSearchBackgroundColour));
    tableView_->setShowsVerticalScrollIndicator(false);
    tableView_->setSeparatorColor(colorWithHexString(kSearchSeparatorColour));
    auto self = platform::weakSelf(this).lock();
    tableView_->setDataSource(std::weak_ptr<platform::TableViewDataSource>(self));
    tableView_->setDelegate(std::weak_ptr<platform::TableViewDelegate>(self));
    view()->addSubview(tableView_);
}

void AppSearchViewController::viewWillAppear(bool animated) {
    platform::ViewController::viewWillAppear(animated);
    // Hides the system navigation bar while this screen shows its own; viewDidDisappear shows it
    // again.
    if (auto navigation = navigationController()) {
        navigation->setNavigationBarHidden(true, false);
    }
    platform::Application::shared().setStatusBarStyle(platform::StatusBarStyle::LightContent);
    TabBarHost::hideFilterView(true, true);
    // Coming back while results show, e.g. from a detail screen, sends the last query again.
    if (currentSearchType_ == kModeResults) {
        requestSearchApp();
    }
}

void AppSearchViewController::viewDidDisappear(bool animated) {
    platform::ViewController::viewDidDisappear(animated);
    if (auto navigation = navigationController()) {
        navigation->setNavigationBarHidden(false, false);
    }
}

void AppSearchViewController::backBtnAction() {
    if (auto navigation = navigationController()) {
        // Pops without animation, unlike the results screen's back button.
        navigation->popViewController(false);
    }
}

std::size_t AppSearchViewController::currentCount() const {
    switch (currentSearchType_) {
        case kModeEntries:
            return dataSourceOfSearchArr_.size();
        case kModeHistory:
            return dataSourceOfSearchHistoryArr_.size();
        case kModeResults:
            return dataSourceOfSearchResultArr_.size();
        // An unknown mode counts as zero rows.
        default:
            return 0;
    }
}

// Sizes the table to the current mode's content: entries are rows × kEntryRowHeight, history adds
// one footer to that, an empty result list is just its footer, and results sum each record's row
// height.
void AppSearchViewController::changeTableFrameWithDataSource() {
    double content = 0;
    const double rows = static_cast<double>(currentCount());
    if (currentSearchType_ == kModeEntries) {
        content = rows * kEntryRowHeight;
    } else if (currentSearchType_ == kModeHistory) {
        content = rows * kEntryRowHeight + kFooterHeight;
    } else if (dataSourceOfSearchResultArr_.empty()) {
        content = kFooterHeight;
    } else {
        for (const auto& record : dataSourceOfSearchResultArr_) {
            content += AppSearchResultTableViewCell::cellHeightOfsearchResult(record.get());
        }
    }
    // Never past the room below the bar: the rest scrolls.
    const platform::Rect frame = tableView_->frame();
    // Caps the height at the room below the table's top, e.g. a top at 44 in a 568-high view
    // allows at most 524; a top past the bottom gives 0.
    const double room = std::max(0.0, view()->bounds().height() - frame.y());
    tableView_->setFrame(platform::Rect(frame.x(), frame.y(), frame.width(), std::min(content, room)));
}

// Callers set the mode's list before calling, since this resizes and reloads at once; entry mode
// refills its two rows itself.
void AppSearchViewController::showMode(std::int32_t mode) {
    currentSearchType_ = mode;
    if (mode == kModeEntries) {
        dataSourceOfSearchArr_ = {kAreaEntry, kTradeEntry};
    }
    changeTableFrameWithDataSource();
    tableView_->reloadData();
}

// Drops any filter and shows the full saved history.
void AppSearchViewController::showWholeHistory() {
    dataSourceOfSearchHistoryArr_ = historyDataFromUserdefault();
    showMode(kModeHistory);
}

void AppSearchViewController::endEditing() {
    searchField_->resignFirstResponder();
}

void AppSearchViewController::textFieldWasBeat() {
    showWholeHistory();
}

// Keeps the history entries that begin with the typed text, byte for byte; empty text shows the
// whole history.
void AppSearchViewController::textFieldIsEditing(const std::string& text) {
    if (text.empty()) {
        showWholeHistory();
        return;
    }
    std::vector<std::string> narrowed;
    for (auto& entry : historyDataFromUserdefault()) {
        // An entry shorter than the text never matches, e.g. with text "ma", "map" and "mail" stay
        // but "m" and "gamma" go.
        if (entry.compare(0, text.size(), text) == 0) {
            narrowed.push_back(std::move(entry));
        }
    }
    dataSourceOfSearchHistoryArr_ = std::move(narrowed);
    showMode(kModeHistory);
}

// Saves the query at the front of the history with earlier copies removed, then runs it; e.g.
// history [b, a, c] with query a becomes [a, b, c].
void AppSearchViewController::searchButtonWasBeat() {
    const std::string query = searchField_->text();
    // An empty search does nothing.
    if (query.empty()) {
        return;
    }
    endEditing();
    auto history = historyDataFromUserdefault();
    history.erase(std::remove(history.begin(), history.end(), query), history.end());
    history.insert(history.begin(), query);
    writeHistory(history);
    search(query);
}

// Shared by the search key and a history row; only the search key path rewrites the history. The
// table switches to results before the reply, so the previous results show until the new list
// arrives.
void AppSearchViewController::search(const std::string& query) {
    oldSearchType_ = kSearchStarted;
    appName_ = query;
    searchField_->setText(query);
    showMode(kModeResults);
    requestSearchApp();
}

void AppSearchViewController::cancelButtonWasBeat() {
    // No search has run yet: cancel widens the field, closes the keyboard and goes back to the
    // entries.
    if (oldSearchType_ != kSearchStarted) {
        navigationBarView_->recoverTextFieldFrame();
        endEditing();
        showMode(kModeEntries);
        return;
    }
    if (searchField_->isEditing()) {
        // Back to the results of the last search, whatever the field holds now.
        navigationBarView_->changeTextFieldFrame();
        endEditing();
        showMode(kModeResults);
        requestSearchApp();
        return;
    }
    // A search has run and the field is not being edited: cancel clears the field and the
    // run-search mark, widens the field and returns to the entries.
    navigationBarView_->recoverTextFieldFrame();
    searchField_->setText("");
    searchField_->setPlaceholder(kPlaceholder);
    oldSearchType_ = 0;
    showMode(kModeEntries);
}

// Removes every copy of the text and writes only if it was there; the whole history then shows, so
// any filter typed in the field no longer applies to the list.
void AppSearchViewController::removeSelectedCell(const std::string& text) {
    auto history = historyDataFromUserdefault();
    if (std::find(history.begin(), history.end(), text) != history.end()) {
        history.erase(std::remove(history.begin(), history.end(), text), history.end());
        writeHistory(history);
    }
    showWholeHistory();
}

// Empties the saved history; the footer then shows the no-history message.
void AppSearchViewController::clearAllSearchHistory() {
    writeHistory({});
    showWholeHistory();
}

void AppSearchViewController::requestSearchApp() {
    // Each request takes the next generation number and its reply is kept only if no newer request
    // went out, e.g. with requests 3 and 4 pending, reply 3 is dropped.
    const std::uint64_t generation = ++searchGeneration_;
    HudPresenter::shared().showAMHudInView(*view());
    ServerCall::send<AppSearchListModel>(
        this, OperationId::KVR3107,
        {{protocol::kFieldAppName, appName_},
         {protocol::kFieldKeyId, ""},
         {protocol::kFieldKey, ""},
         {protocol::kFieldTradeName, ""},
         {protocol::kFieldStartPos, protocol::kStartPosFirst},
         {protocol::kFieldCount, kSearchResultCount}},
        FailurePolicy::Silent, [generation](AppSearchViewController& self, const ReplyOutcome& outcome) {
            // Only the last search counts, and only the results list takes it.
            const auto results = outcome.record<AppSearchListModel>();
            if (results && generation == self.searchGeneration_) {
                self.dataSourceOfSearchResultArr_ = results->dATAS();
                if (self.currentSearchType_ == kModeResults) {
                    self.changeTableFrameWithDataSource();
                    self.tableView_->reloadData();
                }
            }
            // Whatever came, or if nothing went out, the load is over.
            HudPresenter::shared().hideAMHud();
        });
}

int AppSearchViewController::numberOfRowsInSection(platform::TableView& /*tableView*/, int /*section*/) {
    return static_cast<int>(currentCount());
}

std::optional<double> AppSearchViewController::heightForRowAtIndexPath(platform::TableView& /*tableView*/,
                                                                       platform::IndexPath indexPath) {
    // Entry and history rows share one fixed height; a result row takes its record's height, and 0
    // if it lies past the list.
    if (currentSearchType_ != kModeResults) {
        return kEntryRowHeight;
    }
    if (indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= dataSourceOfSearchResultArr_.size()) {
        return 0;
    }
    return AppSearchResultTableViewCell::cellHeightOfsearchResult(
        dataSourceOfSearchResultArr_[static_cast<std::size_t>(indexPath.row)].get());
}

std::optional<double> AppSearchViewController::heightForFooterInSection(platform::TableView& /*tableView*/,
                                                                        int /*section*/) {
    // History always has a footer, the clear button or the no-history message; results have one
    // only when the list is empty.
    if (currentSearchType_ == kModeHistory ||
        (currentSearchType_ == kModeResults && dataSourceOfSearchResultArr_.empty())) {
        return kFooterHeight;
    }
    return 0;
}

std::shared_ptr<platform::View> AppSearchViewController::viewForFooterInSection(
    platform::TableView& tableView, int /*section*/) {
    const double width = tableView.frame().width();
    // A results list with rows has no footer view.
    if (currentSearchType_ == kModeResults) {
        return dataSourceOfSearchResultArr_.empty() ? searchFooterLabel(kNothingFound, width) : nullptr;
    }
    if (currentSearchType_ != kModeHistory) {
        return nullptr;
    }
    if (dataSourceOfSearchHistoryArr_.empty()) {
        return searchFooterLabel(kNoHistory, width);
    }
    // A new button is made each time the footer is asked for; its tap clears all history and shows
    // the now empty list.
    auto button = platform::View::make<platform::Button>(platform::Rect(0, 0, width, kFooterHeight));
    button->setTitle(kClearHistory);
    button->setTitleColor(platform::Color::black());
    button->titleLabel().setFont(platform::Font::systemFont(kSearchFooterFontSize));
    button->setBackgroundColor(colorWithHexString(kSearchFooterBackground));
    auto self = platform::weakSelf(this).lock();
    button->addTarget(this,
                      platform::bindWeak(self, [](AppSearchViewController& screen,
                                                  platform::Control&) { screen.clearAllSearchHistory(); }),
                      platform::ControlEventTouchUpInside);
    return button;
}

std::shared_ptr<platform::TableViewCell> AppSearchViewController::cellForRowAtIndexPath(
    platform::TableView& tableView, platform::IndexPath indexPath) {
    // Each mode reads its own list with at(), which throws if the row lies past that list.
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (currentSearchType_ == kModeResults) {
        auto cell = tableView.dequeueCell<AppSearchResultTableViewCell>(kSearchResultIdentifier);
        if (!cell) {
            cell = platform::View::make<AppSearchResultTableViewCell>(kSearchResultIdentifier);
            tableView.setSeparatorStyle(platform::TableViewCellSeparatorStyle::None);
        }
        cell->setSearchListDats(dataSourceOfSearchResultArr_.at(row));
        return cell;
    }
    if (currentSearchType_ == kModeHistory) {
        auto cell = tableView.dequeueCell<AppSearchHistoryTableViewCell>(kSearchHistoryIdentifier);
        if (!cell) {
            cell = platform::View::make<AppSearchHistoryTableViewCell>(kSearchHistoryIdentifier);
            // Only a newly made history cell gets this screen as its delegate; dequeued ones were
            // made here and already have it.
            cell->setDelegate(std::weak_ptr<AppSearchHistoryTableViewCellDelegate>(platform::weakSelf(this)));
        }
        cell->contentLabel()->setText(dataSourceOfSearchHistoryArr_.at(row));
        return cell;
    }
    // Entry rows are plain cells with a disclosure arrow, styled only when first made.
    auto cell = tableView.dequeueReusableCellWithIdentifier(kSearchEntryIdentifier);
    if (!cell) {
        cell = platform::View::make<platform::TableViewCell>(platform::TableViewCellStyle::Default,
                                                             kSearchEntryIdentifier);
        cell->setAccessoryType(platform::TableViewCellAccessoryType::DisclosureIndicator);
        cell->setBackgroundColor(platform::Color::clear());
        cell->textLabel()->setFont(platform::Font::systemFont(kSearchRowFontSize));
        cell->textLabel()->setTextColor(colorWithHexString(kSearchRowColour));
    }
    cell->textLabel()->setText(dataSourceOfSearchArr_.at(row));
    return cell;
}

void AppSearchViewController::didSelectRowAtIndexPath(platform::TableView& tableView,
                                                      platform::IndexPath indexPath) {
    // Deselects at once, then ignores a row outside the current mode's list.
    tableView.deselectRowAtIndexPath(indexPath, false);
    const auto row = static_cast<std::size_t>(indexPath.row);
    auto navigation = navigationController();
    if (indexPath.row < 0 || row >= currentCount()) {
        return;
    }
    if (currentSearchType_ == kModeEntries) {
        if (!navigation) {
            return;
        }
        auto lists = platform::ViewController::make<AppClassificationViewController>();
        lists->setAppOrsearchOfType(1);
        // The row, 0 for kAreaEntry or 1 for kTradeEntry, is passed as the area-or-trade index, so
        // the order of dataSourceOfSearchArr_ decides which list opens.
        lists->setAreaOrTradeBtnIndex(static_cast<long long>(row));
        lists->setCurrentIndex(AppClassificationViewController::kClassificationSegment);
        navigation->pushViewController(lists, false);
    } else if (currentSearchType_ == kModeHistory) {
        // A history row runs its query without moving it in the saved history.
        const std::string query = dataSourceOfSearchHistoryArr_[row];
        endEditing();
        search(query);
    } else if (navigation) {
        auto detail = platform::ViewController::make<AppDetailViewController>();
        detail->setAppListData(dataSourceOfSearchResultArr_[row]);
        navigation->pushViewController(detail, true);
    }
}

}  // namespace marlevo
