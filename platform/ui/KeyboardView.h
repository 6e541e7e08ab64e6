#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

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
// ground. It is no view of any tree: a window holds the one over it while a field of that window
// is first responder (Window::keyboard), the renderer draws it over the window's content and hit
// testing finds it in front of everything the window holds. A touch on one of its keys presses
// that key in the field being edited.
class KeyboardView : public View {
public:
    enum class Kind { Letters, NumbersAndPunctuation, NumberPad, PhonePad };

    // One key: what it does, where it lies in the keyboard's bounds and what is drawn on it.
    struct Key {
        enum class Role {
            // Types its label (a letter, a digit or a mark).
            Character,
            // Types a space.
            Space,
            Delete,
            Return,
            // Keys that change the keyboard's page or case; the stand-in keeps its one page.
            Shift,
            OtherPage,
            MoreSymbols,
            PhoneSymbols,
        };
        Role role;
        Rect frame;
        // Drawn on the key; empty for shift and delete, which show a sign.
        std::string_view label;
        // A pad digit's letters, drawn under it.
        std::string_view letters;
    };

    explicit KeyboardView(Rect frame = {}, Kind kind = Kind::Letters);

    // The keyboard a field of that keyboard type brings up.
    static Kind kindFor(KeyboardType type);
    // "letters", "numbers and punctuation", "number pad" or "phone pad".
    static std::string nameOf(Kind kind);

    Kind kind() const { return kind_; }
    void setKind(Kind kind) { kind_ = kind; }

    // The keys in the keyboard's bounds, in drawing order.
    std::vector<Key> keys() const;
    // The key at the point (in the keyboard's bounds); std::nullopt on the ground between keys.
    std::optional<Key> keyAt(Point point) const;
    // What a finger on the key does to the input: a character key or the space bar types its
    // text, delete takes the last character, return is the return key; the page and case keys
    // change nothing. False when the input refused the key.
    static bool press(const Key& key, TextInput& input);

    void draw(Painter& painter) const override;

protected:
    // kind="NAME", the kind by name.
    std::string descriptionDetails() const override;

private:
    std::vector<Key> characterKeys() const;
    std::vector<Key> padKeys() const;

    Kind kind_;
};

}  // namespace platform
