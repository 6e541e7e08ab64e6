/*
 * Builds the picker's screen once, on load, from the view's bounds at that time: a bar holding a
 * title and a cancel button, over a grid of the photo library's photos in which each thumbnail is
 * wired to pick its own file. Picking and cancelling both go to the delegate, which is held weakly
 * and is looked up on each call; when no delegate is left, the picker dismisses itself. pickFile
 * reads a file through PhotoLibrary and passes the picture to pick, or returns the read error.
 * presentedInKeyWindow finds a presented picker by walking the key window's presentation chain.
 */
#include "platform/ui/ImagePickerController.h"

#include <algorithm>

#include "platform/foundation/BindWeak.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/PhotoGridView.h"
#include "platform/ui/PhotoLibrary.h"
#include "platform/ui/PhotoThumbnail.h"
#include "platform/ui/Window.h"

namespace platform {

// The default ignores the info and only dismisses the picker, as the default for cancel does.
void ImagePickerControllerDelegate::didFinishPickingMediaWithInfo(ImagePickerController& picker,
                                                                  const ImagePickerInfo& /*info*/) {
    picker.dismissViewController(true);
}

void ImagePickerControllerDelegate::imagePickerControllerDidCancel(ImagePickerController& picker) {
    picker.dismissViewController(true);
}

void ImagePickerController::viewDidLoad() {
    ViewController::viewDidLoad();
    setTitle(kTitle);
    const Rect bounds = view()->bounds();
    view()->setBackgroundColor(Color::white());

    auto bar = View::make<View>(Rect(0, 0, bounds.width(), kBarHeight));
    bar->setBackgroundColor(Color(0.97, 0.97, 0.97));
    view()->addSubview(bar);
    // The half-point line fills the bar's last half point, from 63.5 to 64 for a bar 64 high.
    auto hairline = View::make<View>(Rect(0, kBarHeight - 0.5, bounds.width(), 0.5));
    hairline->setBackgroundColor(Color(0.7, 0.7, 0.7));
    bar->addSubview(hairline);

    // The title is inset 80 on each side so it stays clear of the cancel button. For a width of
    // 320, the title spans 80 to 240 and the button spans 240 to 312.
    auto title = View::make<Label>(Rect(80, 20, bounds.width() - 160, 44));
    title->setText(kTitle);
    title->setTextAlignment(TextAlignment::Center);
    title->setFont(Font::boldSystemFont(17));
    bar->addSubview(title);

    auto cancelButton = View::make<Button>(Rect(bounds.width() - 80, 20, 72, 44));
    cancelButton->setTitle(std::string(kCancelTitle));
    // A blue that reads at 4.5 : 1 or better on white.
    cancelButton->setTitleColor(Color::fromBytes(0, 102, 214));
    // The action reaches the controller only through bindWeak and calls cancel, so a tap follows
    // the same path as a cancel from code.
    cancelButton->addTarget(this,
                            bindWeak(this, [](ImagePickerController& self, Control&) { self.cancel(); }),
                            ControlEventTouchUpInside);
    bar->addSubview(cancelButton);

    // The grid takes the rest of the height under the bar. The max keeps a view shorter than the
    // bar from getting a negative height: a height of 50 gives 0, not -14.
    photoGrid_ = View::make<PhotoGridView>(
        Rect(0, kBarHeight, bounds.width(), std::max(0.0, bounds.height() - kBarHeight)));
    photoGrid_->setPhotos(PhotoLibrary::shared().photos());
    // Thumbnails exist only after setPhotos, so the targets must be added after it. Each action
    // captures its thumbnail's file by value.
    for (const auto& thumbnail : photoGrid_->thumbnails()) {
        thumbnail->addTarget(this,
                             bindWeak(this, [file = thumbnail->file()](ImagePickerController& self,
                                                                       Control&) { self.pickFile(file); }),
                             ControlEventTouchUpInside);
    }
    // The grid clips its photos to itself, below the bar: added after it, it is described after it.
    view()->addSubview(photoGrid_);
}

void ImagePickerController::pick(const Picture& picture) {
    ImagePickerInfo info;
    info.originalImage = picture;
    // Editing just copies the original picture: without allowsEditing, editedImage stays empty.
    if (allowsEditing_) {
        info.editedImage = picture;
    }
    // Holding a shared reference keeps the picker alive while the delegate, which may dismiss it,
    // runs.
    auto self = sharedSelf(this);
    // delegate() locks the weak pointer, so an unset delegate and a destroyed one both lead to the
    // picker dismissing itself.
    if (auto delegate = this->delegate()) {
        delegate->didFinishPickingMediaWithInfo(*self, info);
    } else {
        dismissViewController(true);
    }
}

std::optional<std::string> ImagePickerController::pickFile(const std::filesystem::path& file) {
    PhotoLibrary::ReadPhoto photo = PhotoLibrary::readPhoto(file);
    // A file that does not read as a picture returns PhotoLibrary's error and calls neither pick
    // nor the delegate.
    if (!photo.picture) {
        return photo.error;
    }
    pick(*photo.picture);
    return std::nullopt;
}

void ImagePickerController::cancel() {
    auto self = sharedSelf(this);
    if (auto delegate = this->delegate()) {
        delegate->imagePickerControllerDidCancel(*self);
    } else {
        dismissViewController(true);
    }
}

// Returns nullptr when there is no key window or the key window has no root view controller.
std::shared_ptr<ImagePickerController> ImagePickerController::presentedInKeyWindow() {
    const std::shared_ptr<Window> window = Application::shared().keyWindow();
    if (!window || !window->rootViewController()) {
        return nullptr;
    }
    // Presentations form a chain from the root; the picker is somewhere along it, usually last.
    std::shared_ptr<ViewController> presented = window->rootViewController()->presentedViewController();
    // The root itself is never checked, only what it presents and what they present in turn. With
    // root, then a navigation controller, then the picker, the second step returns the picker.
    while (presented) {
        if (auto picker = std::dynamic_pointer_cast<ImagePickerController>(presented)) {
            return picker;
        }
        presented = presented->presentedViewController();
    }
    return nullptr;
}

}  // namespace platform
