/*
 * Builds the app screen's fixed 320 by 100 header and fills it from a detail reply. The
 * constructor creates the icon, name, stars, downloads and source views at fixed places.
 * applyDetail() then sets only those whose fields the reply carries, so a partial reply leaves
 * earlier content in place, and it hands the star count back to the caller.
 */
#include "src/UI/App/AppDetailHeadView.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "src/Protocol/ProtocolConstants.h"
#include "src/UI/App/AppDetailKit.h"
#include "src/UI/Base/AppStarsView.h"
#include "src/UI/Base/ColorHex.h"

namespace marlevo {

namespace {

constexpr char kHeadLogo[] = "LOGO";
constexpr char kHeadDownloadCount[] = "DOWNLOAD_COUNT";
constexpr char kHeadSource[] = "SOURCE";
// "%@ 人下载" of the count.
constexpr char kHeadDownloadsSuffix[] = " 人下载";

}  // namespace

std::shared_ptr<AppDetailHeadView> AppDetailHeadView::create() {
    auto head = platform::View::make<AppDetailHeadView>(platform::Rect(0, 0, kWidth, kHeight));
    head->setBackgroundColor(platform::Color::clear());
    return head;
}

AppDetailHeadView::AppDetailHeadView(platform::Rect frame)
    : View(frame),
      iconView_(platform::View::make<platform::ImageView>(platform::Rect(10, 10, 50, 50))),
      titleLabel_(AppDetailKit::label(platform::Rect(70, 10, 200, 16), platform::Font::systemFont(15),
                                      colorWithHexString("#141414"))),
      starView_(platform::View::make<AppStarsView>(platform::Rect(75, 31, 200, 8))),
      downloadsLabel_(AppDetailKit::label(platform::Rect(70, 44, 200, 16), platform::Font::systemFont(13),
                                          colorWithHexString("666666"))),
      sourceLabel_(AppDetailKit::label(platform::Rect(10, 70, 320, 20), platform::Font::systemFont(14))) {
    iconView_->setBackgroundColor(platform::Color::lightGray());
    // Masking to bounds clips the icon's image to the 8-point rounded corners.
    iconView_->layer().cornerRadius = 8;
    iconView_->layer().masksToBounds = true;
    addSubview(iconView_);
    addSubview(titleLabel_);
    starView_->setBackgroundColor(platform::Color::clear());
    addSubview(starView_);
    addSubview(downloadsLabel_);
    addSubview(sourceLabel_);
}

std::optional<std::int64_t> AppDetailHeadView::applyDetail(const platform::Value& reply) {
    if (auto logo = AppDetailKit::textField(reply, kHeadLogo)) {
        iconView_->setImageWithUrl(*logo);
    }
    if (auto name = AppDetailKit::shownField(reply, protocol::kFieldAppName)) {
        titleLabel_->setText(*name);
    }
    std::optional<std::int64_t> stars;
    // A score counts only as a string or a number that is not a boolean, so a true or false value
    // leaves the stars untouched and the result empty.
    if (const platform::Value* score = reply.find(protocol::kFieldScore);
        score != nullptr && (score->isString() || score->isNumber()) && !score->isBool()) {
        stars = score->integerValue();
        starView_->countOfCommentWithInteger(*stars);
    }
    if (auto count = AppDetailKit::shownField(reply, kHeadDownloadCount)) {
        // The count is shown as given with the suffix appended, so "1200" becomes "1200 人下载".
        downloadsLabel_->setText(*count + kHeadDownloadsSuffix);
    }
    if (auto source = AppDetailKit::shownField(reply, kHeadSource)) {
        sourceLabel_->setText(*source);
    }
    // The result is empty when the reply has no usable score; the other fields have no bearing on
    // it.
    return stars;
}

}  // namespace marlevo
