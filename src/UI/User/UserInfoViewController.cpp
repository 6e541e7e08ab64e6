/*
 * Personal-information screen. viewDidLoad empties the data, builds the table through the base
 * class and asks for "KVR2108". The reply fills section 0 with the nick-name, sex and home-area
 * rows, and section 1 with the "完成" row. It also fills listDatasDic_ by title. The nick-name
 * screen, the sex sheet and the area picker each rewrite one row through setRowValue. The area
 * parts are also kept in province_, city_ and county_. "完成" sends "KVR2107", built from the sex
 * row, listDatasDic_'s nick name and those three members.
 */
#include "src/UI/User/UserInfoViewController.h"

#include "platform/foundation/AppEnvironment.h"
#include "platform/foundation/BindWeak.h"
#include "platform/foundation/PropertyList.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "src/Core/State/ManagerGlobeUntil.h"
#include "src/Protocol/ProtocolConstants.h"
#include "src/UI/Base/ColorHex.h"
#include "src/UI/Base/HudPresenter.h"
#include "src/UI/Base/PageView.h"
#include "src/UI/Base/ServerCall.h"
#include "src/UI/User/ChangeNickNameViewController.h"
#include "src/UI/User/UserCenterListTableViewCell.h"

namespace marlevo {

using platform::Value;
using namespace protocol;

namespace {

// The profile rows: title, background, line, arrow.
const UserCenterRow kInfoRows[] = {
    {UserInfoViewController::kNickNameTitle, nullptr, nullptr, "box-border-top.jpg", "YES", "NO"},
    {UserInfoViewController::kSexTitle, nullptr, nullptr, "box-border-mid.jpg", "YES", "YES"},
    {UserInfoViewController::kResidenceTitle, nullptr, nullptr, "box-border-bottom.png", "NO", "YES"},
};
// Only the title "完成" is matched on selection. The padded info text is what the section-1 cell
// shows, in a 22-point white font.
const UserCenterRow kInfoDoneRow{UserInfoViewController::kDoneTitle,
                                 nullptr,
                                 nullptr,
                                 "userCenter_blue_btn.png",
                                 "NO",
                                 nullptr,
                                 "      完成"};
// These indexes are positions in kInfoRows and in section 0. Their order must match kInfoRows.
constexpr int kInfoNickNameRow = 0;
constexpr int kInfoSexRow = 1;
constexpr int kInfoResidenceRow = 2;

constexpr char kInfoMale[] = "男";
constexpr char kInfoFemale[] = "女";
constexpr char kInfoMaleCode[] = "M";
constexpr char kInfoFemaleCode[] = "F";
constexpr char kInfoNoSexCode[] = "N";
constexpr char kInfoSexSheetTitle[] = "选择性别";
constexpr char kInfoLoading[] = "加载中";
constexpr char kInfoSaved[] = "修改成功";
constexpr char kInfoAreaFile[] = "area";
constexpr char kInfoAreaType[] = "plist";
constexpr char kInfoCellIdentifier[] = "AdministrateViewController";
constexpr char kInfoLineImage[] = "news_line";
constexpr double kInfoRowHeight = 44;
constexpr double kInfoFirstHeader = 10;
constexpr double kInfoSecondHeader = 50;
constexpr double kInfoButtonFontSize = 22;

// A reply field as text; "" when absent or not a text.
std::string infoText(const Value& reply, const char* key) {
    // find gives null for an absent key, and asString gives null for a non-text value. For
    // example, a numeric sex reads "".
    const Value* field = reply.find(key);
    const std::string* text = field != nullptr ? field->asString() : nullptr;
    return text != nullptr ? *text : std::string();
}

}  // namespace

// Clearing the delegate stops a picker that outlives this screen from calling back into it.
UserInfoViewController::~UserInfoViewController() {
    if (locatePicker_) {
        locatePicker_->setDelegate({});
    }
}

void UserInfoViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    setTitle(kTitle);
    // This shared owner only feeds the weak references handed to the recognizer, the sheet, the
    // picker and the nick-name screen.
    auto self = platform::weakSelf(this).lock();
    tap_ = std::make_shared<platform::TapGestureRecognizer>();
    // The tap only begins while a picker exists (see gestureRecognizerShouldBegin). When it does,
    // it closes that picker.
    tap_->addTarget(
        std::weak_ptr<const void>(self),
        platform::bindWeak(this, [](UserInfoViewController& screen, platform::GestureRecognizer&) {
            screen.cancelLocatePicker();
        }));
    tap_->setDelegate(std::weak_ptr<platform::GestureRecognizerDelegate>(self));
    view()->addGestureRecognizer(tap_);
    // The data is cleared before the table is built, so the table starts with no sections. The
    // request goes last because its reply reloads tableView_.
    optionDataSorece();
    optionTableView();
    requestUserInfo();
    addBackNavItem();
}

void UserInfoViewController::optionDataSorece() {
    listDatasKeysArr_.clear();
    listDatasArr_.clear();
    *listDatasDic_ = Value::dictionary();
}

void UserInfoViewController::optionTableView() {
    // Rows are 44 high, the first header 10, later headers 50, and footers 0.
    makeMenuTable(view()->bounds(), {kInfoRowHeight, kInfoFirstHeader, kInfoSecondHeader, 0.0});
    tableView_->setShowsHorizontalScrollIndicator(false);
}

void UserInfoViewController::viewWillAppear(bool animated) {
    BaseViewController::viewWillAppear(animated);
    // Every appearance redraws the table, including the return from the nick-name screen.
    if (tableView_) {
        tableView_->reloadData();
    }
}

void UserInfoViewController::viewDidAppear(bool animated) {
    BaseViewController::viewDidAppear(animated);
    PageView::begin(kPageViewName, *this);
}

void UserInfoViewController::viewDidDisappear(bool animated) {
    BaseViewController::viewDidDisappear(animated);
    PageView::end(kPageViewName, *this);
}

void UserInfoViewController::backBtnAction(platform::Button& /*sender*/) {
    if (auto navigation = navigationController()) {
        navigation->popViewController(true);
    }
}

bool UserInfoViewController::acceptReply(const ReplyOutcome& outcome) {
    // A refusal or a failed transfer has shown its text; nothing else to show takes the HUD away.
    if (outcome.kind() == ReplyKind::Malformed || outcome.kind() == ReplyKind::NotSent) {
        HudPresenter::shared().hideHUD();
    }
    return outcome.accepted();
}

// ---- Load

void UserInfoViewController::requestUserInfo() {
    // The HUD goes away through acceptReply on a malformed or unsent reply, or at the end of
    // userInfoReply on success.
    HudPresenter::shared().showHUDWithMsg(kInfoLoading, *view());
    ServerCall::send(
        this, OperationId::KVR2108Profile, {}, FailurePolicy::ShowRefusalOrFailed,
        [](UserInfoViewController& self, const ReplyOutcome& outcome) { self.userInfoReply(outcome); });
}

void UserInfoViewController::userInfoReply(const ReplyOutcome& outcome) {
    if (!acceptReply(outcome)) {
        return;
    }
    const Value& reply = outcome.reply();
    // The data is emptied before it is refilled, so a second reply replaces the sections rather
    // than adding a duplicate.
    optionDataSorece();
    const std::string nickName = infoText(reply, kFieldNickName);
    const std::string sexCode = infoText(reply, kFieldSex);
    // "M" becomes 男 and "F" becomes 女. "N", "" or any other code shows as empty.
    const std::string sex = sexCode == kInfoMaleCode     ? kInfoMale
                            : sexCode == kInfoFemaleCode ? kInfoFemale
                                                         : "";
    province_ = infoText(reply, kFieldProvinceName);
    city_ = infoText(reply, kFieldCityName);
    county_ = infoText(reply, kFieldCountyName);
    // Missing parts still keep their spaces. All three absent gives "  " (two spaces); "广东", "深圳"
    // and "" give "广东 深圳 ".
    const std::string values[] = {nickName, sex, residence(province_, city_, county_)};
    std::vector<Value> profile;
    // Rows are filled in kInfoRows order, so row i carries values[i] under DATA_DIC_INFO_KEY. The
    // same value is also stored in listDatasDic_ under that row's title.
    for (int row = 0; row < 3; ++row) {
        listDatasDic_->set(kInfoRows[row].title, Value(values[row]));
        listDatasKeysArr_.push_back(kInfoRows[row].title);
        Value dictionary = kInfoRows[row].dictionary();
        dictionary.set(DATA_DIC_INFO_KEY, Value(values[row]));
        profile.push_back(std::move(dictionary));
    }
    // Section 0 holds the three profile rows; section 1 holds only the "完成" row.
    listDatasArr_.push_back(std::move(profile));
    listDatasArr_.push_back({kInfoDoneRow.dictionary()});
    tableView_->reloadData();
    HudPresenter::shared().hideHUD();
}

std::string UserInfoViewController::residence(const std::string& province, const std::string& city,
                                              const std::string& county) {
    return province + " " + city + " " + county;
}

// ---- Rows

std::string UserInfoViewController::rowValue(int row) const {
    // Returns "" before the first reply has arrived, or for a row beyond section 0.
    if (listDatasArr_.empty() || row >= static_cast<int>(listDatasArr_[0].size())) {
        return {};
    }
    return UserCenterListTableViewCell::rowText(listDatasArr_[0][static_cast<std::size_t>(row)],
                                                DATA_DIC_INFO_KEY);
}

void UserInfoViewController::setRowValue(int row, const std::string& value) {
    if (listDatasArr_.empty() || row >= static_cast<int>(listDatasArr_[0].size())) {
        return;
    }
    // The row is rebuilt from kInfoRows, so its title and images stay and only the value changes.
    // listDatasDic_ is not touched, so it keeps the loaded values.
    Value dictionary = kInfoRows[row].dictionary();
    dictionary.set(DATA_DIC_INFO_KEY, Value(value));
    listDatasArr_[0][static_cast<std::size_t>(row)] = std::move(dictionary);
    // Only this one row of section 0 is redrawn.
    tableView_->reloadRowsAtIndexPaths({platform::IndexPath{0, row}}, platform::TableViewRowAnimation::None);
}

std::shared_ptr<platform::TableViewCell> UserInfoViewController::cellForRowAtIndexPath(
    platform::TableView& tableView, platform::IndexPath indexPath) {
    auto cell = UserCenterListTableViewCell::menuRow(tableView, kInfoCellIdentifier,
                                                     platform::TableViewCellStyle::Value1, false);
    const Value& row = menuRow(indexPath);
    // Section 0 shows the title on the left. The "完成" row shows no title, only its info text.
    cell->contentLabel()->setText(indexPath.section == 0
                                      ? UserCenterListTableViewCell::rowText(row, DATA_DIC_TITLE_KEY)
                                      : std::string());
    cell->contentTextLabel()->setText(UserCenterListTableViewCell::rowText(row, DATA_DIC_INFO_KEY));
    if (indexPath.section == 1) {
        cell->contentTextLabel()->setFont(platform::Font::systemFont(kInfoButtonFontSize));
        cell->contentTextLabel()->setTextColor(platform::Color::white());
    }
    cell->showRowPictures(row, kInfoLineImage);
    return cell;
}

void UserInfoViewController::didSelectRowAtIndexPath(platform::TableView& tableView,
                                                     platform::IndexPath indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, true);
    // Any selection first closes an open picker. If "常住地" is selected while a picker shows, the
    // old one is cancelled and a fresh one opens below.
    cancelLocatePicker();
    const Value* row = UserCenterRow::rowAt(listDatasArr_, indexPath);
    if (row == nullptr) {
        return;
    }
    const std::string title = UserCenterListTableViewCell::rowText(*row, DATA_DIC_TITLE_KEY);
    auto self = platform::weakSelf(this).lock();
    // The action is chosen by the row's title, not by its index path.
    if (title == kNickNameTitle) {
        auto nickName = platform::ViewController::make<ChangeNickNameViewController>();
        nickName->setDelegate(self);
        // The dictionary is shared, not copied, so the nick-name screen writes "昵称" straight into
        // this screen's data. requestChangeUserInfo reads it from there.
        nickName->setUserDatasDic(listDatasDic_);
        if (auto navigation = navigationController()) {
            navigation->pushViewController(nickName, true);
        }
    } else if (title == kSexTitle) {
        auto sheet = platform::View::make<platform::ActionSheet>(
            kInfoSexSheetTitle, std::weak_ptr<platform::ActionSheetDelegate>(self), std::nullopt,
            std::nullopt, std::vector<std::string>{kInfoMale, kInfoFemale});
        sheet->showInView(*view());
    } else if (title == kResidenceTitle) {
        // This guard keeps a second picker from being stacked on one already showing.
        if (!locatePicker_) {
            locatePicker_ = platform::View::make<platform::AreaPickerView>(
                platform::AreaPickerStyle::ProvinceCityDistrict,
                std::weak_ptr<platform::AreaPickerDelegate>(self),
                std::weak_ptr<platform::AreaPickerDataSource>(self));
            locatePicker_->showInView(*view());
        }
    } else if (title == kDoneTitle) {
        requestChangeUserInfo();
    }
}

void UserInfoViewController::clickedButtonAtIndex(platform::ActionSheet& /*sheet*/, int buttonIndex) {
    std::string sex;
    // Index 0 is 男 and index 1 is 女. Any other index restores the sex as loaded, not the last
    // pick. For example, loaded 男, picked 女, then the sheet dismissed: the row reads 男 again.
    if (buttonIndex == 0) {
        sex = kInfoMale;
    } else if (buttonIndex == 1) {
        sex = kInfoFemale;
    } else {
        sex = UserCenterListTableViewCell::rowText(*listDatasDic_, kSexTitle);
    }
    setRowValue(kInfoSexRow, sex);
}

// ---- Area picker

std::optional<bool> UserInfoViewController::gestureRecognizerShouldBegin(platform::GestureRecognizer&) {
    // Returns true only while a picker exists, so at other times taps reach the table as usual.
    return locatePicker_ != nullptr;
}

void UserInfoViewController::cancelLocatePicker() {
    if (!locatePicker_) {
        return;
    }
    // The picker is asked to cancel before this screen drops its reference to it.
    locatePicker_->cancelPicker();
    locatePicker_.reset();
}

std::optional<Value> UserInfoViewController::areaPickerData(platform::AreaPickerView& picker) {
    // Only the province–city–district style gets data; any other style gets nullopt.
    if (picker.pickerStyle() != platform::AreaPickerStyle::ProvinceCityDistrict) {
        return std::nullopt;
    }
    const std::filesystem::path file =
        platform::AppEnvironment::current().pathForResource(kInfoAreaFile, kInfoAreaType);
    // An empty path means the "area.plist" resource was not found, which gives nullopt. Otherwise
    // the result is whatever the property-list read returns.
    return file.empty() ? std::nullopt : platform::PropertyList::readFile(file);
}

void UserInfoViewController::pickerDidChaneStatus(platform::AreaPickerView& picker) {
    if (picker.pickerStyle() != platform::AreaPickerStyle::ProvinceCityDistrict) {
        return;
    }
    // This runs on every turn of the picker, so the members and the row always follow the latest
    // place.
    const platform::AreaLocation& place = picker.locate();
    province_ = place.state;
    city_ = place.city;
    county_ = place.district;
    setRowValue(kInfoResidenceRow, residence(province_, city_, county_));
}

// ---- Nick name and save

void UserInfoViewController::changeNickNamewith(const std::string& nickName) {
    // Only the shown row changes here. The saved nick name comes from listDatasDic_.
    setRowValue(kInfoNickNameRow, nickName);
}

void UserInfoViewController::requestChangeUserInfo() {
    HudPresenter::shared().showHUDWithMsg(kInfoLoading, *view());
    // 男 is sent as "M" and 女 as "F". Anything else, such as an empty row from a missing or unknown
    // code, is sent as "N".
    const std::string sex = rowValue(kInfoSexRow);
    const std::string sexCode = sex == kInfoMale     ? kInfoMaleCode
                                : sex == kInfoFemale ? kInfoFemaleCode
                                                     : kInfoNoSexCode;
    ServerCall::send(
        this, OperationId::KVR2107,
        {{kFieldSex, sexCode},
         {kFieldNickName, UserCenterListTableViewCell::rowText(*listDatasDic_, kNickNameTitle)},
         {kFieldProvinceName, province_},
         {kFieldCityName, city_},
         {kFieldCountyName, county_}},
        FailurePolicy::ShowRefusalOrFailed,
        [](UserInfoViewController& self, const ReplyOutcome& outcome) { self.saveReply(outcome); });
}

void UserInfoViewController::saveReply(const ReplyOutcome& outcome) {
    // Only an accepted save shows "修改成功". Other outcomes are left to acceptReply and the failure
    // policy.
    if (acceptReply(outcome)) {
        HudPresenter::shared().showTextHUDWithMsg(kInfoSaved, view().get());
    }
}

}  // namespace marlevo
