/*
 * Builds the tool bar under the article. create lays out a 320 x 49 bar with the input button on
 * the left and the page toggle on the right, sets the toggle's title, then calls awakeFromNib to
 * apply the stretchable backgrounds, fonts and colours. The constructor makes both buttons and
 * registers touch-up-inside targets keyed by this; the destructor removes them. Each tap is
 * forwarded to the weakly held delegate, and nothing happens when the delegate is gone.
 */
#include "src/UI/News/NewsDetailToolsView.h"

#include "platform/ui/Button.h"
#include "platform/ui/Picture.h"
#include "src/UI/Base/ColorHex.h"

namespace marlevo {

namespace {

constexpr char kToggleBackground[] = "inputToo_foot-btn";
constexpr char kInputBackground[] = "inputToo_foot-input";
constexpr char kInputTitleColour[] = "afafaf";
constexpr char kBarColour[] = "f3f3f3";
constexpr char kInputFont[] = "Helvetica";
constexpr double kInputFontSize = 15;
constexpr double kCaps = 6;
constexpr double kInputTitleRightInset = 120;

// Returns nullopt when no picture has that name. Otherwise it returns a stretchable copy with
// 6-point caps on every side, so the corners keep their shape as the button widens.
std::optional<platform::Picture> stretched(const char* name) {
    auto picture = platform::Picture::named(name);
    if (!picture) {
        return std::nullopt;
    }
    return picture->stretchable(platform::EdgeInsets{kCaps, kCaps, kCaps, kCaps});
}

}  // namespace

// The interface file "NewsDetailToolsView": the input button on the left, the toggle on the right.
std::shared_ptr<NewsDetailToolsView> NewsDetailToolsView::create() {
    auto bar = platform::View::make<NewsDetailToolsView>(platform::Rect(0, 0, 320, kHeight));
    bar->setBackgroundColor(colorWithHexString(kBarColour));
    // The input button spans x 8 to 242 and the toggle spans 250 to 312; both are 35 points tall,
    // from y 7 to 42 in the 49-point bar.
    bar->toolsInputButton_->setFrame(platform::Rect(8, 7, 234, 35));
    bar->toolsButton_->setFrame(platform::Rect(250, 7, 62, 35));
    bar->toolsButton_->setTitle(std::string(kToggleTitle));
    // awakeFromNib is private and is called only here. A bar made with the constructor alone has
    // no input title, no backgrounds and default colours.
    bar->awakeFromNib();
    return bar;
}

NewsDetailToolsView::NewsDetailToolsView(platform::Rect frame)
    : View(frame),
      toolsButton_(platform::View::make<platform::Button>()),
      toolsInputButton_(platform::View::make<platform::Button>()) {
    toolsInputButton_->addTarget(
        this, [this](platform::Control& sender) { textInputBtn(static_cast<platform::Button&>(sender)); },
        platform::ControlEventTouchUpInside);
    toolsButton_->addTarget(
        this, [this](platform::Control& sender) { toolsBtnAction(static_cast<platform::Button&>(sender)); },
        platform::ControlEventTouchUpInside);
    addSubview(toolsInputButton_);
    addSubview(toolsButton_);
}

NewsDetailToolsView::~NewsDetailToolsView() {
    // The target lambdas capture this. Removing the targets keyed by this stops a button still
    // held elsewhere from calling into a destroyed bar.
    toolsInputButton_->removeTarget(this);
    toolsButton_->removeTarget(this);
}

void NewsDetailToolsView::awakeFromNib() {
    toolsButton_->setBackgroundImage(stretched(kToggleBackground));
    toolsButton_->setTitleColor(platform::Color::white());
    toolsInputButton_->setTitle(std::string(kInputTitle));
    toolsInputButton_->titleLabel().setFont(platform::Font::named(kInputFont, kInputFontSize));
    toolsInputButton_->setTitleColor(colorWithHexString(kInputTitleColour));
    // The 120-point right inset leaves the title the left part of the 234-point button, so the
    // placeholder text sits toward the left.
    toolsInputButton_->setTitleEdgeInsets(platform::EdgeInsets{0, 0, 0, kInputTitleRightInset});
    toolsInputButton_->setBackgroundImage(stretched(kInputBackground));
}

void NewsDetailToolsView::textInputBtn(platform::Button& /*sender*/) {
    if (auto delegate = this->delegate()) {
        delegate->inputAction();
    }
}

// Unlike textInputBtn, this passes the tapped toggle itself on to the delegate.
void NewsDetailToolsView::toolsBtnAction(platform::Button& sender) {
    if (auto delegate = this->delegate()) {
        delegate->toolsBtnAction(sender);
    }
}

}  // namespace marlevo
