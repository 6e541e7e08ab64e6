#pragma once

#include <memory>

#include "platform/ui/Geometry.h"

namespace platform {
class Button;
class ImageView;
class View;
}  // namespace platform

namespace marlevo {

// The two check boxes of the login screen, each with its caption beside it, which takes taps for
// it: "记住密码" keeps the account and its password in the saved list, "自动登录" logs in by itself
// at launch. Ticking the automatic login ticks the first box and locks it with its caption, since
// logging in at launch needs the saved password; unticking it unlocks them.
class LoginOptionBoxes : public std::enable_shared_from_this<LoginOptionBoxes> {
public:
    static constexpr char kSaveAccountTitle[] = "记住密码";
    static constexpr char kAutoLoginTitle[] = "自动登录";

    // Makes the boxes and their captions and adds them to the view: the first box, its caption,
    // the second box, its caption.
    static std::shared_ptr<LoginOptionBoxes> create(platform::View& view);
    ~LoginOptionBoxes();

    // A caption of the login screen's row of boxes: the title at the left in 14 points.
    static std::shared_ptr<platform::Button> makeCaption(platform::Rect frame, const char* title,
                                                         const char* colour);

    const std::shared_ptr<platform::Button>& saveAccountBtn() const { return saveAccountBtn_; }
    const std::shared_ptr<platform::Button>& autoLoginBtn() const { return autoLoginBtn_; }
    const std::shared_ptr<platform::ImageView>& saveBtnImageView() const { return saveBtnImageView_; }
    const std::shared_ptr<platform::ImageView>& autoBtnImageView() const { return autoBtnImageView_; }
    bool savesAccount() const;
    bool logsInAutomatically() const;

    // Ticks or unticks the first box.
    void showSaveTicked(bool ticked);

private:
    void connect();
    void toggleSave();
    void toggleAutoLogin();

    std::shared_ptr<platform::Button> saveAccountBtn_;
    std::shared_ptr<platform::Button> autoLoginBtn_;
    std::shared_ptr<platform::Button> saveCaptionBtn_;
    std::shared_ptr<platform::Button> autoCaptionBtn_;
    std::shared_ptr<platform::ImageView> saveBtnImageView_;
    std::shared_ptr<platform::ImageView> autoBtnImageView_;
};

}  // namespace marlevo
