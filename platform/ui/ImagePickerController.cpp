#include "platform/ui/ImagePickerController.h"

#include "platform/foundation/BindWeak.h"
#include "platform/foundation/Files.h"
#include "platform/net/ImageLoader.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"

namespace platform {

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

    auto title = View::make<Label>(Rect(0, 20, bounds.width(), 44));
    title->setText(kTitle);
    title->setTextAlignment(TextAlignment::Center);
    title->setFont(Font::systemFont(17));
    view()->addSubview(title);

    auto cancelButton = View::make<Button>(Rect(bounds.width() - 80, 20, 72, 44));
    cancelButton->setTitle(std::string(kCancelTitle));
    // A blue that reads at 4.5 : 1 or better on white.
    cancelButton->setTitleColor(Color::fromBytes(0, 102, 214));
    cancelButton->addTarget(this,
                            bindWeak(this, [](ImagePickerController& self, Control&) { self.cancel(); }),
                            ControlEventTouchUpInside);
    view()->addSubview(cancelButton);

    auto hint = View::make<Label>(Rect(0, bounds.height() / 2 - 22, bounds.width(), 44));
    hint->setText(kHint);
    hint->setTextAlignment(TextAlignment::Center);
    hint->setTextColor(Color(0.5, 0.5, 0.5));
    view()->addSubview(hint);
}

void ImagePickerController::pick(const Picture& picture) {
    ImagePickerInfo info;
    info.originalImage = picture;
    if (allowsEditing_) {
        info.editedImage = picture;
    }
    auto self = std::static_pointer_cast<ImagePickerController>(shared_from_this());
    if (auto delegate = this->delegate()) {
        delegate->didFinishPickingMediaWithInfo(*self, info);
    } else {
        dismissViewController(true);
    }
}

std::optional<std::string> ImagePickerController::pickFile(const std::filesystem::path& file) {
    std::optional<std::string> bytes = Files::read(file);
    if (!bytes) {
        return "cannot read " + file.string();
    }
    std::optional<Image> image = Image::decode(std::vector<std::uint8_t>(bytes->begin(), bytes->end()));
    if (!image) {
        return file.string() + " is not a PNG or JPEG image";
    }
    pick(Picture::fetched(std::make_shared<const Image>(std::move(*image)), file.filename().string()));
    return std::nullopt;
}

void ImagePickerController::cancel() {
    auto self = std::static_pointer_cast<ImagePickerController>(shared_from_this());
    if (auto delegate = this->delegate()) {
        delegate->imagePickerControllerDidCancel(*self);
    } else {
        dismissViewController(true);
    }
}

std::shared_ptr<ImagePickerController> ImagePickerController::presentedInKeyWindow() {
    const std::shared_ptr<Window> window = Application::shared().keyWindow();
    if (!window || !window->rootViewController()) {
        return nullptr;
    }
    // Presentations form a chain from the root; the picker is somewhere along it, usually last.
    std::shared_ptr<ViewController> presented = window->rootViewController()->presentedViewController();
    while (presented) {
        if (auto picker = std::dynamic_pointer_cast<ImagePickerController>(presented)) {
            return picker;
        }
        presented = presented->presentedViewController();
    }
    return nullptr;
}

}  // namespace platform
