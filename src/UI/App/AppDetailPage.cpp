/*
 * Runs the detail page as a two-row table whose data source and delegate are the page itself: row
 * 0 holds a sideways-scrolling row of screenshot buttons, row 1 the information block. build must
 * come first, since it creates the table that the other methods reload. applyDetail then fills the
 * block and the screenshot list and reloads. Both row views are made lazily and moved into
 * whichever cell the table hands out, and row 1's height comes from the block's frame, which
 * applyInfo grows to fit the description.
 */
#include "src/UI/App/AppDetailPage.h"

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextMetrics.h"
#include "src/Protocol/ProtocolConstants.h"
#include "src/UI/App/AppDetailInfoView.h"
#include "src/UI/App/AppDetailKit.h"

namespace marlevo {

namespace {

constexpr char kPageTime[] = "TIME";
constexpr char kPageDesc[] = "DESC";
constexpr char kPagePrintScreens[] = "PRINT_SCREENS";
constexpr char kPageCellIdentifier[] = "_detailTableViewCell";

// Screenshot n starts at 10 + 155·n, which leaves a 10-point gap after each 145-wide shot.
constexpr double kPageScreenshotStep = 155;
constexpr double kPageScreenshotWidth = 145;
constexpr double kPageScreenshotInset = 10;
constexpr double kPageDescWidthLimit = 1000;
constexpr double kPageDescFontSize = 15;
// A fixed height added to the description's measured height to size the whole block.
constexpr double kPageDescBlockExtra = 139;

}  // namespace

void AppDetailPage::build(platform::Rect frame, std::optional<platform::Color> background) {
    background_ = background;
    tableView_ = platform::View::make<platform::TableView>(frame, platform::TableViewStyle::Plain);
    // shared_from_this needs the page to be owned by a shared_ptr already, so build cannot run on
    // a page made any other way. The table only gets weak references to it.
    auto self = shared_from_this();
    tableView_->setDelegate(std::weak_ptr<platform::TableViewDelegate>(self));
    tableView_->setDataSource(std::weak_ptr<platform::TableViewDataSource>(self));
    tableView_->setSeparatorStyle(platform::TableViewCellSeparatorStyle::None);
    tableView_->setBounces(false);
    // The page is as high as its content: the root table scrolls it.
    tableView_->setScrollEnabled(false);
    tableView_->reloadData();
}

void AppDetailPage::applyDetail(const platform::Value& reply) {
    applyInfo(reply);
    if (const platform::Value* screens = reply.find(kPagePrintScreens);
        screens != nullptr && screens->isArray()) {
        screenshots_.clear();
        for (std::size_t i = 0; i < screens->size(); ++i) {
            if (const std::string* address = screens->at(i).asString()) {
                screenshots_.push_back(*address);
            }
        }
    }
    // Before build there is no table. The data is still stored and appears with build's own
    // reloadData.
    if (tableView_) {
        tableView_->reloadData();
    }
}

void AppDetailPage::applyInfo(const platform::Value& reply) {
    makeInfoView();
    if (const platform::Value* types = reply.find(protocol::kFieldType);
        types != nullptr && types->isArray() && types->size() > 0) {
        if (const std::string* type = types->at(0).asString()) {
            infoView_->detailInfoTypeLabel()->setText(*type);
        }
    }
    if (auto version = AppDetailKit::shownField(reply, protocol::kFieldVersion)) {
        infoView_->detailInfoVersionLabel()->setText(*version);
    }
    if (auto time = AppDetailKit::shownField(reply, kPageTime)) {
        infoView_->detailInfoUpdateTimeLabel()->setText(*time);
    }
    if (auto desc = AppDetailKit::textField(reply, kPageDesc)) {
        platform::Label& label = *infoView_->detailInfoContentLabel();
        const platform::Rect frame = label.frame();
        // Measured at the label's own width, so the text fits the label that shows it.
        const double height =
            platform::TextMetrics::sizeWithFont(*desc, platform::Font::systemFont(kPageDescFontSize),
                                                platform::Size(frame.width(), kPageDescWidthLimit),
                                                platform::LineBreak::WordWrap)
                .height;
        // Only the height changes, so the label keeps its place and its 288-point width in the
        // block.
        label.setFrame(platform::Rect(frame.x(), frame.y(), frame.width(), height));
        label.setText(*desc);
        const platform::Rect block = infoView_->frame();
        // For example, a description measured at 54 points makes the block 54 + 139 = 193 high,
        // and heightForRowAtIndexPath then gives that height to row 1.
        infoView_->setFrame(
            platform::Rect(block.x(), block.y(), block.width(), height + kPageDescBlockExtra));
        // The reload makes the table ask for row 1's height again, now from the resized block.
        if (tableView_) {
            tableView_->reloadData();
        }
    }
}

void AppDetailPage::makeInfoView() {
    // Lazy: applyInfo, cellForRowAtIndexPath and heightForRowAtIndexPath each call this, so
    // whichever runs first loads the block.
    if (!infoView_) {
        infoView_ = AppDetailInfoView::loadFromNib();
    }
}

void AppDetailPage::makeScreenshotsView() {
    // Made once, so the buttons reflect the screenshot list as it stood when row 0 was first shown
    // with screenshots.
    if (screenshotsView_) {
        return;
    }
    screenshotsView_ =
        platform::View::make<platform::ScrollView>(platform::Rect(0, 0, kWidth, kScreenshotsHeight));
    screenshotsView_->setBounces(false);
    screenshotsView_->setBackgroundColor(background_);
    // Shots are inset 10 at top and bottom: 300 − 2 × 10 = 280 high.
    const double height = screenshotsView_->frame().height() - 2 * kPageScreenshotInset;
    double right = 0;
    for (std::size_t i = 0; i < screenshots_.size(); ++i) {
        auto shot = platform::View::make<platform::Button>(
            platform::Rect(kPageScreenshotInset + kPageScreenshotStep * static_cast<double>(i),
                           kPageScreenshotInset, kPageScreenshotWidth, height));
        shot->setBackgroundColor(platform::Color::clear());
        shot->setTag(static_cast<int>(i));
        shot->setBackgroundImageWithUrl(screenshots_[i]);
        screenshotsView_->addSubview(shot);
        // After the loop, right is the last shot's right edge; for three shots that is 10 + 2 ×
        // 155 + 145 = 465.
        right = shot->frame().maxX();
    }
    // The content width adds the trailing inset, giving 475 for three shots, so the view scrolls
    // sideways past its 320-point frame.
    screenshotsView_->setContentSize(
        platform::Size(right + kPageScreenshotInset, screenshotsView_->frame().height()));
}

int AppDetailPage::numberOfRowsInSection(platform::TableView& /*tableView*/, int /*section*/) {
    // Always two rows; with no screenshots, row 0 is an empty cell that is still 300 high.
    return 2;
}

std::shared_ptr<platform::TableViewCell> AppDetailPage::cellForRowAtIndexPath(platform::TableView& tableView,
                                                                              platform::IndexPath indexPath) {
    auto cell = tableView.dequeueReusableCellWithIdentifier(kPageCellIdentifier);
    if (!cell) {
        cell = platform::View::make<platform::TableViewCell>(platform::TableViewCellStyle::Default,
                                                             kPageCellIdentifier);
        cell->setSelectionStyle(platform::TableViewCellSelectionStyle::None);
    }
    // A reused cell may hold the other row's view.
    const auto held = cell->contentView()->subviews();
    for (const auto& subview : held) {
        subview->removeFromSuperview();
    }
    if (indexPath.row == 0) {
        if (!screenshots_.empty()) {
            makeScreenshotsView();
            // Detaching first moves the one shared view out of whichever cell held it before.
            screenshotsView_->removeFromSuperview();
            cell->contentView()->addSubview(screenshotsView_);
        }
    } else {
        makeInfoView();
        infoView_->removeFromSuperview();
        cell->contentView()->addSubview(infoView_);
    }
    return cell;
}

std::optional<double> AppDetailPage::heightForRowAtIndexPath(platform::TableView& /*tableView*/,
                                                             platform::IndexPath indexPath) {
    if (indexPath.row == 0) {
        return kScreenshotsHeight;
    }
    makeInfoView();
    return infoView_->frame().height();
}

std::optional<double> AppDetailPage::heightForHeaderInSection(platform::TableView& /*tableView*/,
                                                              int /*section*/) {
    return 0;
}

void AppDetailPage::didSelectRowAtIndexPath(platform::TableView& tableView, platform::IndexPath indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, true);
}

}  // namespace marlevo
