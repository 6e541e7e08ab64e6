#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Picture.h"
#include "platform/ui/TextInput.h"

namespace platform {

class TextField;

// What a text field asks and tells its delegate. The questions answer std::nullopt by default,
// which means "not answered": the field then goes ahead.
class TextFieldDelegate {
public:
    virtual ~TextFieldDelegate() = default;

    virtual std::optional<bool> shouldBeginEditing(TextField&) { return std::nullopt; }
    virtual void didBeginEditing(TextField&) {}
    virtual std::optional<bool> shouldEndEditing(TextField&) { return std::nullopt; }
    virtual void didEndEditing(TextField&) {}
    virtual std::optional<bool> shouldChangeCharactersInRange(TextField&, TextRange, const std::string&) {
        return std::nullopt;
    }
    virtual std::optional<bool> shouldReturn(TextField&) { return std::nullopt; }
};

enum class TextBorderStyle { None, Line, Bezel, RoundedRect };
enum class TextFieldViewMode { Never, WhileEditing, UnlessEditing, Always };

// A one-line text input. Besides its delegate it sends the control events editing-did-begin,
// editing-changed (after each change), editing-did-end and, for the return key,
// editing-did-end-on-exit. While it is first responder it draws its caret, a blue bar 2 points
// wide and a line of its font high, at the end of its text (in an empty field, where its text
// will begin by its alignment). Its text shows only inside it, between its side views: a text
// wider than that shows from its start, or, while it is edited, moved left so that its end and
// the caret show, whatever its alignment.
class TextField : public TextInput {
public:
    using TextInput::TextInput;

    // Not kept alive by the field.
    void setDelegate(std::weak_ptr<TextFieldDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<TextFieldDelegate> delegate() const { return delegate_.lock(); }

    TextBorderStyle borderStyle() const { return borderStyle_; }
    // A rounded field keeps its right view a few points inside its border.
    void setBorderStyle(TextBorderStyle style) {
        borderStyle_ = style;
        setNeedsLayout();
    }
    const std::optional<Picture>& background() const { return background_; }
    void setBackground(std::optional<Picture> picture) { background_ = std::move(picture); }

    // Views at the left and right ends, shown as their mode says, vertically centred.
    const std::shared_ptr<View>& leftView() const { return leftView_; }
    void setLeftView(std::shared_ptr<View> view);
    TextFieldViewMode leftViewMode() const { return leftViewMode_; }
    void setLeftViewMode(TextFieldViewMode mode);
    const std::shared_ptr<View>& rightView() const { return rightView_; }
    void setRightView(std::shared_ptr<View> view);
    TextFieldViewMode rightViewMode() const { return rightViewMode_; }
    void setRightViewMode(TextFieldViewMode mode);

    // Asks the delegate's should-return and, unless it answers no, sends editing-did-end-on-exit.
    // Returns the delegate's answer (true when it does not answer).
    bool pressReturn() override;

    // One line of the font.
    Size sizeThatFits(Size size) const override;
    void layoutSubviews() override;

    void draw(Painter& painter) const override;

protected:
    std::optional<bool> askShouldBeginEditing() override;
    std::optional<bool> askShouldEndEditing() override;
    std::optional<bool> askShouldChange(TextRange range, const std::string& replacement) override;
    void tellDidBeginEditing() override;
    void tellDidEndEditing() override;
    void tellDidChange() override;

private:
    void replaceSideView(std::shared_ptr<View>& slot, std::shared_ptr<View> view);
    // Where the text shows: between the side views shown and, when the field draws an edge,
    // inside it.
    Rect textRect() const;
    bool shows(TextFieldViewMode mode) const;

    std::weak_ptr<TextFieldDelegate> delegate_;
    TextBorderStyle borderStyle_ = TextBorderStyle::None;
    std::optional<Picture> background_;
    std::shared_ptr<View> leftView_;
    std::shared_ptr<View> rightView_;
    TextFieldViewMode leftViewMode_ = TextFieldViewMode::Never;
    TextFieldViewMode rightViewMode_ = TextFieldViewMode::Never;
};

}  // namespace platform
