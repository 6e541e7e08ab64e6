#include "src/UI/News/NewsDetailInputView.h"

#include "platform/ui/Button.h"
#include "platform/ui/TextView.h"
#include "src/App/Base/ColorHex.h"

namespace marlevo {

namespace {

constexpr char kInputBarColour[] = "f3f3f3";
constexpr char kButtonColour[] = "316cbc";
constexpr double kFontSize = 15;

void styleButton(platform::Button& button, const char* title) {
    button.setTitle(std::string(title));
    button.setTitleColor(platform::Color::white());
    button.setBackgroundColor(colorWithHexString(kButtonColour));
    button.layer().cornerRadius = 4;
}

}  // namespace

// The interface file "NewsDetailInputView": the text view across the top, the two buttons under it
// on the right.
std::shared_ptr<NewsDetailInputView> NewsDetailInputView::create() {
    auto bar = platform::View::make<NewsDetailInputView>(platform::Rect(0, 0, 320, kHeight));
    bar->setBackgroundColor(colorWithHexString(kInputBarColour));
    bar->detailInputTestView_->setFrame(platform::Rect(8, 8, 304, 60));
    bar->cancelButton_->setFrame(platform::Rect(152, 74, 76, 30));
    bar->commitButton_->setFrame(platform::Rect(236, 74, 76, 30));
    return bar;
}

NewsDetailInputView::NewsDetailInputView(platform::Rect frame)
    : View(frame),
      detailInputTestView_(platform::View::make<platform::TextView>()),
      cancelButton_(platform::View::make<platform::Button>()),
      commitButton_(platform::View::make<platform::Button>()) {
    detailInputTestView_->setFont(platform::Font::systemFont(kFontSize));
    detailInputTestView_->setBackgroundColor(platform::Color::white());
    detailInputTestView_->layer().borderWidth = 1;
    detailInputTestView_->layer().borderColor = colorWithHexString("dddddd");
    styleButton(*cancelButton_, kCancelTitle);
    styleButton(*commitButton_, kCommitTitle);
    cancelButton_->addTarget(
        this, [this](platform::Control& sender) { cancelBtnAction(static_cast<platform::Button&>(sender)); },
        platform::ControlEventTouchUpInside);
    commitButton_->addTarget(
        this, [this](platform::Control& sender) { commitBtnAction(static_cast<platform::Button&>(sender)); },
        platform::ControlEventTouchUpInside);
    addSubview(detailInputTestView_);
    addSubview(cancelButton_);
    addSubview(commitButton_);
}

NewsDetailInputView::~NewsDetailInputView() {
    cancelButton_->removeTarget(this);
    commitButton_->removeTarget(this);
}

void NewsDetailInputView::cancelBtnAction(platform::Button& /*sender*/) {
    if (auto delegate = this->delegate()) {
        delegate->cancelAction();
    }
}

void NewsDetailInputView::commitBtnAction(platform::Button& /*sender*/) {
    if (auto delegate = this->delegate()) {
        delegate->commitAction();
    }
}

}  // namespace marlevo
