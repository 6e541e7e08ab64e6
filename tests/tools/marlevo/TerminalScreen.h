#pragma once

#include <string>
#include <string_view>
#include <vector>

struct VTerm;

namespace marlevo::console::programtest {

// What a person sees on a terminal: the bytes a program prints played on a terminal emulator
// (libvterm, as an xterm in UTF-8) of a given size, read back as rows of text.
class TerminalScreen {
public:
    TerminalScreen(int rows, int columns);
    ~TerminalScreen();
    TerminalScreen(const TerminalScreen&) = delete;
    TerminalScreen& operator=(const TerminalScreen&) = delete;

    void play(std::string_view bytes);
    // The window made this size, as a person drags it: rows cut, none rewrapped.
    void resize(int rows, int columns);
    // Each row's text (UTF-8), without the blanks at its end.
    std::vector<std::string> rows() const;
    // The row the cursor is on.
    int cursorRow() const;

private:
    VTerm* terminal_;
    int rows_;
    int columns_;
};

}  // namespace marlevo::console::programtest
