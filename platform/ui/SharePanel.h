#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/View.h"

namespace platform {

class Button;
class Label;
class SharePanelButton;

// A panel of icon buttons that rises from the bottom of the view it covers, over a dimmed layer:
// a title, the buttons in the order added (so many a line), and a cancel button "取 消". A tap on
// an icon button runs its handler, then closes the panel; "取 消" and a tap on the dimmed layer
// close it. The panel lies over the covered view's window (or the view, when it is in no window)
// while shown; whoever made it keeps it and may show it again.
class SharePanel : public View {
public:
    static constexpr char kCancelTitle[] = "取 消";
    static constexpr int kDefaultButtonsPerLine = 4;

    SharePanel(std::string title, std::weak_ptr<View> coveredView);
    ~SharePanel() override;

    const std::string& title() const;
    // The colour of the panel itself (the layer around it stays dimmed).
    void setPanelColor(Color color);
    std::optional<Color> panelColor() const;
    int buttonsPerLine() const { return buttonsPerLine_; }
    void setButtonsPerLine(int count);
    void addButton(std::shared_ptr<SharePanelButton> button);
    const std::vector<std::shared_ptr<SharePanelButton>>& buttons() const { return buttons_; }
    const std::shared_ptr<Button>& cancelButton() const { return cancelButton_; }

    void show();
    void close();
    bool isShown() const { return superview() != nullptr; }
    // The titles of its buttons as they show, the cancel button's last.
    std::vector<std::string> buttonTitles() const;
    // Test and console driver: a tap on the button that shows the title (the cancel button's
    // included). False (and nothing happens) when the panel is not shown or has no such button.
    bool pressButton(const std::string& title);
    // The front-most share panel shown over the view (one of its subviews), or nullptr.
    static std::shared_ptr<SharePanel> shownOver(const View& host);

    void layoutSubviews() override;
    bool isOverlay() const override { return true; }
    // A tap on the dimmed layer closes the panel.
    std::optional<TapResult> acceptTap() override;
    // "!! 更多  [QQ好友]  [微信好友]  [取 消]".
    void describeOnScreen(ScreenDescription& screen) const override;

private:
    std::weak_ptr<View> coveredView_;
    std::shared_ptr<View> sheet_;
    std::shared_ptr<Label> titleLabel_;
    std::shared_ptr<Button> cancelButton_;
    std::vector<std::shared_ptr<SharePanelButton>> buttons_;
    int buttonsPerLine_ = kDefaultButtonsPerLine;
};

}  // namespace platform
