/*
 * Builds the Mine tab's header card once, in the constructor: a stretched background image, then a
 * logged-out pair of buttons side by side, then a logged-in avatar with two labels. Nothing is
 * rebuilt afterwards; userinfoShowWith only flips which group is hidden. Button taps are passed to
 * the delegate, which is held weakly. layoutSubviews moves the phone label up or down depending on
 * whether the name label has text.
 */
#include "src/UI/User/UserInfoShowView.h"

#include "platform/foundation/AppEnvironment.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Picture.h"
#include "src/UI/Base/ColorHex.h"
#include "src/UI/User/UserInfoShowViewDelegate.h"

namespace marlevo {

using platform::Rect;

namespace {

// The card keeps this fixed 300×75 size and origin whatever frame the view itself was given.
constexpr Rect kCardFrame{0, 0, 300, 75};
constexpr platform::EdgeInsets kCardCaps{5, 5, 5, 5};
constexpr char kCardImage[] = "box-borde.png";
constexpr Rect kRegisterFrame{15, 15, 120, 40};
constexpr double kButtonGap = 30;
constexpr char kRegisterImage[] = "btn-or.png";
constexpr char kLoginImage[] = "btn_blue.png";
constexpr Rect kAvatarFrame{15, 10, 55, 55};
constexpr char kAvatarImage[] = "touxiang@2x";
constexpr char kAvatarImageOld[] = "touxiang";
constexpr double kNameGap = 25;
constexpr double kNameY = 20;
constexpr double kPhoneY = 40;
constexpr double kInfoWidth = 200;
constexpr double kInfoHeight = 20;
constexpr char kInfoColour[] = "#585858";

// Returns nullopt when no picture has that name; otherwise the picture is stretched with 5-point
// caps on every edge, so its corners keep their shape at any size.
std::optional<platform::Picture> capped(const char* name) {
    std::optional<platform::Picture> picture = platform::Picture::named(name);
    return picture ? std::optional(picture->stretchable(kCardCaps)) : std::nullopt;
}

// The same capped image is set for the normal and the highlighted state, so a press does not
// change the background.
std::shared_ptr<platform::Button> cardButton(Rect frame, const char* title, const char* image) {
    auto button = platform::View::make<platform::Button>(frame);
    button->setTitle(std::string(title));
    button->setTitleColor(platform::Color::white());
    button->setBackgroundImage(capped(image), platform::ControlStateNormal);
    button->setBackgroundImage(capped(image), platform::ControlStateHighlighted);
    return button;
}

}  // namespace

// The card is added first so it sits behind everything else. userinfoShowWith must come last
// because it touches all five members the two builders create.
UserInfoShowView::UserInfoShowView(Rect frame) : platform::View(frame) {
    auto card = platform::View::make<platform::ImageView>(kCardFrame);
    card->setImage(capped(kCardImage));
    addSubview(card);
    optionHeadView();
    logedHeadView();
    userinfoShowWith(kModeLoggedIn);
}

// Both buttons were created in the constructor, so they are non-null here.
UserInfoShowView::~UserInfoShowView() {
    registerBtn_->removeTarget(this);
    loginBtn_->removeTarget(this);
}

void UserInfoShowView::optionHeadView() {
    registerBtn_ = cardButton(kRegisterFrame, kRegisterTitle, kRegisterImage);
    // The login button sits to the right of the register button: x = 15 + 120 + 30 = 165, with the
    // same y of 15 and the same 120×40 size. It therefore ends at 285, inside the 300-wide card.
    loginBtn_ = cardButton(Rect(kRegisterFrame.maxX() + kButtonGap, kRegisterFrame.y(),
                                kRegisterFrame.width(), kRegisterFrame.height()),
                           kLoginTitle, kLoginImage);
    // The buttons are the card's own; the destructor takes these actions back.
    registerBtn_->addTarget(
        this,
        [this](platform::Control&) {
            // If the delegate is already gone, the tap does nothing.
            if (auto delegate = delegate_.lock()) {
                delegate->registerEvent();
            }
        },
        platform::ControlEventTouchUpInside);
    loginBtn_->addTarget(
        this,
        [this](platform::Control&) {
            if (auto delegate = delegate_.lock()) {
                delegate->loginEvent();
            }
        },
        platform::ControlEventTouchUpInside);
    addSubview(registerBtn_);
    addSubview(loginBtn_);
}

void UserInfoShowView::logedHeadView() {
    // Systems at major version 7 or later get "touxiang@2x"; older ones get "touxiang".
    const bool modern = platform::AppEnvironment::current().device().systemMajorVersion() >= 7;
    iconImgView_ = platform::View::make<platform::ImageView>(kAvatarFrame);
    iconImgView_->setImageNamed(modern ? kAvatarImage : kAvatarImageOld);
    // The labels start at 15 + 55 + 25 = 95. Being 200 wide, they end at 295.
    const double x = kAvatarFrame.maxX() + kNameGap;
    nameLabel_ = platform::View::make<platform::Label>(Rect(x, kNameY, kInfoWidth, kInfoHeight));
    loginIDLabel_ = platform::View::make<platform::Label>(Rect(x, kPhoneY, kInfoWidth, kInfoHeight));
    for (const auto& label : {nameLabel_, loginIDLabel_}) {
        label->setTextColor(colorWithHexString(kInfoColour));
        label->setBackgroundColor(std::nullopt);
    }
    addSubview(iconImgView_);
    addSubview(nameLabel_);
    addSubview(loginIDLabel_);
}

void UserInfoShowView::layoutSubviews() {
    // Without a nick name the phone number stands alone, centred on the avatar's height.
    const Rect phone = loginIDLabel_->frame();
    // With no nick name: 10 + 55/2 − 20/2 = 27.5, which centres the phone label on the avatar.
    // Otherwise it goes to y 40, under the name label at y 20. Only y changes.
    const double y = nameLabel_->text().empty() ? kAvatarFrame.midY() - kInfoHeight / 2 : kPhoneY;
    loginIDLabel_->setFrame(Rect(phone.x(), y, phone.width(), phone.height()));
}

void UserInfoShowView::userinfoShowWith(int mode) {
    // Any mode other than 0 (1, or any other number) counts as logged out.
    const bool loggedIn = mode == kModeLoggedIn;
    registerBtn_->setHidden(loggedIn);
    loginBtn_->setHidden(loggedIn);
    iconImgView_->setHidden(!loggedIn);
    nameLabel_->setHidden(!loggedIn);
    loginIDLabel_->setHidden(!loggedIn);
}

}  // namespace marlevo
