#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Control.h"
#include "platform/ui/Picture.h"

namespace platform {

// One photo of the photo picker's grid: the picture filling its square (scaled to cover it,
// keeping its shape, the overflow cut off), or the placeholder when the file is no readable
// image. A tap sends touch-up-inside. The console knows it as "photo NAME" (the file's name).
class PhotoThumbnail : public Control {
public:
    PhotoThumbnail(std::filesystem::path file, std::optional<Picture> picture);

    const std::filesystem::path& file() const { return file_; }
    const std::optional<Picture>& picture() const { return picture_; }
    // "photo NAME".
    std::string consoleText() const;

    // The rectangle the picture is drawn in: the bounds covered, centred, shape kept.
    static Rect aspectFillRect(Size picture, Rect box);

    void draw(Painter& painter) const override;
    void describeOnScreen(ScreenDescription& screen) const override;
    void describeInRow(std::vector<std::string>& texts) const override;
    std::vector<std::string> shownTexts() const override;

protected:
    std::string descriptionDetails() const override;

private:
    std::filesystem::path file_;
    std::optional<Picture> picture_;
};

}  // namespace platform
