/*
 * Points a libedit EditLine's output at an open_memstream buffer for the life of the object, then
 * hands the bytes back through take, which points the editor at stdout again. The destructor calls
 * take, so the redirect never outlives the object.
 */
#include "tools/marlevo/CapturedEditorOutput.h"

#include <cstdlib>

namespace marlevo::console {

namespace {

// The editor's output, by the number EL_SETFP knows it by.
constexpr int kEditorOutput = 1;

}  // namespace

CapturedEditorOutput::CapturedEditorOutput(EditLine* editLine) : editLine_(editLine) {
    // Flushed first, so what stdout already holds reaches the terminal before the editor's drawing
    // is held back.
    std::fflush(stdout);
    buffer_ = ::open_memstream(&bytes_, &size_);
    if (buffer_ != nullptr) {
        el_set(editLine_, EL_SETFP, kEditorOutput, buffer_);
    }
}

CapturedEditorOutput::~CapturedEditorOutput() {
    take();
}

bool CapturedEditorOutput::holdsDrawing() {
    // For a memstream, size_ is updated only by fflush or fclose, so it is flushed before size_ is
    // read.
    return buffer_ != nullptr && std::fflush(buffer_) == 0 && size_ > 0;
}

std::string CapturedEditorOutput::take() {
    if (buffer_ == nullptr) {
        return {};
    }
    el_set(editLine_, EL_SETFP, kEditorOutput, stdout);
    std::fclose(buffer_);
    buffer_ = nullptr;
    std::string drawn(bytes_ != nullptr ? bytes_ : "", size_);
    std::free(bytes_);
    bytes_ = nullptr;
    size_ = 0;
    return drawn;
}

}  // namespace marlevo::console
