/*
 * Tests CommonHelper's static helpers: byte counts written with B, K or M and parsed back,
 * progress as a ratio, folders made under the home's Documents, the listing of finished files,
 * dates in a two-digit month-day and time form, and the disk figures of the file system holding
 * Documents. The folder helpers create the folders they return, so each call is followed by a
 * check that the directory exists.
 */
#include "src/Core/Download/CommonHelper.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/foundation/Log.h"
#include "src/Core/Model/FileModel.h"
#include "tests/Core/Download/DownloadFixtures.h"
#include "tests/support/ScopedTimeZone.h"
#include "tests/support/TestEnvironment.h"

using marlevo::CommonHelper;

namespace {

class CommonHelperTest : public testsupport::EnvironmentTest {};

TEST_F(CommonHelperTest, SizesAsTextAndBack) {
    const std::vector<std::pair<std::string, std::string>> texts = {
        {"1048576", "1.00M"}, {"1536", "1.50K"}, {"100", "100.00B"}, {"1023", "1023.00B"},
        {"1024", "1.00K"},    {"0", "0.00B"},    {"", "0.00B"},      {"3221225472", "3072.00M"},
    };
    for (const auto& [bytes, text] : texts) {
        EXPECT_EQ(CommonHelper::getFileSizeString(bytes), text) << bytes;
    }
    const std::vector<std::pair<std::string, float>> numbers = {
        {"1.5M", 1572864.0F}, {"2K", 2048.0F}, {"10B", 10.0F}, {"77", 77.0F}, {"abc", 0.0F},
    };
    for (const auto& [text, number] : numbers) {
        EXPECT_FLOAT_EQ(CommonHelper::getFileSizeNumber(text), number) << text;
    }
    // 1500 out of 3000 gives 0.5.
    EXPECT_FLOAT_EQ(CommonHelper::getProgress(3000, 1500), 0.5F);
}

TEST_F(CommonHelperTest, FoldersAreMadeUnderDocumentsAndDatesReadBothWays) {
    const auto documents = environment_.home() / "Documents";
    EXPECT_EQ(CommonHelper::getDocumentPath(), documents);
    // The target folder is Documents, then the base, then the name, and the helper creates it.
    EXPECT_EQ(CommonHelper::getTargetPathWithBasepath("DownLoad", "files"), documents / "DownLoad" / "files");
    EXPECT_TRUE(std::filesystem::is_directory(documents / "DownLoad" / "files"));
    EXPECT_EQ(CommonHelper::getTempFolderPathWithBasepath("DownLoad"), documents / "DownLoad" / "Temp");
    EXPECT_TRUE(std::filesystem::is_directory(documents / "DownLoad" / "Temp"));
    const auto folders = CommonHelper::getTargetFloderPathWithBasepath("B", {"x", "y"});
    EXPECT_EQ(folders, (std::vector<std::filesystem::path>{documents / "B" / "x", documents / "B" / "y"}));

    downloadtest::writeFile(documents / "B" / "x" / "one", std::string(2048, 'a'));
    const auto files = CommonHelper::getAllFinishFilesListWithPatharr(
        {documents / "B" / "x", documents / "none", documents / "B" / "y"});
    ASSERT_EQ(files.size(), 1u);  // stops at the folder that is not there
    EXPECT_EQ(files[0]->targetPath(), (documents / "B" / "x" / "one").string());
    // 2048 bytes is reported as "2.00K", the same format that getFileSizeString uses.
    EXPECT_EQ(files[0]->sIZE(), "2.00K");
    EXPECT_TRUE(CommonHelper::isExistFile(documents / "B" / "x" / "one"));
    EXPECT_FALSE(CommonHelper::isExistFile(documents / "B" / "x" / "two"));

    testsupport::ScopedTimeZone zone("UTC");
    // 2026-03-05 07:08:09 UTC.
    EXPECT_EQ(CommonHelper::dateToString(platform::Date{1772694489}), "03-05 07:08:09");
    const auto date = CommonHelper::makeDate("03-05 07:08:09");
    ASSERT_TRUE(date);
    EXPECT_EQ(CommonHelper::dateToString(*date), "03-05 07:08:09");
    // Fields without two digits are refused.
    EXPECT_FALSE(CommonHelper::makeDate("3-5 7:8:9"));
}

TEST_F(CommonHelperTest, DiskFiguresOfTheDocumentsFileSystem) {
    std::filesystem::create_directories(CommonHelper::getDocumentPath());
    platform::LogCapture log;
    const std::uint64_t total = CommonHelper::getTotalDiskspace();
    const std::uint64_t free = CommonHelper::getFreeDiskspace();
    EXPECT_GT(total, 0u);
    EXPECT_LE(free, total);
    // Both figures are also written to the log, in MiB.
    EXPECT_TRUE(log.contains("Memory Capacity of "));
    EXPECT_TRUE(log.contains(" MiB Free memory available."));
    const auto info = CommonHelper::getDiskSpaceInfo();
    ASSERT_TRUE(info);
    EXPECT_NE(info->find(" GB 可用/总共 "), std::string::npos);
    // The info text gives free and total around " GB 可用/总共 " and ends with " GB".
    EXPECT_EQ(info->substr(info->size() - 3), " GB");
}

}  // namespace
