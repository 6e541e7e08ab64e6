/*
 * Builds the chat view when the screen's view loads and makes this controller its data source and
 * delegate. It then moves focus and keyboard following through the appearance callbacks.
 * chatView() and the public hooks go through the accessor, so they can run before the screen is
 * shown. The lifecycle overrides use chatView_ directly and rely on viewDidLoad having set it.
 */
#include "src/UI/Base/ChatViewController.h"

#include "platform/foundation/BindWeak.h"
#include "platform/ui/ChatView.h"
#include "platform/ui/TextField.h"

namespace marlevo {

ChatViewController::ChatViewController() = default;
ChatViewController::~ChatViewController() = default;

const std::shared_ptr<platform::ChatView>& ChatViewController::chatView() {
    // view() loads the screen's view when needed, and viewDidLoad then fills chatView_.
    if (!chatView_) {
        view();
    }
    return chatView_;
}

platform::TableView& ChatViewController::messageTableView() {
    // The chat view is expected to always have a table view; the pointer is dereferenced
    // unchecked.
    return *chatView()->tableView();
}

void ChatViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    chatView_ = platform::ChatView::create(view()->bounds());
    // It fills the view's bounds and grows with it, so later resizes of the screen keep it full
    // size.
    chatView_->setAutoresizingMask(platform::AutoresizingFlexibleWidth |
                                   platform::AutoresizingFlexibleHeight);
    // If no owner of this controller can be found, the chat view gets neither a data source nor a
    // delegate.
    if (auto self = platform::weakSelf(this).lock()) {
        chatView_->setDataSource(std::weak_ptr<platform::ChatViewDataSource>(self));
        chatView_->setDelegate(std::weak_ptr<platform::ChatViewDelegate>(self));
    }
    view()->addSubview(chatView_);
}

void ChatViewController::viewWillAppear(bool animated) {
    BaseViewController::viewWillAppear(animated);
    chatView_->scrollToBottom(false);
    chatView_->textField().becomeFirstResponder();
    chatView_->beginFollowingKeyboard();
}

void ChatViewController::viewDidAppear(bool animated) {
    BaseViewController::viewDidAppear(animated);
    // A field can only take the focus once it is in a window: on a first appearance that is now.
    if (!chatView_->textField().isFirstResponder()) {
        chatView_->textField().becomeFirstResponder();
    }
}

void ChatViewController::viewWillDisappear(bool animated) {
    BaseViewController::viewWillDisappear(animated);
    // This undoes viewWillAppear: the keyboard goes away and the input bar stops tracking it.
    chatView_->textField().resignFirstResponder();
    chatView_->endFollowingKeyboard();
}

void ChatViewController::reloadData() {
    chatView()->reloadData();
}

void ChatViewController::scrollToBottomAnimated(bool animated) {
    chatView()->scrollToBottom(animated);
}

void ChatViewController::finishSendingMessage() {
    chatView()->finishSend();
}

void ChatViewController::playMessageSentSound() {
    chatView()->playMessageSentSound();
}

}  // namespace marlevo
