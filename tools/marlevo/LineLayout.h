#pragma once

#include <cstddef>
#include <string_view>

namespace marlevo::console {

// Where the prompt and the line typed after it fall on a terminal of a given width, row by row,
// as the line editor lays them out: a character that does not fit at the end of a row goes to the
// next (a wide one leaves a blank behind), a row that is full moves on to the next, a control
// character shows as two (^X), a tab runs to the next multiple of eight and a character that is
// not printable shows as \U+XXXX. Rows count from the prompt's row, columns from 0.
class LineLayout {
public:
    struct Place {
        int row = 0;
        int column = 0;
    };

    LineLayout(std::wstring_view prompt, std::wstring_view line, std::size_t cursor, int columns);

    // Where the cursor is.
    Place cursor() const { return cursor_; }
    // Where the line ends: the place after its last character.
    Place end() const { return end_; }

private:
    // Takes a character of the given width at the current place.
    void put(int width);
    void add(wchar_t character);

    int columns_;
    Place at_;
    Place cursor_;
    Place end_;
};

}  // namespace marlevo::console
