/*
 * Keeps a per-state title, title colour, image and background picture for a button and turns them
 * into what it shows. Each setter writes one map through store and calls refresh. refresh resolves
 * the current state's value (exact state, else normal) and pushes it into a title label and image
 * view made on demand; layoutSubviews then places these two side by side. Background pictures can
 * come from the shared ImageLoader, each tagged with a request number so that only the latest
 * request for a state lands. The rest describes the button as text for the console and tests.
 */
#include "platform/ui/Button.h"

#include <algorithm>
#include <utility>

#include "platform/foundation/BindWeak.h"
#include "platform/foundation/Log.h"
#include "platform/net/ImageLoader.h"
#include "platform/ui/Painter.h"
#include "platform/ui/ScreenDescription.h"

namespace platform {

namespace {

constexpr double kButtonTitleSize = 15;
// How much of a disabled button's background picture shows over what lies behind it.
constexpr double kDisabledBackgroundAlpha = 0.45;

// The rectangle moved by half the difference of opposite insets, which is where an element
// centred in the inset rectangle ends up.
Rect shifted(Rect rect, const EdgeInsets& insets) {
    // A left inset of 10 and a right inset of 0 move the rect 5 in x; a top inset of 4 and a
    // bottom inset of 8 move it -2 in y.
    return rect.offsetBy((insets.left - insets.right) / 2, (insets.top - insets.bottom) / 2);
}

}  // namespace

Button::Button(Rect frame) : Control(frame) {}

template <typename T>
std::optional<T> Button::lookup(const std::map<std::uint32_t, T>& values, std::uint32_t state) {
    // Exact state only; the fallback to the normal state is done by the current* getters.
    if (auto it = values.find(state); it != values.end()) {
        return it->second;
    }
    return std::nullopt;
}

template <typename T>
void Button::store(std::map<std::uint32_t, T>& values, std::optional<T> value, std::uint32_t state) {
    // An empty optional erases the state's entry, so that state falls back to the normal value
    // again.
    if (value) {
        values.insert_or_assign(state, std::move(*value));
    } else {
        values.erase(state);
    }
}

void Button::setTitle(std::optional<std::string> title, std::uint32_t state) {
    store(titles_, std::move(title), state);
    refresh();
}

void Button::setTitleColor(std::optional<Color> color, std::uint32_t state) {
    store(titleColors_, color, state);
    refresh();
}

void Button::setImage(std::optional<Picture> image, std::uint32_t state) {
    store(images_, std::move(image), state);
    refresh();
}

void Button::setImage(std::string_view name, std::uint32_t state) {
    setImage(Picture::named(name), state);
}

void Button::setBackgroundImage(std::optional<Picture> image, std::uint32_t state) {
    // Dropping the recorded URL means a fetch still running for this state finds no matching
    // request and leaves this picture alone.
    backgroundUrls_.erase(state);
    store(backgroundImages_, std::move(image), state);
    refresh();
}

void Button::setBackgroundImage(std::string_view name, std::uint32_t state) {
    setBackgroundImage(Picture::named(name), state);
}

void Button::setBackgroundImageWithUrl(const std::string& url, std::uint32_t state) {
    // Until the fetch lands, the state has no background of its own and shows normal's, if normal
    // has one.
    store(backgroundImages_, std::optional<Picture>(), state);
    refresh();
    // Every call takes a new request number, even for the same URL: calls numbered 1 and 2 mean
    // request 1's result is dropped when it arrives.
    const std::uint64_t request = ++backgroundRequests_;
    backgroundUrls_[state] = {url, request};
    // A URL that is not http or https is still recorded, so backgroundImageUrlForState returns it
    // and an older fetch for the state is still dropped; only an empty URL goes without a warning.
    if (!url.starts_with("http://") && !url.starts_with("https://")) {
        if (!url.empty()) {
            Log::warning("Button fetches background images only from http and https URLs");
        }
        return;
    }
    // Stores the image only while the state's entry still carries this request number; a later
    // call or setBackgroundImage changes or erases that entry.
    auto show = [state, request, url](Button& self, const std::shared_ptr<const Image>& image) {
        const auto asked = self.backgroundUrls_.find(state);
        if (asked != self.backgroundUrls_.end() && asked->second.second == request) {
            self.store(self.backgroundImages_, std::optional<Picture>(Picture::fetched(image, url)), state);
            self.refresh();
        }
    };
    ImageLoader& loader = ImageLoader::shared();
    // A cached image is stored at once, inside this call.
    if (auto cached = loader.cachedImage(url)) {
        show(*this, cached);
        return;
    }
    // The fetch completes later through bindWeak, which is why the header requires a shared
    // button.
    loader.load(url, bindWeak(this, show));
}

std::string Button::backgroundImageUrlForState(std::uint32_t state) const {
    const auto asked = backgroundUrls_.find(state);
    return asked == backgroundUrls_.end() ? std::string() : asked->second.first;
}

std::optional<std::string> Button::titleForState(std::uint32_t state) const {
    return lookup(titles_, state);
}

std::optional<Color> Button::titleColorForState(std::uint32_t state) const {
    return lookup(titleColors_, state);
}

std::optional<Picture> Button::imageForState(std::uint32_t state) const {
    return lookup(images_, state);
}

std::optional<Picture> Button::backgroundImageForState(std::uint32_t state) const {
    return lookup(backgroundImages_, state);
}

std::optional<std::string> Button::currentTitle() const {
    auto title = lookup(titles_, state());
    // State masks match only their own entry: in selected|highlighted, with titles set only for
    // selected and normal, the normal title shows.
    return title ? title : lookup(titles_, ControlStateNormal);
}

Color Button::currentTitleColor() const {
    auto color = lookup(titleColors_, state());
    if (!color) {
        color = lookup(titleColors_, ControlStateNormal);
    }
    // White when neither the current state nor normal has a colour.
    return color.value_or(Color::white());
}

std::optional<Picture> Button::currentImage() const {
    auto image = lookup(images_, state());
    return image ? image : lookup(images_, ControlStateNormal);
}

std::optional<Picture> Button::currentBackgroundImage() const {
    auto image = lookup(backgroundImages_, state());
    return image ? image : lookup(backgroundImages_, ControlStateNormal);
}

Label& Button::titleLabel() {
    // Made on first use, with setNeedsLayout so that layoutSubviews gives it a frame.
    if (!titleLabel_) {
        titleLabel_ = View::make<Label>();
        titleLabel_->setFont(Font::systemFont(kButtonTitleSize));
        titleLabel_->setTextColor(currentTitleColor());
        titleLabel_->setText(currentTitle().value_or(""));
        addSubview(titleLabel_);
        setNeedsLayout();
    }
    return *titleLabel_;
}

ImageView& Button::imageView() {
    if (!imageView_) {
        imageView_ = View::make<ImageView>();
        imageView_->setImage(currentImage());
        addSubview(imageView_);
        setNeedsLayout();
    }
    return *imageView_;
}

void Button::setTitleEdgeInsets(EdgeInsets insets) {
    titleInsets_ = insets;
    setNeedsLayout();
}

void Button::setImageEdgeInsets(EdgeInsets insets) {
    imageInsets_ = insets;
    setNeedsLayout();
}

void Button::stateDidChange() {
    refresh();
}

void Button::refresh() {
    const std::optional<std::string> title = currentTitle();
    // A subview is made only once there is something to show; once made it is kept and emptied,
    // not removed, so a state with no title shows "".
    if (title || titleLabel_) {
        Label& label = titleLabel();
        label.setText(title.value_or(""));
        label.setTextColor(currentTitleColor());
    }
    std::optional<Picture> image = currentImage();
    if (image || imageView_) {
        imageView().setImage(std::move(image));
    }
    setNeedsLayout();
}

Size Button::titleSize() const {
    // An empty text counts as no title, so it takes no width in sizeThatFits or in layout.
    if (!titleLabel_ || titleLabel_->text().empty()) {
        return {};
    }
    return titleLabel_->sizeThatFits(Size{});
}

Size Button::imageSize() const {
    return imageView_ && imageView_->image() ? imageView_->image()->size() : Size{};
}

Size Button::sizeThatFits(Size) const {
    const Size title = titleSize();
    const Size image = imageSize();
    // A 20x20 image and a 60x18 title give 80x20; a 100x44 background widens that to 100x44.
    Size size{title.width + image.width, std::max(title.height, image.height)};
    if (auto background = currentBackgroundImage()) {
        size.width = std::max(size.width, background->size().width);
        size.height = std::max(size.height, background->size().height);
    }
    return size;
}

void Button::layoutSubviews() {
    const Size box = bounds().size;
    const Size image = imageSize();
    Size title = titleSize();
    // The title is narrowed so image and title fit together: in a box 100 wide, a 30-wide image
    // and a title measured at 90 leave the title 70.
    title.width = std::min(title.width, std::max(0.0, box.width - image.width));
    const double contentWidth = image.width + title.width;
    double x = 0;
    switch (contentHorizontalAlignment()) {
        case ContentHorizontalAlignment::Center:
            // In a box 100 wide, 60 of content gives x 20; x goes negative only when the image
            // alone is wider than the box.
            x = (box.width - contentWidth) / 2;
            break;
        case ContentHorizontalAlignment::Left:
            x = 0;
            break;
        case ContentHorizontalAlignment::Right:
            x = box.width - contentWidth;
            break;
    }
    // Each subview is centred vertically, then shifted by its own insets, which move it but never
    // resize it.
    if (imageView_) {
        imageView_->setFrame(
            shifted(Rect(x, (box.height - image.height) / 2, image.width, image.height), imageInsets_));
    }
    if (titleLabel_) {
        titleLabel_->setFrame(shifted(
            Rect(x + image.width, (box.height - title.height) / 2, title.width, title.height), titleInsets_));
    }
}

std::string Button::descriptionDetails() const {
    // The quoted title comes first when there is one, and the other words are joined by single
    // spaces.
    std::string out;
    if (auto title = currentTitle()) {
        out = "\"" + *title + "\"";
    }
    auto add = [&out](const std::string& word) { out += (out.empty() ? "" : " ") + word; };
    if (auto image = currentImage()) {
        add("image=" + image->description());
    }
    if (auto background = currentBackgroundImage()) {
        add("background=" + background->description());
    }
    if (isSelected()) {
        add("selected");
    }
    if (!isEnabled()) {
        add("disabled");
    }
    if (isHighlighted()) {
        add("highlighted");
    }
    return out;
}

void Button::draw(Painter& painter) const {
    // The title and the image are subviews; the button itself shows its background picture, faded
    // while the button is disabled so that it reads as one that cannot be tapped.
    if (auto background = currentBackgroundImage()) {
        if (isEnabled()) {
            painter.drawPicture(*background, Rect(Point{}, bounds().size));
            return;
        }
        painter.beginGroup();
        painter.drawPicture(*background, Rect(Point{}, bounds().size));
        painter.endGroup(kDisabledBackgroundAlpha);
    }
}

// "[title #tag (disabled) *]": the title, else the image's name, for a disabled or selected button
// with the state.
std::optional<std::string> Button::imageText() const {
    // Checks the button's own image, then its background, then picture views laid on it; pictures
    // without a name are passed over.
    if (auto image = currentImage(); image && !image->name().empty()) {
        return "image " + image->name();
    }
    if (auto background = currentBackgroundImage(); background && !background->name().empty()) {
        return "image " + background->name();
    }
    // A picture laid on the button as a view of its own.
    for (const auto& subview : subviews()) {
        const auto* picture = dynamic_cast<const ImageView*>(subview.get());
        // imageView_ is skipped because its picture is currentImage, which was checked above.
        if (picture != nullptr && subview != imageView_ && !picture->isHidden() && picture->image() &&
            !picture->image()->name().empty()) {
            return "image " + picture->image()->name();
        }
    }
    return std::nullopt;
}

std::optional<std::string> Button::laidLabelText() const {
    for (const auto& subview : subviews()) {
        const auto* label = dynamic_cast<const Label*>(subview.get());
        // The title label is skipped because its text is the current title, which callers check
        // first.
        if (label != nullptr && label != titleLabel_.get() && !label->isHidden() && !label->text().empty()) {
            return label->text();
        }
    }
    return std::nullopt;
}

std::string Button::consoleText() const {
    std::string text;
    // Tries a non-empty title, then a laid label's text, then a named picture, then "button" only
    // when the tag is 0; with a nonzero tag and nothing else, the text handed to withTag is empty.
    if (auto title = currentTitle(); title && !title->empty()) {
        text = *title;
    } else if (auto laid = laidLabelText()) {
        // A text laid on the button as a label of its own says what it is.
        text = *laid;
    } else if (auto image = imageText()) {
        text = *image;
    } else if (tag() == 0) {
        text = "button";
    }
    text = ScreenDescription::withTag(std::move(text), *this);
    // Withtag's result then gets its marks: an enabled, selected button titled OK ends as "[OK
    // *]", and " (disabled)" comes before " *".
    if (!isEnabled()) {
        text += " (disabled)";
    }
    if (isSelected()) {
        text += " *";
    }
    return "[" + text + "]";
}

void Button::describeOnScreen(ScreenDescription& screen) const {
    // Nothing is described when the screen does not show this button.
    if (screen.shows(*this)) {
        screen.buttonInRow(*this, consoleText());
    }
}

void Button::describeInRow(std::vector<std::string>& texts) const {
    texts.push_back(consoleText());
}

std::vector<std::string> Button::shownTexts() const {
    // An empty title is the last resort: a button titled "" with no named picture answers [""],
    // and one with no title at all answers nothing.
    if (auto title = currentTitle(); title && !title->empty()) {
        return {*title};
    }
    // An image-only button answers to the text the console prints for it.
    if (auto image = imageText()) {
        return {*image};
    }
    if (auto title = currentTitle()) {
        return {*title};
    }
    return {};
}

}  // namespace platform
