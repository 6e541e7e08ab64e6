#include "tools/marlevo/LineLayout.h"

#include <algorithm>
#include <cwchar>
#include <cwctype>

namespace marlevo::console {

namespace {

// What a character that is not printable shows as: "\U+XXXX", or "\U+XXXXX" past the 16-bit range.
constexpr int kUnprintableWidth = 7;
constexpr int kWideUnprintableWidth = 8;
constexpr int kTabStop = 8;

}  // namespace

LineLayout::LineLayout(std::wstring_view prompt, std::wstring_view line, std::size_t cursor, int columns)
    : columns_(std::max(columns, 2)) {
    for (const wchar_t character : prompt) {
        add(character);
    }
    bool cursorSeen = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (i == cursor) {
            cursor_ = at_;
            // A wide character that does not fit shows, and has the cursor, at the next row's start.
            const int width = ::wcwidth(line[i]);
            if (width > 1 && at_.column + width > columns_) {
                cursor_ = Place{at_.row + 1, 0};
            }
            cursorSeen = true;
        }
        add(line[i]);
    }
    end_ = at_;
    if (!cursorSeen) {
        cursor_ = end_;
    }
}

void LineLayout::put(int width) {
    while (at_.column + width > columns_) {
        put(1);
    }
    at_.column += width;
    if (at_.column >= columns_) {
        at_ = Place{at_.row + 1, 0};
    }
}

void LineLayout::add(wchar_t character) {
    if (character == L'\t') {
        do {
            put(1);
        } while (at_.column % kTabStop != 0);
    } else if (character == L'\n') {
        at_ = Place{at_.row + 1, 0};
    } else if (character < 0x20 || character == 0x7f) {
        put(1);
        put(1);
    } else if (std::iswprint(static_cast<std::wint_t>(character)) != 0) {
        put(std::max(::wcwidth(character), 0));
    } else {
        const int shown = character > 0xffff ? kWideUnprintableWidth : kUnprintableWidth;
        for (int i = 0; i < shown; ++i) {
            put(1);
        }
    }
}

}  // namespace marlevo::console
