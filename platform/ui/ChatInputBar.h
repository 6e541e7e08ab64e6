#pragma once

#include <memory>
#include <string>

#include "platform/ui/View.h"

namespace platform {

class Button;
class ImageView;
class TextField;

// The bar under a chat: a camera button on the left, the text field, and the send button on the
// right, which is enabled only while the field's text, trimmed of white space and line breaks at
// both ends, is not empty.
class ChatInputBar : public View {
public:
    static constexpr double kHeight = 44;
    static constexpr char kBackgroundImage[] = "chat_input_bar";
    static constexpr char kCameraImage[] = "chat_camera";
    static constexpr char kDefaultSendTitle[] = "Send";

    explicit ChatInputBar(Rect frame = {});
    ~ChatInputBar() override;

    const std::shared_ptr<Button>& cameraButton() const { return cameraButton_; }
    const std::shared_ptr<TextField>& textField() const { return textField_; }
    const std::shared_ptr<Button>& sendButton() const { return sendButton_; }

    // The field's text trimmed of white space and line breaks (ASCII and Unicode) at both ends.
    std::string trimmedText() const;
    static std::string trimmed(const std::string& text);
    // Enables the send button by the field's text; the bar calls it on every edit.
    void updateSendButton();

    void layoutSubviews() override;

private:
    std::shared_ptr<ImageView> background_;
    std::shared_ptr<Button> cameraButton_;
    std::shared_ptr<TextField> textField_;
    std::shared_ptr<Button> sendButton_;
};

}  // namespace platform
