// Where the prompt "marlevo> " (nine columns) and a line typed after it fall on a terminal 20
// columns wide, row and column of the cursor and of the line's end.

#include "tools/marlevo/LineLayout.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace marlevo::console {
namespace {

struct LaidOut {
    const char* what;
    std::wstring line;
    std::size_t cursor;
    LineLayout::Place cursorAt;
    LineLayout::Place endAt;
};

TEST(LineLayoutTest, ThePromptAndTheLineRowByRow) {
    // wcwidth knows wide characters in a UTF-8 locale only.
    ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    const LaidOut cases[] = {
        {"an empty line", L"", 0, {0, 9}, {0, 9}},
        {"a line that fits", L"tab 1", 5, {0, 14}, {0, 14}},
        {"the cursor at the start of a line", L"tab 1", 0, {0, 9}, {0, 14}},
        {"a line that fills the row exactly", L"aaaaaaaaaaa", 11, {1, 0}, {1, 0}},
        {"a line one past the row", L"aaaaaaaaaaaa", 12, {1, 1}, {1, 1}},
        {"three rows", std::wstring(45, L'q'), 45, {2, 14}, {2, 14}},
        {"the cursor on the second row", std::wstring(45, L'q'), 20, {1, 9}, {2, 14}},
        {"wide characters that fit", L"资讯", 2, {0, 13}, {0, 13}},
        // Five take columns 9 to 18; the sixth does not fit in column 19 and starts the next row.
        {"a wide character that does not fit", L"资资资资资资", 6, {1, 2}, {1, 2}},
        {"the cursor on it", L"资资资资资资", 5, {1, 0}, {1, 2}},
        {"a control character as ^A",
         L"a\x01"
         L"b",
         3,
         {0, 13},
         {0, 13}},
        {"a tab to column 16", L"a\tb", 3, {0, 17}, {0, 17}},
    };
    for (const LaidOut& c : cases) {
        const LineLayout layout(L"marlevo> ", c.line, c.cursor, 20);
        EXPECT_EQ(layout.cursor().row, c.cursorAt.row) << c.what;
        EXPECT_EQ(layout.cursor().column, c.cursorAt.column) << c.what;
        EXPECT_EQ(layout.end().row, c.endAt.row) << c.what;
        EXPECT_EQ(layout.end().column, c.endAt.column) << c.what;
    }
}

}  // namespace
}  // namespace marlevo::console
