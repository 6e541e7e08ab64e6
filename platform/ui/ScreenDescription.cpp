/*
 * Builds the screen's text line by line as views call back into it from describeOnScreen. describe
 * skips hidden or transparent views and defers overlays until describeScreen has finished the main
 * tree. buttonInRow merges buttons that share a superview and top edge into one line, and panel
 * keeps a single line for the latest alert or sheet given. Every line passes through escaped,
 * which turns control, C1 and reordering characters into visible escapes.
 */
#include "platform/ui/ScreenDescription.h"

#include <algorithm>

#include "platform/ui/ScreenLookup.h"
#include "platform/ui/View.h"

namespace platform {

namespace {

// Views fainter than this count as not shown, as in hit testing.

// A character that changes the order or the lines in which the terminal shows the text after it,
// and how many bytes of UTF-8 it takes.
struct ReorderingMark {
    char32_t character = 0;
    std::size_t length = 0;
};

// The reordering character at the start of the text, else none (length 0): the Arabic letter
// mark (U+061C), the left-to-right and right-to-left marks (U+200E, U+200F), the line and
// paragraph separators (U+2028, U+2029), the embeddings and overrides (U+202A to U+202E) and the
// isolates (U+2066 to U+2069).
ReorderingMark reorderingMark(std::string_view text) {
    // U+061C takes two bytes in UTF-8, so it is matched apart from the three-byte marks below.
    if (text.size() >= 2 && static_cast<unsigned char>(text[0]) == 0xD8 &&
        static_cast<unsigned char>(text[1]) == 0x9C) {
        return {0x061C, 2};
    }
    // Every other mark is a three-byte sequence led by 0xE2.
    if (text.size() < 3 || static_cast<unsigned char>(text[0]) != 0xE2) {
        return {};
    }
    const auto second = static_cast<unsigned char>(text[1]);
    const auto third = static_cast<unsigned char>(text[2]);
    // Only second bytes 0x80 and 0x81 are accepted, covering U+2000 to U+207F, and the third byte
    // must be a continuation byte.
    if ((second != 0x80 && second != 0x81) || third < 0x80 || third > 0xBF) {
        return {};
    }
    // The lead byte contributes 0x2000, then six bits come from each continuation byte: E2 80 AE
    // gives 0x2000 + 0x2E, which is U+202E.
    const char32_t character = 0x2000 + ((second & 0x3Fu) << 6) + (third & 0x3Fu);
    const bool reorders = character == 0x200E || character == 0x200F ||
                          (character >= 0x2028 && character <= 0x202E) ||
                          (character >= 0x2066 && character <= 0x2069);
    return reorders ? ReorderingMark{character, 3} : ReorderingMark{};
}

}  // namespace

ScreenDescription::ScreenDescription(ScreenLookup& lookup) : lookup_(lookup) {}

bool ScreenDescription::isShown(const View& view) {
    // Only the view's own flags are read, not those of its ancestors.
    return !view.isHidden() && view.alpha() >= ScreenDescription::kMinimumVisibleAlpha;
}

bool ScreenDescription::shows(const View& view) const {
    // Hit testing skips overlays here, so a screen covered by an alert still shows.
    return lookup_.isOnScreenUnderOverlays(view);
}

void ScreenDescription::describeScreen(const View& root) {
    describe(root);
    // Overlays found while describing an overlay wait no longer.
    for (std::size_t i = 0; i < overlays_.size(); ++i) {
        // Indexed rather than iterated: describeOnScreen can push further overlays, which may
        // reallocate the vector, and those are described in this same pass.
        overlays_[i]->describeOnScreen(*this);
    }
    // Cleared so a later describeScreen on the same object does not repeat them.
    overlays_.clear();
}

void ScreenDescription::describe(const View& view) {
    if (!isShown(view)) {
        return;
    }
    if (view.isOverlay()) {
        // An overlay and its subviews are described only after the whole tree, so they come after
        // the screen they cover.
        overlays_.push_back(&view);
        return;
    }
    view.describeOnScreen(*this);
}

void ScreenDescription::describeSubviews(const View& view) {
    for (const auto& subview : view.subviews()) {
        // Two passes: those described before their siblings come first, and tree order is kept
        // within each group.
        if (subview->isDescribedBeforeSiblings()) {
            describe(*subview);
        }
    }
    for (const auto& subview : view.subviews()) {
        if (!subview->isDescribedBeforeSiblings()) {
            describe(*subview);
        }
    }
}

void ScreenDescription::line(std::string text) {
    lines_.push_back(escaped(text));
    // Any plain line ends a button row, so a later button starts a fresh line.
    lastButtonRow_ = nullptr;
}

void ScreenDescription::buttonInRow(const View& button, std::string text) {
    const double y = button.frame().y();
    // A new row starts when none is open, the superview differs, or the top edge differs at all,
    // since y is compared exactly.
    if (lastButtonRow_ == nullptr || lastButtonRow_ != button.superview() || lastButtonY_ != y) {
        // line({}) pushes an empty placeholder and resets lastButtonRow_, so the row fields are
        // set after it.
        line({});
        lastButtonRow_ = button.superview();
        lastButtonY_ = y;
        rowButtons_.clear();
    }
    rowButtons_.emplace_back(button.frame().x(), escaped(text));
    // stable_sort keeps buttons with equal left edges in the order they were added; the whole row
    // line is rebuilt on each button.
    std::stable_sort(rowButtons_.begin(), rowButtons_.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> texts;
    for (const auto& entry : rowButtons_) {
        texts.push_back(entry.second);
    }
    lines_.back() = joined(texts, "  ");
}

void ScreenDescription::panel(const View& panel, std::string text) {
    if (panelLine_) {
        // The previous panel line is erased so only the latest panel given stays, and its line
        // moves to the end.
        lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(*panelLine_));
    }
    line(std::move(text));
    panelLine_ = lines_.size() - 1;
    frontPanel_ = &panel;
}

std::string ScreenDescription::text() const {
    std::string out;
    for (const auto& line : lines_) {
        out += line + "\n";
    }
    return out;
}

std::string ScreenDescription::escaped(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // Newline, tab and carriage return get short escapes; other C0 controls and DEL become \x
        // plus two lowercase hex digits, so ESC gives \x1b.
        if (byte == '\n') {
            out += "\\n";
        } else if (byte == '\t') {
            out += "\\t";
        } else if (byte == '\r') {
            out += "\\r";
        } else if (byte < 0x20 || byte == 0x7F) {
            out += "\\x";
            out += kHex[byte >> 4];
            out += kHex[byte & 0xF];
        } else if (byte == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
            // The C1 controls (U+0080 to U+009F) act on terminals too.
            const auto control = static_cast<unsigned char>(text[i + 1]);
            out += "\\u00";
            out += kHex[control >> 4];
            out += kHex[control & 0xF];
            ++i;
        } else if (const ReorderingMark mark = reorderingMark(text.substr(i)); mark.length != 0) {
            out += "\\u";
            for (int shift = 12; shift >= 0; shift -= 4) {
                out += kHex[(mark.character >> shift) & 0xF];
            }
            i += mark.length - 1;
        } else {
            // Every other byte, including the rest of UTF-8, is copied unchanged.
            out += static_cast<char>(byte);
        }
    }
    return out;
}

std::string ScreenDescription::withTag(std::string text, const View& view) {
    if (view.tag() != 0) {
        // Tag 0 counts as no tag; an empty text gives "#7" with no leading space.
        text += (text.empty() ? "#" : " #") + std::to_string(view.tag());
    }
    return text;
}

std::string ScreenDescription::joined(const std::vector<std::string>& parts, const std::string& separator) {
    std::string out;
    for (const auto& part : parts) {
        // The separator goes before a part only once out is non-empty, so leading empty parts add
        // no separator.
        out += (out.empty() ? "" : separator) + part;
    }
    return out;
}

}  // namespace platform
