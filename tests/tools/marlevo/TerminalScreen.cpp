/*
 * Plays a program's output bytes on a libvterm terminal of a given size and reads the screen back
 * as trimmed UTF-8 rows and a cursor row. rows_ and columns_ mirror the terminal's size, and
 * rows() reads by them, so resize must update both.
 */
#include "tests/tools/marlevo/TerminalScreen.h"

#include <vterm.h>

namespace marlevo::console::programtest {

TerminalScreen::TerminalScreen(int rows, int columns)
    : terminal_(vterm_new(rows, columns)), rows_(rows), columns_(columns) {
    vterm_set_utf8(terminal_, 1);
    vterm_screen_reset(vterm_obtain_screen(terminal_), 1);
}

TerminalScreen::~TerminalScreen() {
    // The object is the sole owner of the VTerm, because copying is deleted.
    vterm_free(terminal_);
}

void TerminalScreen::play(std::string_view bytes) {
    vterm_input_write(terminal_, bytes.data(), bytes.size());
}

void TerminalScreen::resize(int rows, int columns) {
    rows_ = rows;
    columns_ = columns;
    vterm_set_size(terminal_, rows, columns);
}

std::vector<std::string> TerminalScreen::rows() const {
    std::vector<std::string> texts;
    const VTermScreen* screen = vterm_obtain_screen(terminal_);
    // A cell holds a character of up to 4 bytes, and a few combining ones.
    std::string text(static_cast<std::size_t>(columns_) * 4 * 6, '\0');
    for (int row = 0; row < rows_; ++row) {
        const VTermRect rect{row, row + 1, 0, columns_};
        const std::size_t length = vterm_screen_get_text(screen, text.data(), text.size(), rect);
        std::string line = text.substr(0, length);
        // On an all-blank row, find_last_not_of returns npos, and npos + 1 wraps to 0, so the row
        // becomes empty.
        line.erase(line.find_last_not_of(' ') + 1);
        texts.push_back(std::move(line));
    }
    return texts;
}

int TerminalScreen::cursorRow() const {
    // position is zeroed before the call. The row returned counts from 0 at the top.
    VTermPos position{};
    vterm_state_get_cursorpos(vterm_obtain_state(terminal_), &position);
    return position.row;
}

}  // namespace marlevo::console::programtest
