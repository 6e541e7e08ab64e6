/*
 * Builds the like and dislike head of the comments. create makes a white 320 x 100 view holding a
 * grey 290 x 80 panel at (15, 10), then calls addReaction twice. Each call adds a button with a
 * normal and a selected image, wired to its function, plus a label centred under the button. The
 * destructor removes the button targets that were registered with this.
 */
#include "src/UI/News/NewsReactionPanel.h"

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "src/UI/Base/ColorHex.h"

namespace marlevo {

namespace {

constexpr char kReactionLike[] = "赞";
constexpr char kReactionDislike[] = "踩";
constexpr double kReactionPanelX = 15;
constexpr double kReactionPanelY = 10;
constexpr double kReactionPanelWidth = 290;
constexpr double kReactionPanelHeight = 80;
constexpr char kReactionPanelColour[] = "f5f5f5";
constexpr double kReactionButtonWidth = 43;
constexpr double kReactionButtonHeight = 41.5;
constexpr double kReactionButtonY = 10;
constexpr double kReactionCountWidth = 50;
constexpr double kReactionCountHeight = 15;
constexpr double kReactionCountBelow = 11;
constexpr char kReactionCountColour[] = "a0a0a0";

}  // namespace

std::shared_ptr<NewsReactionPanel> NewsReactionPanel::create(std::function<void()> like,
                                                             std::function<void()> dislike) {
    auto head = platform::View::make<NewsReactionPanel>(platform::Rect(0, 0, kWidth, kHeight));
    head->setBackgroundColor(platform::Color::white());
    auto panel = platform::View::make<platform::View>(
        platform::Rect(kReactionPanelX, kReactionPanelY, kReactionPanelWidth, kReactionPanelHeight));
    panel->setBackgroundColor(colorWithHexString(kReactionPanelColour));
    head->addSubview(panel);
    // The spacing is (290 - 2 x 43) / 3 = 68, giving three equal gaps: 68 + 43 + 68 + 43 + 68 =
    // 290.
    const double spacing = (kReactionPanelWidth - 2 * kReactionButtonWidth) / 3;
    head->addReaction(*panel, spacing, "zan_button_normal", "zan_button_selected", kReactionLike,
                      head->likeButton_, head->likeLabel_, std::move(like));
    // This call needs likeButton_ from the first call. The dislike button starts at x 68 + 111
    // (likeButton_'s maxX) = 179.
    head->addReaction(*panel, spacing + head->likeButton_->frame().maxX(), "cai_button_normal",
                      "cai_button_selected", kReactionDislike, head->dislikeButton_, head->dislikeLabel_,
                      std::move(dislike));
    return head;
}

NewsReactionPanel::NewsReactionPanel(platform::Rect frame) : View(frame) {}

NewsReactionPanel::~NewsReactionPanel() {
    // A panel built with the constructor alone has null buttons, so each one is checked before
    // removing its target.
    for (const auto& button : {likeButton_, dislikeButton_}) {
        if (button) {
            button->removeTarget(this);
        }
    }
}

void NewsReactionPanel::addReaction(platform::View& panel, double x, const char* normal, const char* selected,
                                    const char* title, std::shared_ptr<platform::Button>& button,
                                    std::shared_ptr<platform::Label>& label, std::function<void()> action) {
    // The button and label references are the members passed in, so these assignments fill
    // likeButton_/likeLabel_ or dislikeButton_/dislikeLabel_.
    button = platform::View::make<platform::Button>(
        platform::Rect(x, kReactionButtonY, kReactionButtonWidth, kReactionButtonHeight));
    button->setBackgroundImage(std::string_view(normal));
    button->setBackgroundImage(std::string_view(selected), platform::ControlStateSelected);
    button->addTarget(
        this,
        [action = std::move(action)](platform::Control&) {
            // An empty function makes the tap do nothing. The lambda holds only the action and
            // does not hold the panel.
            if (action) {
                action();
            }
        },
        platform::ControlEventTouchUpInside);
    panel.addSubview(button);
    label = platform::View::make<platform::Label>(
        platform::Rect(0, 0, kReactionCountWidth, kReactionCountHeight));
    // The label centre is at y 10 + 41.5 + 11 = 62.5, so the 15-point label spans 55 to 70 inside
    // the 80-point panel.
    label->setCenter(platform::Point(button->frame().midX(), button->frame().maxY() + kReactionCountBelow));
    label->setText(title);
    label->setTextAlignment(platform::TextAlignment::Center);
    label->setTextColor(colorWithHexString(kReactionCountColour));
    // Having no background lets the panel's grey show through behind the text.
    label->setBackgroundColor(std::nullopt);
    panel.addSubview(label);
}

}  // namespace marlevo
