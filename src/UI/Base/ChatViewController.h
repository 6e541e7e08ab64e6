#pragma once

#include <memory>

#include "platform/ui/ChatViewDataSource.h"
#include "src/UI/Base/BaseViewController.h"

namespace platform {
class ChatView;
class TableView;
}  // namespace platform

namespace marlevo {

// The base of a chat screen: a BaseViewController whose view holds the platform's chat view
// (message bubbles over an input bar) and that is its data source and delegate. On the way in it
// shows the last row, puts the text field in focus (the keyboard comes up) and lets the input bar
// follow the keyboard; on the way out it puts the keyboard away and stops following it.
// A subclass answers the chat view's questions about the rows and handles the send and camera
// buttons.
class ChatViewController : public BaseViewController,
                           public platform::ChatViewDataSource,
                           public platform::ChatViewDelegate {
public:
    ChatViewController();
    ~ChatViewController() override;

    // The chat view, made with the screen's view.
    const std::shared_ptr<platform::ChatView>& chatView();
    // The message table of the chat view.
    platform::TableView& messageTableView();

    // The chat view's hooks.
    void reloadData();
    void scrollToBottomAnimated(bool animated);
    void finishSendingMessage();
    void playMessageSentSound();

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    std::shared_ptr<platform::ChatView> chatView_;
};

}  // namespace marlevo
