#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/ui/Control.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Picture.h"

namespace platform {

// A custom button: a title, title colour, image and background image for each control state.
//
// Each value is kept per state (a ControlState mask: normal, highlighted, selected, disabled or a
// combination). The button shows the value set for its current state exactly and falls back to
// the normal state's value when that state has none. The title and image are drawn by a title
// label and an image view, subviews made when first needed, centred side by side (image first)
// and moved by their edge insets. A disabled button draws its background picture faded.
class Button : public Control {
public:
    explicit Button(Rect frame = {});

    void setTitle(std::optional<std::string> title, std::uint32_t state = ControlStateNormal);
    void setTitleColor(std::optional<Color> color, std::uint32_t state = ControlStateNormal);
    void setImage(std::optional<Picture> image, std::uint32_t state = ControlStateNormal);
    // The resource image of that name; nothing when it is missing.
    void setImage(std::string_view name, std::uint32_t state = ControlStateNormal);
    void setBackgroundImage(std::optional<Picture> image, std::uint32_t state = ControlStateNormal);
    void setBackgroundImage(std::string_view name, std::uint32_t state = ControlStateNormal);
    // Fetches the background image of the state from an http or https URL: the state has no
    // background image until it arrives (any other URL never loads, and a failed fetch leaves it
    // without one). A later call for the state, or a setBackgroundImage, drops an earlier fetch's
    // result. The button must be shared (View::make).
    void setBackgroundImageWithUrl(const std::string& url, std::uint32_t state = ControlStateNormal);
    // The URL last asked for the state's background; empty when none.
    std::string backgroundImageUrlForState(std::uint32_t state) const;

    // The value set for exactly that state, without fallback.
    std::optional<std::string> titleForState(std::uint32_t state) const;
    std::optional<Color> titleColorForState(std::uint32_t state) const;
    std::optional<Picture> imageForState(std::uint32_t state) const;
    std::optional<Picture> backgroundImageForState(std::uint32_t state) const;

    // What the button shows in its current state.
    std::optional<std::string> currentTitle() const;
    // White when no colour was set, as on the platform.
    Color currentTitleColor() const;
    std::optional<Picture> currentImage() const;
    std::optional<Picture> currentBackgroundImage() const;

    // The label that draws the title; its font is the title font.
    Label& titleLabel();
    // The image view that draws the image.
    ImageView& imageView();

    const EdgeInsets& titleEdgeInsets() const { return titleInsets_; }
    void setTitleEdgeInsets(EdgeInsets insets);
    const EdgeInsets& imageEdgeInsets() const { return imageInsets_; }
    void setImageEdgeInsets(EdgeInsets insets);

    // The image and title side by side.
    Size sizeThatFits(Size size) const override;
    void layoutSubviews() override;

    void draw(Painter& painter) const override;

    void describeOnScreen(ScreenDescription& screen) const override;
    void describeInRow(std::vector<std::string>& texts) const override;
    std::vector<std::string> shownTexts() const override;

protected:
    void stateDidChange() override;
    std::string descriptionDetails() const override;

private:
    std::string consoleText() const;
    // "image NAME" for the picture the button shows (its image, its background, or a picture
    // view laid on it); none when it shows no named picture.
    std::optional<std::string> imageText() const;
    // The text of a label laid on the button as a view of its own, when one shows.
    std::optional<std::string> laidLabelText() const;

    template <typename T>
    static std::optional<T> lookup(const std::map<std::uint32_t, T>& values, std::uint32_t state);
    template <typename T>
    static void store(std::map<std::uint32_t, T>& values, std::optional<T> value, std::uint32_t state);

    // Puts the current state's title and image into the subviews.
    void refresh();
    Size titleSize() const;
    Size imageSize() const;

    std::map<std::uint32_t, std::string> titles_;
    std::map<std::uint32_t, Color> titleColors_;
    std::map<std::uint32_t, Picture> images_;
    std::map<std::uint32_t, Picture> backgroundImages_;
    // Per state: the URL asked for and the number of that request.
    std::map<std::uint32_t, std::pair<std::string, std::uint64_t>> backgroundUrls_;
    std::uint64_t backgroundRequests_ = 0;
    std::shared_ptr<Label> titleLabel_;
    std::shared_ptr<ImageView> imageView_;
    EdgeInsets titleInsets_;
    EdgeInsets imageInsets_;
};

}  // namespace platform
