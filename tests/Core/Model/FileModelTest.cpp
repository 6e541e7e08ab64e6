/*
 * Checks the download state that FileModel carries beside the package texts, and how an
 * AppListDATAS record, used through a FileModel reference, answers those texts from its own reply
 * fields. A fresh model answers empty for every field. An app record's copies and archives come
 * back with the record's texts but without any of the download state that was set on the original.
 */
#include "src/Core/Model/FileModel.h"

#include <gtest/gtest.h>

#include "src/Core/Model/AppListDATAS.h"

using marlevo::AppListDATAS;
using marlevo::FileModel;
using platform::Value;

namespace {

// Checks every download-side field for its unset value: optional texts empty, flags false, post
// pointer 0. The package texts (file name, size, logo, URL, app number) are left out on purpose,
// so an app record that holds them can pass this check too.
void expectFreshDownloadState(const FileModel& file) {
    EXPECT_EQ(file.fileType(), std::nullopt);
    EXPECT_EQ(file.fileReceivedSize(), std::nullopt);
    EXPECT_EQ(file.fileReceivedData(), std::nullopt);
    EXPECT_EQ(file.fileURL(), std::nullopt);
    EXPECT_EQ(file.time(), std::nullopt);
    EXPECT_EQ(file.targetPath(), std::nullopt);
    EXPECT_EQ(file.tempPath(), std::nullopt);
    EXPECT_EQ(file.postUrl(), std::nullopt);
    EXPECT_EQ(file.fileUploadSize(), std::nullopt);
    EXPECT_EQ(file.usrname(), std::nullopt);
    EXPECT_EQ(file.MD5(), std::nullopt);
    EXPECT_FALSE(file.isFirstReceived());
    EXPECT_FALSE(file.isDownloading());
    EXPECT_FALSE(file.willDownloading());
    EXPECT_FALSE(file.isDownloadEnd());
    EXPECT_FALSE(file.error());
    EXPECT_FALSE(file.isP2P());
    EXPECT_FALSE(file.post());
    EXPECT_EQ(file.PostPointer(), 0);
}

// Sets download texts, several flags and the post pointer together, so a copy or archive that
// carried any part of this over would fail expectFreshDownloadState.
void startDownload(FileModel& file) {
    file.setTargetPath("/home/Documents/DownLoad/files/app");
    file.setTempPath("/home/Documents/DownLoad/Temp/app.ipa");
    file.setTime("12-14 09:30:00");
    file.setFileReceivedSize("1024");
    file.setIsDownloading(true);
    file.setWillDownloading(true);
    file.setIsFirstReceived(true);
    file.setPostPointer(3);
}

}  // namespace

TEST(FileModel, StartsEmpty) {
    FileModel file;
    expectFreshDownloadState(file);
    EXPECT_EQ(file.aPPNO(), std::nullopt);
    EXPECT_EQ(file.fILENAME(), std::nullopt);
    EXPECT_EQ(file.sIZE(), std::nullopt);
    EXPECT_EQ(file.lOGO(), std::nullopt);
    EXPECT_EQ(file.uRL(), std::nullopt);
    // The setter stores the file name on the base itself, since a plain FileModel has no record
    // fields to answer from.
    file.setFILENAME("app.ipa");
    EXPECT_EQ(file.fILENAME(), "app.ipa");
}

TEST(FileModel, TheAppRecordAnswersThePackageTexts) {
    auto app = AppListDATAS::modelObjectWithDictionary(Value::dictionary(
        {{"FILE_NAME", "app.ipa"}, {"URL", "https://example.test/app.ipa"}, {"SIZE", "2.3M"}}));
    // Read through the base reference, the package texts are still the record's, taken from the
    // reply keys FILE_NAME and URL.
    FileModel& file = *app;
    EXPECT_EQ(file.fILENAME(), "app.ipa");
    EXPECT_EQ(file.uRL(), "https://example.test/app.ipa");
    file.setFILENAME("renamed.ipa");
    file.setAPPNO("A1");
    file.setLOGO("https://example.test/logo.png");
    EXPECT_EQ(app->fILENAME(), "renamed.ipa");
    EXPECT_EQ(app->FileModel::fILENAME(), std::nullopt);  // the base's own storage stays empty
    // Texts set through the base are written back under the record's reply keys.
    const Value representation = app->dictionaryRepresentation();
    EXPECT_EQ(representation["FILE_NAME"], Value("renamed.ipa"));
    EXPECT_EQ(representation["APP_NO"], Value("A1"));
    EXPECT_EQ(representation["LOGO"], Value("https://example.test/logo.png"));
}

TEST(FileModel, CopiesAndArchivesOfAnAppRecordStartWithoutDownloadState) {
    auto app =
        AppListDATAS::modelObjectWithDictionary(Value::dictionary({{"ID", "7"}, {"FILE_NAME", "app.ipa"}}));
    startDownload(*app);
    // Both ways of duplicating the record run through the same checks: each keeps ID and FILE_NAME
    // but none of what startDownload set.
    for (const auto& other : {app->copy(), AppListDATAS::unarchive(app->archivedData())}) {
        ASSERT_NE(other, nullptr);
        EXPECT_EQ(other->iDProperty(), "7");
        EXPECT_EQ(other->fILENAME(), "app.ipa");
        expectFreshDownloadState(*other);
    }
    // The download state never reaches the dictionary either: the two texts and the array.
    EXPECT_EQ(app->dictionaryRepresentation(),
              Value::dictionary({{"ID", "7"}, {"FILE_NAME", "app.ipa"}, {"TRADES", Value::array()}}));
}
