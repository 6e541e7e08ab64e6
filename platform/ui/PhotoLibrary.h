#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Picture.h"

namespace platform {

// The device's photo album, kept as files in the app home's "Photos" folder. Saving is
// asynchronous, as on the phone: the completion runs on a later turn of the main loop with
// std::nullopt on success or the system's description of what went wrong.
class PhotoLibrary {
public:
    using Completion = std::function<void(const std::optional<std::string>& error)>;

    // A photo file read: the picture, or why there is none.
    struct ReadPhoto {
        std::optional<Picture> picture;
        std::string error;
    };

    static constexpr char kFolderName[] = "Photos";

    // The current app environment's library.
    static PhotoLibrary& shared();

    // "<home>/Photos".
    static std::filesystem::path folder();

    // Writes the picture's image (a fetched or picked image's bytes, or a resource image's file)
    // as the next "IMG_NNNN" file, atomically.
    void saveImage(const Picture& picture, Completion completion);
    // The files saved so far, oldest first.
    const std::vector<std::filesystem::path>& saved() const { return saved_; }

    // What the photo picker shows: the PNG and JPEG files of the album folder (".png", ".jpg",
    // ".jpeg" in any case), by name, then the offered photos that exist, in the order offered.
    // Nothing in the album when its folder is missing or unreadable.
    std::vector<std::filesystem::path> photos() const;
    // Reads a PNG or JPEG file as a picture named by the file's name.
    static ReadPhoto readPhoto(const std::filesystem::path& file);
    // Photos kept outside the album that the picker shows after it (a sample photo to pick).
    void offerPhotos(std::vector<std::filesystem::path> files) { offered_ = std::move(files); }

private:
    // The error's description, or std::nullopt when the picture was written.
    std::optional<std::string> write(const Picture& picture);

    std::vector<std::filesystem::path> saved_;
    std::vector<std::filesystem::path> offered_;
};

}  // namespace platform
