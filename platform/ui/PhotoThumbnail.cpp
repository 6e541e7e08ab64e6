/*
 * A photo-picker grid cell that keeps its file and the picture read from it. It draws the picture
 * aspect-filled, or a placeholder when there is none, and names itself "photo NAME" to the console
 * and screen description.
 */
#include "platform/ui/PhotoThumbnail.h"

#include <algorithm>

#include "platform/ui/Painter.h"
#include "platform/ui/ScreenDescription.h"

namespace platform {

PhotoThumbnail::PhotoThumbnail(std::filesystem::path file, std::optional<Picture> picture)
    : file_(std::move(file)), picture_(std::move(picture)) {
    // Clipping is what cuts off the part of an aspect-filled picture that overflows the square.
    setClipsToBounds(true);
}

std::string PhotoThumbnail::consoleText() const {
    return "photo " + file_.filename().string();
}

Rect PhotoThumbnail::aspectFillRect(Size picture, Rect box) {
    if (picture.width <= 0 || picture.height <= 0) {
        return box;
    }
    // Taking the larger scale makes the picture cover the box. A 200x100 picture in a 50x50 box
    // scales by 0.5 to 100x50 at x -25, y 0, so a quarter of its width hangs off each side.
    const double scale = std::max(box.width() / picture.width, box.height() / picture.height);
    const double width = picture.width * scale;
    const double height = picture.height * scale;
    return Rect(box.x() + (box.width() - width) / 2, box.y() + (box.height() - height) / 2, width, height);
}

void PhotoThumbnail::draw(Painter& painter) const {
    const Rect box(Point{}, bounds().size);
    if (!picture_) {
        painter.drawPlaceholder(box);
        return;
    }
    // Saving and restoring the painter keeps the clip from reaching anything drawn after this
    // view.
    painter.save();
    painter.clipToRoundedRect(box, 0);
    painter.drawPicture(*picture_, aspectFillRect(picture_->size(), box));
    painter.restore();
}

void PhotoThumbnail::describeOnScreen(ScreenDescription& screen) const {
    if (screen.shows(*this)) {
        screen.buttonInRow(*this, "[" + consoleText() + "]");
    }
}

void PhotoThumbnail::describeInRow(std::vector<std::string>& texts) const {
    texts.push_back("[" + consoleText() + "]");
}

std::vector<std::string> PhotoThumbnail::shownTexts() const {
    return {consoleText()};
}

std::string PhotoThumbnail::descriptionDetails() const {
    return "file=" + file_.string() + (picture_ ? "" : " unreadable");
}

}  // namespace platform
