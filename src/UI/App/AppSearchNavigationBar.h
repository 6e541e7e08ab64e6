#pragma once

#include <memory>
#include <string>

#include "platform/foundation/ScopedTimer.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"

namespace platform {
class Button;
class ImageView;
class Label;
class Picture;
class ViewController;
}  // namespace platform

namespace marlevo {

// What the search bar tells its screen.
class AppSearchNavigationBarDelegate {
public:
    virtual ~AppSearchNavigationBarDelegate() = default;
    // The field began editing.
    virtual void textFieldWasBeat() = 0;
    // The keyboard's search key or the magnifier in the field.
    virtual void searchButtonWasBeat() = 0;
    virtual void cancelButtonWasBeat() = 0;
    // The field's text as it stands after a keystroke.
    virtual void textFieldIsEditing(const std::string& text) = 0;
};

// The search screen's own navigation bar: a back arrow, the search field in the title area and a
// cancel button that shows while the field is narrowed (0.6 s after editing begins) and hides
// again when the field is widened. The back arrow pops the screen without animation.
class AppSearchNavigationBar : public platform::View, public platform::TextFieldDelegate {
public:
    static constexpr double kCancelDelay = 0.6;
    static constexpr double kRecoverDuration = 0.3;

    // The bar covers the status bar from OS 7 on: (x, 0, w, h + 20); before, (x, 20, w, h).
    explicit AppSearchNavigationBar(platform::Rect frame);
    ~AppSearchNavigationBar() override;

    std::shared_ptr<AppSearchNavigationBarDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<AppSearchNavigationBarDelegate> delegate) {
        delegate_ = std::move(delegate);
    }
    std::shared_ptr<platform::ViewController> currentVC() const { return currentVC_.lock(); }
    void setCurrentVC(std::weak_ptr<platform::ViewController> screen) { currentVC_ = std::move(screen); }

    const std::shared_ptr<platform::Label>& titleaLabel() const { return titleaLabel_; }
    const std::shared_ptr<platform::TextField>& textField() const { return textField_; }
    const std::shared_ptr<platform::Button>& backBtn() const { return backBtn_; }
    const std::shared_ptr<platform::Button>& leftBtn() const { return leftBtn_; }
    const std::shared_ptr<platform::Button>& rightBtn() const { return rightBtn_; }
    const std::shared_ptr<platform::ImageView>& backgroundImage() const { return backgroundImage_; }
    const std::shared_ptr<platform::ImageView>& bottomImageView() const { return bottomImageView_; }

    void setLeftButton(std::shared_ptr<platform::Button> button);
    void setRighButton(std::shared_ptr<platform::Button> button);
    // Lays the view out in the title area; a text field becomes the bar's field.
    void showCoverViewOnTitleView(std::shared_ptr<platform::View> view);
    // Narrows the field and shows the cancel button, once the 0.6 s have passed.
    void changeTextFieldFrame();
    // Hides the cancel button and widens the field.
    void recoverTextFieldFrame();
    void setBackButton();
    void setTitleWithWithString(const std::string& title);
    void setBackgroundWithImage(std::optional<platform::Picture> image);

    void didBeginEditing(platform::TextField& field) override;
    std::optional<bool> shouldChangeCharactersInRange(platform::TextField& field, platform::TextRange range,
                                                      const std::string& replacement) override;
    std::optional<bool> shouldReturn(platform::TextField& field) override;

private:
    void initSubView();
    void judgeViewType(const std::shared_ptr<platform::View>& view);
    void popScreen();
    // The status bar's room at the top of the bar.
    double statusOffset() const;

    std::weak_ptr<AppSearchNavigationBarDelegate> delegate_;
    std::weak_ptr<platform::ViewController> currentVC_;
    std::shared_ptr<platform::Label> titleaLabel_;
    std::shared_ptr<platform::TextField> textField_;
    std::shared_ptr<platform::Button> backBtn_;
    std::shared_ptr<platform::Button> leftBtn_;
    std::shared_ptr<platform::Button> rightBtn_;
    std::shared_ptr<platform::ImageView> backgroundImage_;
    std::shared_ptr<platform::ImageView> bottomImageView_;
    std::shared_ptr<platform::Button> searchButton_;
    platform::ScopedTimer narrowing_;
};

}  // namespace marlevo
