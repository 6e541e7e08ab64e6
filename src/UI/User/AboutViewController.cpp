/*
 * Shows the app's logo and version above a grouped table of contact rows built from a fixed table
 * of rows, and opens the matching web, mail or phone link when a row of the first section is
 * tapped. viewDidLoad has to lay out the logo and version before the table, because the table
 * starts under the version label. Dialling goes through a confirmation alert, whose answer comes
 * back to clickedButtonAtIndex.
 */
#include "src/UI/User/AboutViewController.h"

#include "platform/foundation/AppEnvironment.h"
#include "platform/foundation/BindWeak.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "src/UI/Base/ColorHex.h"
#include "src/UI/Base/PageView.h"
#include "src/UI/Base/TabBarHost.h"
#include "src/UI/User/UserCenterListTableViewCell.h"

namespace marlevo {

using platform::Rect;
using platform::Value;

namespace {

// Two sections of 4 and 2 rows; the second's two unused entries are value-initialized. The box
// images follow each row's place, top, middle or bottom, and didSelectRowAtIndexPath reads the
// first section's rows by position, so reordering them changes what a tap opens.
const UserCenterRow kAboutRows[][4] = {
    {{"官方网站:", nullptr, nullptr, "box-border-top.jpg", "YES", "NO", AboutViewController::kWebSite},
     {"开放平台:", nullptr, nullptr, "box-border-mid.jpg", "YES", "NO", AboutViewController::kOpenPlatform},
     {"商务合作:", nullptr, nullptr, "box-border-mid.jpg", "YES", "NO", AboutViewController::kBusinessMail},
     {"联系我们:", nullptr, nullptr, "box-border-bottom", "NO", "NO", AboutViewController::kTelephone}},
    {{"新浪微博:", nullptr, nullptr, "box-border-top.jpg", "YES", "NO", AboutViewController::kWeiboAccount},
     {"微信账号:", nullptr, nullptr, "box-border-bottom", "NO", "NO", AboutViewController::kWeChatAccount}},
};
// Each prefix is joined to the row's value to make the link that is opened.
constexpr char kAboutWebFormat[] = "http://";
constexpr char kAboutMailFormat[] = "mailto://";
constexpr char kAboutTelFormat[] = "tel://";
constexpr char kAboutCancel[] = "取消";
constexpr char kAboutConfirm[] = "确定";
// The confirm button's index in the alert's answer; only that answer dials.
constexpr int kAboutConfirmIndex = 1;
constexpr char kAboutLogo[] = "marlevonilogo.png";
// Midpoint x 155 and bottom 85: the version label lands at x 125, y 90, so its bottom, and the
// table's top, is at 110.
constexpr Rect kAboutLogoFrame{115, 5, 80, 80};
constexpr double kAboutVersionGap = 5;
constexpr double kAboutVersionWidth = 60;
constexpr double kAboutVersionHeight = 20;
// Kept free below the table: its height is the view's height − 110 − 50.
constexpr double kAboutTableRoom = 50;
constexpr double kAboutRowHeight = 44;
constexpr double kAboutFirstHeader = 10;
constexpr double kAboutOtherHeader = 5;
constexpr double kAboutFooter = 5;
constexpr double kAboutTitleSize = 17;
constexpr double kAboutTitleWidth = 85;
constexpr double kAboutValueSize = 14;
constexpr double kAboutValueWidth = 200;
constexpr char kAboutValueColour[] = "316cbc";
constexpr char kAboutLineImage[] = "news_line";
constexpr char kAboutCellIdentifier[] = "AboutViewController";

// Changes only the width, keeping the origin and height.
void setWidth(platform::View& view, double width) {
    const Rect frame = view.frame();
    view.setFrame(Rect(frame.x(), frame.y(), width, frame.height()));
}

}  // namespace

AboutViewController::~AboutViewController() = default;

void AboutViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    view()->setBackgroundColor(colorWithHexString(kPageBackgroundColour));
    setTitle(kTitle);
    // The head view goes first, since optionTableView places the table under versionLab_, and the
    // rows are set before the table that shows them.
    aboutHeadView();
    optionDataSorece();
    optionTableView();
    addBackNavItem();
}

void AboutViewController::aboutHeadView() {
    iconImgView_ = platform::View::make<platform::ImageView>(kAboutLogoFrame);
    iconImgView_->setImageNamed(kAboutLogo);
    iconImgView_->setBackgroundColor(platform::Color::clear());
    view()->addSubview(iconImgView_);
    // Centred under the logo, whatever the version's length.
    versionLab_ = platform::View::make<platform::Label>(Rect(kAboutLogoFrame.midX() - kAboutVersionWidth / 2,
                                                             kAboutLogoFrame.maxY() + kAboutVersionGap,
                                                             kAboutVersionWidth, kAboutVersionHeight));
    versionLab_->setTextAlignment(platform::TextAlignment::Center);
    versionLab_->setBackgroundColor(platform::Color::clear());
    versionLab_->setText(platform::AppEnvironment::current().bundle().version);
    view()->addSubview(versionLab_);
}

void AboutViewController::optionDataSorece() {
    listDatasArr_ = UserCenterRow::sections(kAboutRows);
}

void AboutViewController::optionTableView() {
    // A second call makes no second table.
    if (tableView_) {
        return;
    }
    const Rect bounds = view()->bounds();
    const double y = versionLab_->frame().maxY();
    // The row height, the first section's header height, the other headers' height and the footer
    // height, in that order.
    makeMenuTable(Rect(bounds.x(), y, bounds.width(), bounds.height() - y - kAboutTableRoom),
                  {kAboutRowHeight, kAboutFirstHeader, kAboutOtherHeader, kAboutFooter});
}

void AboutViewController::viewWillAppear(bool animated) {
    BaseViewController::viewWillAppear(animated);
    // The News screen passes false as the first argument here; this screen passes true.
    TabBarHost::hideFilterView(true, true);
}

void AboutViewController::viewDidAppear(bool animated) {
    BaseViewController::viewDidAppear(animated);
    PageView::begin(kPageViewName, *this);
}

void AboutViewController::viewDidDisappear(bool animated) {
    BaseViewController::viewDidDisappear(animated);
    PageView::end(kPageViewName, *this);
}

void AboutViewController::backBtnAction(platform::Button& /*sender*/) {
    if (auto navigation = navigationController()) {
        navigation->popViewController(true);
    }
}

std::shared_ptr<platform::TableViewCell> AboutViewController::cellForRowAtIndexPath(
    platform::TableView& tableView, platform::IndexPath indexPath) {
    auto cell = UserCenterListTableViewCell::menuRow(tableView, kAboutCellIdentifier,
                                                     platform::TableViewCellStyle::Value1, false);
    const Value& row = menuRow(indexPath);
    // The title and value come from the row's DATA_DIC_TITLE_KEY and DATA_DIC_INFO_KEY entries.
    cell->contentLabel()->setText(UserCenterListTableViewCell::rowText(row, DATA_DIC_TITLE_KEY));
    cell->contentLabel()->setFont(platform::Font::systemFont(kAboutTitleSize));
    // Fixed at 85 so that every value starts at the same x.
    setWidth(*cell->contentLabel(), kAboutTitleWidth);
    cell->contentTextLabel()->setText(UserCenterListTableViewCell::rowText(row, DATA_DIC_INFO_KEY));
    cell->contentTextLabel()->setFont(platform::Font::systemFont(kAboutValueSize));
    cell->contentTextLabel()->setTextColor(colorWithHexString(kAboutValueColour));
    // The value starts where the widened title ends, so that the two never touch; it still ends
    // at the right edge of the row's box.
    const Rect value = cell->contentTextLabel()->frame();
    cell->contentTextLabel()->setFrame(
        Rect(cell->contentLabel()->frame().maxX(), value.y(), kAboutValueWidth, value.height()));
    // Puts the row's box picture and the line image on the cell.
    cell->showRowPictures(row, kAboutLineImage);
    return cell;
}

void AboutViewController::didSelectRowAtIndexPath(platform::TableView& tableView,
                                                  platform::IndexPath indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, false);
    // Rows of the second section open nothing.
    if (indexPath.section != 0) {
        return;
    }
    platform::Application& application = platform::Application::shared();
    // Cases follow the first section's row order: site, open platform, mail, phone.
    switch (indexPath.row) {
        case 0:
            application.openURL(std::string(kAboutWebFormat) + kWebSite);
            break;
        case 1:
            application.openURL(std::string(kAboutWebFormat) + kOpenPlatform);
            break;
        case 2:
            application.openURL(std::string(kAboutMailFormat) + kBusinessMail);
            break;
        case 3: {
            // Blank title with the number as the message; the answer goes to clickedButtonAtIndex
            // through the weak delegate.
            auto alert = platform::View::make<platform::AlertView>(
                "", kTelephone, std::weak_ptr<platform::AlertViewDelegate>(platform::weakSelf(this)),
                kAboutCancel, std::vector<std::string>{kAboutConfirm});
            alert->show();
            break;
        }
        default:
            break;
    }
}

void AboutViewController::clickedButtonAtIndex(platform::AlertView& /*alertView*/, int buttonIndex) {
    // Any other answer, cancel included, closes the alert without dialling.
    if (buttonIndex == kAboutConfirmIndex) {
        platform::Application::shared().openURL(std::string(kAboutTelFormat) + kTelephone);
    }
}

}  // namespace marlevo
