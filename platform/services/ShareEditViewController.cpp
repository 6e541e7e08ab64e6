/*
 * Builds the share client's edit screen: a text view holding the post's text under a navigation
 * bar with Cancel and Send items. The constructor keeps the request id, the starting text and a
 * weak handle to the client, and it makes the two bar items at once. Each item calls back into the
 * client with the request id. viewDidLoad restyles the navigation bar and builds the text view.
 * After that, text() reads the live text view instead of the starting text, and viewDidAppear can
 * put the keyboard up.
 */
#include "platform/services/ShareEditViewController.h"

#include <utility>

#include "platform/services/ShareClient.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextView.h"
#include "platform/ui/View.h"

namespace platform {

namespace {

constexpr double kMargin = 10;
constexpr double kFontSize = 16;
// The share service's own bar: near-black, with light items and title, whatever look the app gives
// its own bars; grey items (128) a screen may choose read on it at better than 4.5 : 1.
const Color kBarColor = Color::fromBytes(17, 17, 17);
const Color kBarTextColor = Color::fromBytes(240, 240, 240);

}  // namespace

// The client is held weakly, so this screen never keeps the share client alive; requestId_ is what
// each bar item reports back.
ShareEditViewController::ShareEditViewController(std::weak_ptr<ShareClient> client, std::size_t requestId,
                                                 std::string title, std::string text,
                                                 bool showsKeyboardOnAppear)
    : client_(std::move(client)),
      requestId_(requestId),
      text_(std::move(text)),
      showsKeyboardOnAppear_(showsKeyboardOnAppear) {
    // The title is set here, before any view exists, so the navigation item carries it from the
    // start.
    setTitle(std::move(title));
    // An item that tells the client about this share, while the client lives.
    const auto item = [client = client_, id = requestId_](std::string_view itemTitle,
                                                          void (ShareClient::*tell)(std::size_t)) {
        BarButtonItem made;
        made.title = itemTitle;
        made.tintColor = kBarTextColor;
        // The action captures its own copies of the weak client, the id and the member pointer, so
        // it still works if the controller goes away first; once the client is gone, lock() fails
        // and a tap does nothing.
        made.action = [client, id, tell] {
            if (auto live = client.lock()) {
                ((*live).*tell)(id);
            }
        };
        return made;
    };
    // Cancel sits on the left and reports through editViewCancelled; Send, on the right, reports
    // through editViewSent.
    navigationItem().setLeftBarButtonItem(item(kCancelTitle, &ShareClient::editViewCancelled));
    navigationItem().setRightBarButtonItem(item(kSendTitle, &ShareClient::editViewSent));
}

// Calls view() only so the view, and with it textView_, is made in viewDidLoad before the pointer
// is returned.
const std::shared_ptr<TextView>& ShareEditViewController::textView() {
    view();
    return textView_;
}

std::string ShareEditViewController::text() const {
    // Before the view is loaded there is no text view, so the text given to the constructor is
    // returned unchanged.
    return textView_ ? textView_->text() : text_;
}

void ShareEditViewController::viewDidLoad() {
    // Without a navigation controller the bar is left as it is.
    if (auto navigation = navigationController()) {
        const auto& bar = navigation->navigationBar();
        // The background image is hidden so the flat near-black colour shows through.
        bar->backgroundImageView()->setHidden(true);
        bar->setBackgroundColor(kBarColor);
        bar->titleLabel()->setTextColor(kBarTextColor);
    }
    const auto& root = view();
    root->setBackgroundColor(Color::white());
    const Rect bounds = root->bounds();
    // Fills the top half inside the margins: bounds of 320 by 480 give Rect(10, 10, 300, 230);
    // only the width follows later resizes.
    textView_ = View::make<TextView>(
        Rect(kMargin, kMargin, bounds.width() - 2 * kMargin, bounds.height() / 2 - kMargin));
    textView_->setFont(Font::systemFont(kFontSize));
    textView_->setText(text_);
    textView_->setAutoresizingMask(AutoresizingFlexibleWidth);
    root->addSubview(textView_);
}

void ShareEditViewController::viewDidAppear(bool) {
    // textView_ is checked because it exists only after viewDidLoad.
    if (showsKeyboardOnAppear_ && textView_) {
        textView_->becomeFirstResponder();
    }
}

}  // namespace platform
