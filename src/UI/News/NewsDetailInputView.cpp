/*
 * Builds and wires the comment input bar. create lays out a 320-wide grey bar with a one-point
 * line along its top edge, the text view across the top and the cancel and commit buttons at the
 * bottom right. The constructor styles the text view and both buttons, then routes the base
 * class's two actions to cancelBtnAction and commitBtnAction. Those pass the tap on to the
 * delegate, which is held weakly.
 */
#include "src/UI/News/NewsDetailInputView.h"

#include "platform/ui/Button.h"
#include "platform/ui/TextView.h"
#include "src/UI/Base/ColorHex.h"

namespace marlevo {

namespace {

constexpr char kInputBarColour[] = "f3f3f3";
constexpr char kButtonColour[] = "316cbc";
// The panel's top edge: a line that sets it off from the page it covers.
constexpr char kEdgeColour[] = "c8c8c8";
constexpr double kEdgeHeight = 1;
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
    auto edge = platform::View::make<platform::View>(platform::Rect(0, 0, 320, kEdgeHeight));
    edge->setBackgroundColor(colorWithHexString(kEdgeColour));
    // The edge line only draws the border and does not take touches.
    edge->setUserInteractionEnabled(false);
    bar->addSubview(edge);
    // The text view spans x 8 to 312 and y 8 to 68. The buttons sit at y 74 to 104, inside the
    // 110-point bar: cancel spans 152 to 228 and commit spans 236 to 312, leaving an 8-point gap
    // between them and the same 8-point right margin as the text view.
    bar->detailInputTestView()->setFrame(platform::Rect(8, 8, 304, 60));
    bar->cancelButton()->setFrame(platform::Rect(152, 74, 76, 30));
    bar->commitButton()->setFrame(platform::Rect(236, 74, 76, 30));
    return bar;
}

NewsDetailInputView::NewsDetailInputView(platform::Rect frame) : KeyboardComposerView(frame) {
    const auto& text = detailInputTestView();
    text->setFont(platform::Font::systemFont(kFontSize));
    text->setBackgroundColor(platform::Color::white());
    text->layer().borderWidth = 1;
    text->layer().borderColor = colorWithHexString("dddddd");
    styleButton(*cancelButton(), kCancelTitle);
    styleButton(*commitButton(), kCommitTitle);
    // Both lambdas capture this and call the same handlers a direct button hookup would; the
    // sender argument is ignored by both.
    setActions([this] { cancelBtnAction(*cancelButton()); }, [this] { commitBtnAction(*commitButton()); });
}

void NewsDetailInputView::cancelBtnAction(platform::Button& /*sender*/) {
    // The delegate is held weakly, so once its owner is gone lock yields null and the tap does
    // nothing.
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
