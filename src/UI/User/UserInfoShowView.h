#pragma once

#include <memory>

#include "platform/ui/View.h"

namespace platform {
class Button;
class ImageView;
class Label;
}  // namespace platform

namespace marlevo {

class UserInfoShowViewDelegate;

// The Mine tab's header card: "注册" and "登录" while nobody is logged in; the avatar, the nick name
// and the phone number while somebody is. It starts in the logged-in mode.
class UserInfoShowView : public platform::View {
public:
    static constexpr int kModeLoggedIn = 0;
    static constexpr int kModeLoggedOut = 1;
    static constexpr char kRegisterTitle[] = "注册";
    static constexpr char kLoginTitle[] = "登录";

    explicit UserInfoShowView(platform::Rect frame = {});
    ~UserInfoShowView() override;

    void setDelegate(std::weak_ptr<UserInfoShowViewDelegate> delegate) { delegate_ = std::move(delegate); }

    const std::shared_ptr<platform::Button>& loginBtn() const { return loginBtn_; }
    const std::shared_ptr<platform::Button>& registerBtn() const { return registerBtn_; }
    const std::shared_ptr<platform::ImageView>& iconImgView() const { return iconImgView_; }
    const std::shared_ptr<platform::Label>& nameLabel() const { return nameLabel_; }
    const std::shared_ptr<platform::Label>& loginIDLabel() const { return loginIDLabel_; }

    // 0: logged in (avatar, name and phone shown, buttons hidden); 1: logged out (the reverse).
    void userinfoShowWith(int mode);

    // The phone number under the nick name, or centred on the avatar when there is no nick name.
    void layoutSubviews() override;

private:
    void optionHeadView();
    void logedHeadView();

    std::weak_ptr<UserInfoShowViewDelegate> delegate_;
    std::shared_ptr<platform::Button> loginBtn_;
    std::shared_ptr<platform::Button> registerBtn_;
    std::shared_ptr<platform::ImageView> iconImgView_;
    std::shared_ptr<platform::Label> nameLabel_;
    std::shared_ptr<platform::Label> loginIDLabel_;
};

}  // namespace marlevo
