// A menu's rows by section and index path, as the account screens' tables count and pick them.

#include <gtest/gtest.h>

#include "src/UI/User/UserCenterListTableViewCell.h"

namespace marlevo {
namespace {

TEST(UserCenterRow, RowsAreCountedAndPickedOnlyWhereTheMenuHasThem) {
    // A {} cell holds nothing, and the sections below count it as no row, so section 1 has one row
    // and section 2 has none.
    const UserCenterRow table[][2] = {
        {{"个人中心"}, {"我的收藏"}},
        {{"检测升级"}, {}},
        {{}, {}},
    };
    const std::vector<std::vector<platform::Value>> menu = UserCenterRow::sections(table);
    struct Case {
        int section;
        int rows;
    };
    // Sections before the first or past the last, here -1 and 3, count zero rows rather than
    // failing.
    for (const Case& c : std::vector<Case>{{-1, 0}, {0, 2}, {1, 1}, {2, 0}, {3, 0}}) {
        EXPECT_EQ(UserCenterRow::rowCount(menu, c.section), c.rows) << c.section;
    }
    struct Pick {
        platform::IndexPath at;
        const char* title;  // nullptr: none
    };
    const std::vector<Pick> picks = {
        {{0, 0}, "个人中心"}, {{0, 1}, "我的收藏"}, {{1, 0}, "检测升级"}, {{1, 1}, nullptr},
        {{2, 0}, nullptr},    {{3, 0}, nullptr},    {{-1, 0}, nullptr},   {{0, -1}, nullptr},
    };
    // rowAt gives nullptr for any path outside the menu, a negative row or section as much as one
    // past the end.
    for (const Pick& p : picks) {
        SCOPED_TRACE(p.at.description());
        const platform::Value* row = UserCenterRow::rowAt(menu, p.at);
        if (p.title == nullptr) {
            EXPECT_EQ(row, nullptr);
        } else {
            ASSERT_NE(row, nullptr);
            EXPECT_EQ(UserCenterListTableViewCell::rowText(*row, DATA_DIC_TITLE_KEY), p.title);
        }
    }
}

}  // namespace
}  // namespace marlevo
