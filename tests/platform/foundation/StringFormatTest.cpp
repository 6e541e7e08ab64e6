#include "platform/foundation/StringFormat.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>

namespace {

using platform::StringFormat;

struct FillCase {
    const char* format;
    std::initializer_list<std::string_view> values;
    const char* expected;
};

TEST(StringFormatTest, FillsEachPlaceInTurn) {
    const FillCase cases[] = {
        {"%@(%@)", {"北京", "12"}, "北京(12)"},
        {"当前版本:%@\r最新版本:%@\r发布日期:%@\r %@",
         {"1.0", "1.1", "2014-05-06", "修复"},
         "当前版本:1.0\r最新版本:1.1\r发布日期:2014-05-06\r 修复"},
        {"个人收藏-[%@]", {"DownLoadViewController"}, "个人收藏-[DownLoadViewController]"},
        // Places without a value print nothing; values without a place are left out.
        {"%@人下载", {}, "人下载"},
        {"dESC = %@,appName = %@", {"x"}, "dESC = x,appName = "},
        {"更新:%@", {"a", "b"}, "更新:a"},
        // A value is copied as it is, even when it holds a place of its own.
        {"%@-%@", {"%@", "b"}, "%@-b"},
        // Text around and without places, a lone "%" and "@".
        {"no places", {"a"}, "no places"},
        {"50% @ %@", {"x"}, "50% @ x"},
        {"%@%@", {"a", "b"}, "ab"},
        {"", {"a"}, ""},
    };
    for (const FillCase& c : cases) {
        EXPECT_EQ(StringFormat::filled(c.format, c.values), c.expected) << c.format;
    }
}

}  // namespace
