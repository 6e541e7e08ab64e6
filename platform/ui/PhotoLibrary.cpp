/*
 * Keeps the photo album as image files in a folder under the app environment's home, and reads
 * picture files back for the picker. saveImage calls write synchronously and only then posts the
 * completion to the main loop. write takes the bytes from the picture's image or resource file and
 * writes them atomically under the next free IMG_NNNN name. photos lists the folder's PNG and JPEG
 * files followed by the offered ones, and readPhoto turns one such path into a Picture. saved_
 * grows with each successful write and sets where write starts numbering.
 */
#include "platform/ui/PhotoLibrary.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <system_error>

#include "platform/foundation/AppEnvironment.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/ImageLoader.h"
#include "platform/ui/Picture.h"

namespace platform {

namespace {

// Only the extension counts, lowercased first: "a.JPG" and "b.Jpeg" match, while "c.gif" and a
// name with no extension do not.
bool isPhotoFileName(const std::filesystem::path& file) {
    std::string extension = file.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".png" || extension == ".jpg" || extension == ".jpeg";
}

}  // namespace

PhotoLibrary& PhotoLibrary::shared() {
    return AppEnvironment::current().singleton<PhotoLibrary>();
}

std::filesystem::path PhotoLibrary::folder() {
    return AppEnvironment::current().home() / kFolderName;
}

void PhotoLibrary::saveImage(const Picture& picture, Completion completion) {
    std::optional<std::string> error = write(picture);
    if (error) {
        Log::warning("PhotoLibrary: the image was not saved: " + *error);
    }
    // The completion is posted even on success, so callers always hear back on a later main-loop
    // turn and never from inside saveImage. An empty completion is skipped.
    AppEnvironment::current().mainLoop().post([completion = std::move(completion), error] {
        if (completion) {
            completion(error);
        }
    });
}

PhotoLibrary::ReadPhoto PhotoLibrary::readPhoto(const std::filesystem::path& file) {
    std::optional<std::string> bytes = Files::read(file);
    if (!bytes) {
        return {std::nullopt, "cannot read " + file.string()};
    }
    std::string refusal;
    std::optional<Image> image =
        Image::decode(std::vector<std::uint8_t>(bytes->begin(), bytes->end()), &refusal);
    if (!image) {
        return {std::nullopt, file.string() + " is " + refusal};
    }
    // Made as a fetched picture whose URL is just the file name, so its description shows that
    // name.
    return {Picture::fetched(std::make_shared<const Image>(std::move(*image)), file.filename().string()), ""};
}

std::vector<std::filesystem::path> PhotoLibrary::photos() const {
    std::vector<std::filesystem::path> found;
    std::error_code code;
    // Any error opening or advancing the iterator ends the scan quietly and keeps what was found
    // so far.
    for (std::filesystem::directory_iterator entry(folder(), code), end; !code && entry != end;
         entry.increment(code)) {
        if (entry->is_regular_file(code) && isPhotoFileName(entry->path())) {
            found.push_back(entry->path());
        }
    }
    // Only the album entries are sorted, by full path. The offered files follow in their given
    // order, each dropped if it is no longer a regular file.
    std::sort(found.begin(), found.end());
    for (const std::filesystem::path& file : offered_) {
        if (std::filesystem::is_regular_file(file, code)) {
            found.push_back(file);
        }
    }
    return found;
}

std::optional<std::string> PhotoLibrary::write(const Picture& picture) {
    std::string bytes;
    std::string suffix = ".png";
    if (const auto& image = picture.image()) {
        bytes.assign(image->bytes.begin(), image->bytes.end());
        // Only a fetched JPEG image gets ".jpg"; every other case keeps ".png".
        if (image->format == Image::Format::Jpeg) {
            suffix = ".jpg";
        }
    } else if (!picture.path().empty()) {
        std::optional<std::string> file = Files::read(picture.path());
        if (!file) {
            return "The image file could not be read.";
        }
        bytes = std::move(*file);
    }
    if (bytes.empty()) {
        return "The image has no data.";
    }
    const std::filesystem::path album = folder();
    if (!Files::createDirectory(album)) {
        return "The photo album cannot be opened: it is not a folder that can be made.";
    }
    std::error_code code;
    // The next number after the files already there, so nothing saved earlier is overwritten.
    std::size_t number = saved_.size() + 1;
    std::filesystem::path target;
    // Starts at one past the count saved so far and skips any taken name. With two saves and
    // IMG_0003.png already present, the file becomes IMG_0004.png. %04zu pads to four digits but
    // does not cap them.
    do {
        char name[32];
        std::snprintf(name, sizeof name, "IMG_%04zu", number++);
        target = album / (std::string(name) + suffix);
    } while (std::filesystem::exists(target, code));
    if (!Files::writeAtomically(target, bytes)) {
        return "The photo album cannot be written.";
    }
    // Recorded only after the atomic write succeeded, so a failed save neither lists a file nor
    // moves the next number.
    saved_.push_back(target);
    return std::nullopt;
}

}  // namespace platform
