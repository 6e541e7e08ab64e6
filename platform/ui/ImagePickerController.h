#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Picture.h"
#include "platform/ui/ViewController.h"

namespace platform {

class ImagePickerController;

enum class ImagePickerSourceType { PhotoLibrary, Camera, SavedPhotosAlbum };

// What the user picked: the picture as it is and, when editing is allowed, as the user cropped it
// (here the same picture: there is nothing to crop with).
struct ImagePickerInfo {
    std::optional<Picture> originalImage;
    std::optional<Picture> editedImage;
};

// Hears what the user did in the picker. Held weakly. The picker does not go away by itself: the
// delegate dismisses it; the defaults do only that.
class ImagePickerControllerDelegate {
public:
    virtual ~ImagePickerControllerDelegate() = default;
    virtual void didFinishPickingMediaWithInfo(ImagePickerController& picker, const ImagePickerInfo& info);
    virtual void imagePickerControllerDidCancel(ImagePickerController& picker);
};

class PhotoGridView;

// The system's photo picker, presented modally over a screen (which disappears under it and
// appears again when it goes): a bar with the title "照片" and "取消" over a grid of the photo
// library's photos (PhotoLibrary::photos). A tap on a photo picks its file; the user may also
// pick any PNG or JPEG file (pickFile, the console's "pick FILE.png") or cancel (cancel, "pick
// cancel", the "取消" button).
class ImagePickerController : public ViewController {
public:
    static constexpr char kTitle[] = "照片";
    static constexpr char kCancelTitle[] = "取消";
    static constexpr double kBarHeight = 64;

    ImagePickerSourceType sourceType() const { return sourceType_; }
    void setSourceType(ImagePickerSourceType type) { sourceType_ = type; }
    bool allowsEditing() const { return allowsEditing_; }
    void setAllowsEditing(bool allows) { allowsEditing_ = allows; }
    std::shared_ptr<ImagePickerControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<ImagePickerControllerDelegate> delegate) {
        delegate_ = std::move(delegate);
    }

    // The user picks the picture: the delegate hears of it.
    void pick(const Picture& picture);
    // Reads the image file and picks it; the reason when it is no image (nothing is picked then).
    std::optional<std::string> pickFile(const std::filesystem::path& file);
    // The user cancels: the delegate hears of it.
    void cancel();

    // The grid of photos; nullptr until the view is loaded.
    const std::shared_ptr<PhotoGridView>& photoGrid() const { return photoGrid_; }

    // The picker presented in the current app's key window, or nullptr.
    static std::shared_ptr<ImagePickerController> presentedInKeyWindow();

protected:
    void viewDidLoad() override;

private:
    ImagePickerSourceType sourceType_ = ImagePickerSourceType::PhotoLibrary;
    bool allowsEditing_ = false;
    std::weak_ptr<ImagePickerControllerDelegate> delegate_;
    std::shared_ptr<PhotoGridView> photoGrid_;
};

}  // namespace platform
