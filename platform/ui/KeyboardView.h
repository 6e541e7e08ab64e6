#pragma once

#include <string>

#include "platform/ui/TextInput.h"
#include "platform/ui/View.h"

namespace platform {

// The picture of the on-screen keyboard, in the layout the field being edited asks for:
// - letters: rows of letter keys in a phone layout, shift and delete beside the last letter row,
//   then "123", a space bar and return;
// - numbers and punctuation: the same with digits and punctuation marks, "#+=" and "ABC";
// - number pad: the digits 1 to 9 with their letters (2 "ABC" ... 9 "WXYZ") in three columns,
//   then 0 in the middle of the last row with delete at its right;
// - phone pad: the number pad with "+*#" at the left of 0.
// It draws itself in its bounds (the keyboard's height, the screen's width) on a light grey
// ground and takes no touches; the renderer puts it over a window's content while a field of
// that window is first responder, outside any view tree.
class KeyboardView : public View {
public:
    enum class Kind { Letters, NumbersAndPunctuation, NumberPad, PhonePad };

    explicit KeyboardView(Rect frame = {}, Kind kind = Kind::Letters);

    // The keyboard a field of that keyboard type brings up.
    static Kind kindFor(KeyboardType type);
    // "letters", "numbers and punctuation", "number pad" or "phone pad".
    static std::string nameOf(Kind kind);

    Kind kind() const { return kind_; }

    void draw(Painter& painter) const override;

protected:
    // kind="NAME", the kind by name.
    std::string descriptionDetails() const override;

private:
    void drawCharacterKeys(Painter& painter) const;
    void drawPad(Painter& painter) const;

    Kind kind_;
};

}  // namespace platform
