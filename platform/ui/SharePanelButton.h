#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/View.h"

namespace platform {

class Button;
class Label;

// One icon button of a share panel: an image button over a title label, and the handler a tap
// runs. The image (and the pressed image, for the highlighted state) is set on the image button;
// image and title may change while the button lives.
class SharePanelButton : public View {
public:
    static constexpr double kWidth = 70;
    static constexpr double kHeight = 84;
    static constexpr double kIconSize = 57;

    SharePanelButton(std::string title, const std::string& imageName, std::function<void()> handler);
    ~SharePanelButton() override;

    Button& imageButton() { return *imageButton_; }
    Label& titleLabel() { return *titleLabel_; }
    const Label& titleLabel() const { return *titleLabel_; }

    // Runs the handler, then tells the panel (which closes).
    void tap();
    // Set by the panel the button is added to.
    void setTapped(std::function<void()> tapped) { tapped_ = std::move(tapped); }

    void layoutSubviews() override;
    std::optional<TapResult> acceptTap() override;
    // The title, as the console taps it.
    std::vector<std::string> shownTexts() const override;

private:
    std::shared_ptr<Button> imageButton_;
    std::shared_ptr<Label> titleLabel_;
    std::function<void()> handler_;
    std::function<void()> tapped_;
};

}  // namespace platform
