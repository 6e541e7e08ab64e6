/*
 * Saves a bundled picture through the shared photo library under a permissive 022 umask, then
 * checks that the album folder and the saved file get owner-only modes, 0700 and 0600.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/PhotoLibrary.h"
#include "platform/ui/Picture.h"
#include "tests/support/FileModes.h"
#include "tests/support/TestEnvironment.h"

namespace {

class PhotoAlbumFilesTest : public testsupport::EnvironmentTest {};

TEST_F(PhotoAlbumFilesTest, SavedPhotosAndTheirFolderAreTheUsersAlone) {
    testsupport::ScopedUmask mask(022);
    const std::optional<platform::Picture> picture = platform::Picture::named("applogo");
    ASSERT_TRUE(picture.has_value());
    // Starts as a non-empty value so that a callback that never runs fails the nullopt check
    // below; on success the callback stores nullopt.
    std::optional<std::string> outcome = "not called";
    platform::PhotoLibrary::shared().saveImage(
        *picture, [&](const std::optional<std::string>& error) { outcome = error; });
    environment_.loop().runUntilIdle();
    ASSERT_EQ(outcome, std::nullopt);
    const std::filesystem::path album = environment_.home() / "Photos";
    EXPECT_EQ(testsupport::permissionsText(album), "0700");
    EXPECT_EQ(testsupport::permissionsText(album / "IMG_0001.png"), "0600");
}

}  // namespace
