/*
 * Builds the keyboard comment entry inside a host view and reads it back as form fields. The
 * constructor places a composer 180 points high at the given y, adds the star bar and hint, and
 * styles the composer's own text view and buttons before handing them the two callbacks. fields()
 * reads the stars and text as they stand when called, and startAfresh() clears them.
 */
#include "src/UI/App/AppCommentEntry.h"

#include <utility>

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextView.h"
#include "src/Protocol/ProtocolConstants.h"
#include "src/UI/App/AppDetailKit.h"
#include "src/UI/App/RatingBar.h"
#include "src/UI/Base/ColorHex.h"

namespace marlevo {

namespace {

constexpr char kEntryHint[] = "轻点星星来评分";
constexpr char kEntryCancel[] = "取消";
constexpr char kEntrySubmit[] = "提交";
constexpr char kEntryCancelNormal[] = "quxiao_normal";
constexpr char kEntryCancelPressed[] = "quxiao_click";
constexpr char kEntrySubmitNormal[] = "tijiao_normal";
constexpr char kEntrySubmitPressed[] = "tijiao_click";
constexpr char kEntryColour[] = "d8d9da";
constexpr char kEntryHintColour[] = "333333";
constexpr double kEntryHeight = 180;
constexpr std::int64_t kEntryStars = 5;

// Both buttons share one row at y 135, 102 by 35 points; only x, title and images differ, the
// pressed image being set for the highlighted state.
void styleEntryButton(platform::Button& button, double x, const char* title, const char* normal,
                      const char* pressed) {
    button.setFrame(platform::Rect(x, 135, 102, 35));
    button.setTitle(std::string(title));
    button.setBackgroundImage(std::string_view(normal));
    button.setBackgroundImage(std::string_view(pressed), platform::ControlStateHighlighted);
}

}  // namespace

AppCommentEntry::AppCommentEntry(platform::View& view, double y, std::function<void()> cancel,
                                 std::function<void()> submit) {
    const double width = view.frame().width();
    composer_ = platform::View::make<KeyboardComposerView>(platform::Rect(0, y, width, kEntryHeight));
    composer_->setBackgroundColor(colorWithHexString(kEntryColour));
    view.addSubview(composer_);

    starBar_ = platform::View::make<RatingBar>(platform::Rect(0, 15, 180, 30));
    starBar_->setBackgroundColor(platform::Color::clear());
    starBar_->setStarNumber(kEntryStars);
    // Centring at half the width keeps the 180-point bar in the middle at any host width; a width
    // of 320 puts its left edge at 70.
    starBar_->setCenter(platform::Point(width / 2, 30));
    composer_->insertSubview(starBar_, 0);

    auto hint = AppDetailKit::label(platform::Rect(0, 50, width, 15), platform::Font::systemFont(15),
                                    colorWithHexString(kEntryHintColour));
    hint->setText(kEntryHint);
    hint->setTextAlignment(platform::TextAlignment::Center);
    composer_->insertSubview(hint, 1);

    composer_->textView()->setFrame(platform::Rect(15, 70, width - 30, 60));
    composer_->textView()->setBackgroundColor(platform::Color::white());

    styleEntryButton(*composer_->cancelButton(), 15, kEntryCancel, kEntryCancelNormal, kEntryCancelPressed);
    // Width minus 117 is the 102-point button plus a 15-point margin, mirroring cancel's left
    // margin; at width 320, submit starts at 203.
    styleEntryButton(*composer_->submitButton(), width - 117, kEntrySubmit, kEntrySubmitNormal,
                     kEntrySubmitPressed);
    composer_->setActions(std::move(cancel), std::move(submit));
}

platform::FormFields AppCommentEntry::fields(const std::string& appId) const {
    const std::string text = composer_->textView()->text();
    platform::FormFields values{{protocol::kFieldObjId, appId},
                                {protocol::kFieldScore, std::to_string(starBar_->starNumber() * 2)}};
    if (!text.empty()) {
        values[protocol::kFieldContent] = text;
    }
    return values;
}

void AppCommentEntry::startAfresh() {
    composer_->textView()->setText("");
    starBar_->setStarNumber(kEntryStars);
}

}  // namespace marlevo
