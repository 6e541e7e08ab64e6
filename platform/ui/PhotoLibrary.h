#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class Picture;

// The device's photo album, kept as files in the app home's "Photos" folder. Saving is
// asynchronous, as on the phone: the completion runs on a later turn of the main loop with
// std::nullopt on success or the system's description of what went wrong.
class PhotoLibrary {
public:
    using Completion = std::function<void(const std::optional<std::string>& error)>;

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

private:
    // The error's description, or std::nullopt when the picture was written.
    std::optional<std::string> write(const Picture& picture);

    std::vector<std::filesystem::path> saved_;
};

}  // namespace platform
