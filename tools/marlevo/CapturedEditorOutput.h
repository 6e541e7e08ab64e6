#pragma once

#include <histedit.h>

#include <cstdio>
#include <string>

namespace marlevo::console {

// What the line editor draws while this object lives, held back from the terminal: the editor
// writes to a buffer in memory, and to standard output again once take() or the end of this
// object has given the buffer back. The caller then writes what was drawn, or draws otherwise.
class CapturedEditorOutput {
public:
    explicit CapturedEditorOutput(EditLine* editLine);
    ~CapturedEditorOutput();
    CapturedEditorOutput(const CapturedEditorOutput&) = delete;
    CapturedEditorOutput& operator=(const CapturedEditorOutput&) = delete;

    // Whether the editor's drawing is held back (a buffer could be made).
    bool capturing() const { return buffer_ != nullptr; }
    // Whether the editor has drawn something that is held back.
    bool holdsDrawing();
    // What was drawn; the editor writes to standard output again.
    std::string take();

private:
    EditLine* editLine_;
    std::FILE* buffer_ = nullptr;
    char* bytes_ = nullptr;
    std::size_t size_ = 0;
};

}  // namespace marlevo::console
