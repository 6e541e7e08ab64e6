/*
 * Builds a bottom sheet of icon buttons over a dimmed overlay that covers its host, and handles
 * showing, closing and laying it out. The constructor assembles the sheet with its title and
 * cancel button and wires cancel to close. addButton gives each SharePanelButton a callback that
 * closes the panel after the button's own handler has run. show attaches the panel over the
 * covered view's window, or over the view itself, and lays it out at once; close detaches it, and
 * "shown" means no more than having a superview. pressButton and describeOnScreen let tests and
 * the console drive the panel and read it.
 */
#include "platform/ui/SharePanel.h"

#include <algorithm>

#include "platform/foundation/BindWeak.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScreenDescription.h"
#include "platform/ui/SharePanelButton.h"
#include "platform/ui/Window.h"

namespace platform {

namespace {

// Heights and margins that layoutSubviews adds up, top to bottom, to size the sheet.
constexpr double kPanelTitleHeight = 40;
constexpr double kLineGap = 10;
constexpr double kCancelHeight = 40;
constexpr double kCancelMargin = 15;

// The panel under the buttons: a tap on it (between the buttons) does nothing.
class PanelSheet : public View {
public:
    using View::View;
    std::optional<TapResult> acceptTap() override { return TapResult{true, {}}; }
};

}  // namespace

SharePanel::SharePanel(std::string title, std::weak_ptr<View> coveredView)
    : coveredView_(std::move(coveredView)),
      sheet_(View::make<PanelSheet>()),
      titleLabel_(View::make<Label>()),
      cancelButton_(View::make<Button>()) {
    // The panel's own background is the dimmed layer, 40% black over the whole host; only the
    // sheet is opaque.
    setBackgroundColor(Color(0, 0, 0, 0.4));
    sheet_->setBackgroundColor(Color::white());
    titleLabel_->setText(std::move(title));
    titleLabel_->setFont(Font::systemFont(16));
    titleLabel_->setTextColor(Color::fromBytes(80, 80, 80));
    titleLabel_->setTextAlignment(TextAlignment::Center);
    cancelButton_->setTitle(std::string(kCancelTitle));
    cancelButton_->setTitleColor(Color::fromBytes(80, 80, 80));
    cancelButton_->setBackgroundColor(Color::white());
    cancelButton_->layer().cornerRadius = 4;
    cancelButton_->layer().borderWidth = 1;
    cancelButton_->layer().borderColor = Color::fromBytes(204, 204, 204);
    // The lambda captures a raw this; the destructor removes every target registered under this.
    cancelButton_->addTarget(
        this, [this](Control&) { close(); }, ControlEventTouchUpInside);
    addSubview(sheet_);
    sheet_->addSubview(titleLabel_);
    sheet_->addSubview(cancelButton_);
}

SharePanel::~SharePanel() {
    // Unregisters the cancel target whose lambda holds a raw this to the panel being destroyed.
    cancelButton_->removeTarget(this);
    for (const auto& button : buttons_) {
        // Buttons are shared and may outlive the panel, so their close callbacks are cleared.
        button->setTapped({});
    }
}

const std::string& SharePanel::title() const {
    return titleLabel_->text();
}

void SharePanel::setPanelColor(Color color) {
    sheet_->setBackgroundColor(color);
}

std::optional<Color> SharePanel::panelColor() const {
    return sheet_->backgroundColor();
}

void SharePanel::setButtonsPerLine(int count) {
    // Clamped to at least 1 so layoutSubviews never divides by zero: setButtonsPerLine(0) or (-3)
    // gives 1.
    buttonsPerLine_ = std::max(1, count);
    setNeedsLayout();
}

void SharePanel::addButton(std::shared_ptr<SharePanelButton> button) {
    // setTapped replaces any callback the button already had, so a button added to two panels
    // closes only the last one.
    button->setTapped(bindWeak(this, [](SharePanel& self) { self.close(); }));
    sheet_->addSubview(button);
    buttons_.push_back(std::move(button));
    setNeedsLayout();
}

void SharePanel::show() {
    // The covered view is held weakly: once it is gone, or while the panel already has a
    // superview, show does nothing.
    auto covered = coveredView_.lock();
    if (!covered || isShown()) {
        return;
    }
    // A covered view that is not yet in a window hosts the panel itself.
    View* host = covered->window() != nullptr ? static_cast<View*>(covered->window()) : covered.get();
    // The panel takes the host's full bounds so the dimmed layer covers it all, and is laid out
    // before it first appears.
    setFrame(host->bounds());
    host->addSubview(shared_from_this());
    layoutIfNeeded();
}

void SharePanel::close() {
    if (isShown()) {
        // removeFromSuperview may drop the last owner while close is still running, for instance
        // from the cancel button's handler.
        auto keep = shared_from_this();
        removeFromSuperview();
    }
}

std::vector<std::string> SharePanel::buttonTitles() const {
    std::vector<std::string> titles;
    for (const auto& button : buttons_) {
        titles.push_back(button->titleLabel().text());
    }
    titles.emplace_back(kCancelTitle);
    return titles;
}

bool SharePanel::pressButton(const std::string& title) {
    if (!isShown()) {
        return false;
    }
    // The cancel title is checked first, so an icon button with that same title can never be
    // pressed by title.
    if (title == kCancelTitle) {
        close();
        return true;
    }
    // With duplicate titles, the first button added wins.
    for (const auto& button : buttons_) {
        if (button->titleLabel().text() == title) {
            // The handler may drop the button's last owner.
            const std::shared_ptr<SharePanelButton> keep = button;
            // tap runs the handler and then closes the panel.
            keep->tap();
            return true;
        }
    }
    return false;
}

std::shared_ptr<SharePanel> SharePanel::shownOver(const View& host) {
    const auto& subviews = host.subviews();
    // The last subview is the front-most, so the search walks backwards and skips hidden panels.
    for (auto it = subviews.rbegin(); it != subviews.rend(); ++it) {
        if (auto panel = std::dynamic_pointer_cast<SharePanel>(*it); panel && !panel->isHidden()) {
            return panel;
        }
    }
    return nullptr;
}

void SharePanel::layoutSubviews() {
    const double width = bounds().width();
    const int perLine = buttonsPerLine_;
    // Ceiling division: 5 buttons at 4 a line gives (5+3)/4 = 2 lines, and no buttons gives 0
    // lines.
    const std::size_t lines =
        (buttons_.size() + static_cast<std::size_t>(perLine) - 1) / static_cast<std::size_t>(perLine);
    const double cellWidth = width / perLine;
    titleLabel_->setFrame(Rect(0, 0, width, kPanelTitleHeight));
    double y = kPanelTitleHeight;
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        const std::size_t column = i % static_cast<std::size_t>(perLine);
        const std::size_t line = i / static_cast<std::size_t>(perLine);
        // Each button is centred in its cell: a width of 320 at 4 a line gives cells 80 wide, so x
        // = 80*column + (80-70)/2 = 80*column + 5.
        const double x = cellWidth * static_cast<double>(column) + (cellWidth - SharePanelButton::kWidth) / 2;
        buttons_[i]->setFrame(Rect(x, y + static_cast<double>(line) * (SharePanelButton::kHeight + kLineGap),
                                   SharePanelButton::kWidth, SharePanelButton::kHeight));
    }
    // Skips past every line of buttons. Each line takes a button height plus a gap, the last line
    // included.
    y += static_cast<double>(lines) * (SharePanelButton::kHeight + kLineGap);
    cancelButton_->setFrame(Rect(kCancelMargin, y, width - 2 * kCancelMargin, kCancelHeight));
    y += kCancelHeight + kCancelMargin;
    // The sheet is as tall as its content and sits at the bottom. With one line of buttons: y = 40
    // + 94 = 134, plus 40 + 15 gives 189, so the sheet spans height-189 to height.
    sheet_->setFrame(Rect(0, bounds().height() - y, width, y));
}

std::optional<TapResult> SharePanel::acceptTap() {
    // Only taps outside the sheet reach this, because the sheet consumes its own taps; they close
    // the panel.
    close();
    return TapResult{true, {}};
}

void SharePanel::describeOnScreen(ScreenDescription& screen) const {
    // Says nothing unless the panel is attached and the screen description also counts it as
    // shown.
    if (!isShown() || !ScreenDescription::isShown(*this)) {
        return;
    }
    std::string text = "!! " + title();
    for (const auto& button : buttonTitles()) {
        text += "  [" + button + "]";
    }
    screen.panel(*this, text);
}

}  // namespace platform
