#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/TextInput.h"

namespace platform {

class TextView;

// What a text view asks and tells its delegate. The questions answer std::nullopt by default,
// which means "not answered": the view then goes ahead.
class TextViewDelegate {
public:
    virtual ~TextViewDelegate() = default;

    virtual std::optional<bool> shouldBeginEditing(TextView&) { return std::nullopt; }
    virtual void didBeginEditing(TextView&) {}
    virtual std::optional<bool> shouldEndEditing(TextView&) { return std::nullopt; }
    virtual void didEndEditing(TextView&) {}
    virtual std::optional<bool> shouldChangeTextInRange(TextView&, TextRange, const std::string&) {
        return std::nullopt;
    }
    virtual void didChange(TextView&) {}
};

// A multi-line text input. The return key types a line break, through should-change like any
// other character. It becomes first responder only while editable. Its text keeps an inner margin
// from its edges (8 points a side, as the one-line fields of the screens keep their text 8 points
// in), and while it is first responder it draws its caret, a blue bar 2 points wide and a line of
// its font high, just after the end of its text (in an empty view, where its text will begin).
// Its text shows only inside it: lines past its bottom margin are out of sight, and while it is
// edited the text scrolls up so that the caret's line, the last, stays in view.
class TextView : public TextInput {
public:
    static constexpr EdgeInsets kDefaultTextInset{8, 8, 8, 8};

    using TextInput::TextInput;

    const EdgeInsets& textInset() const { return textInset_; }
    void setTextInset(EdgeInsets inset) { textInset_ = inset; }

    // Not kept alive by the view.
    void setDelegate(std::weak_ptr<TextViewDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<TextViewDelegate> delegate() const { return delegate_.lock(); }

    bool isEditable() const { return editable_; }
    // Making it read-only ends its editing.
    void setEditable(bool editable);

    bool canBecomeFirstResponder() const override;
    bool pressReturn() override;

    // The text wrapped within size.width (no limit when it is 0 or less).
    Size sizeThatFits(Size size) const override;

    void draw(Painter& painter) const override;

protected:
    std::optional<bool> askShouldBeginEditing() override;
    std::optional<bool> askShouldEndEditing() override;
    std::optional<bool> askShouldChange(TextRange range, const std::string& replacement) override;
    void tellDidBeginEditing() override;
    void tellDidEndEditing() override;
    void tellDidChange() override;

private:
    std::weak_ptr<TextViewDelegate> delegate_;
    bool editable_ = true;
    EdgeInsets textInset_ = kDefaultTextInset;
};

}  // namespace platform
