#pragma once

#include <memory>
#include <string>

#include "platform/ui/ChatViewDataSource.h"
#include "platform/ui/TableView.h"
#include "platform/ui/View.h"

namespace platform {

class ChatBubbleCell;
struct ChatMessageContent;
class Value;
class ChatInputBar;
class GestureRecognizer;
class TextField;

// A conversation: a table of message bubbles (ChatBubbleCell) filling the view above an input bar
// (ChatInputBar). The rows come from the data source, the input bar's buttons go to the delegate.
// While it follows the keyboard, the bar rides on top of the keyboard and the table shrinks to the
// room left, keeping its last row in view.
//
// A long press on a photo bubble offers "Save", which saves the photo to the photo library and
// tells how it went in an alert ("Save Success" / "Image has Saved !", or "Save Error" and the
// library's description, each with "OK").
class ChatView : public View, public TableViewDataSource, public TableViewDelegate {
public:
    static constexpr char kSaveItemTitle[] = "Save";
    static constexpr char kSavedTitle[] = "Save Success";
    static constexpr char kSavedMessage[] = "Image has Saved !";
    static constexpr char kSaveErrorTitle[] = "Save Error";
    static constexpr char kAlertButtonTitle[] = "OK";

    explicit ChatView(Rect frame = {});
    ~ChatView() override;
    // A chat view is its own table's data source and delegate, so it must be shared: make it here.
    static std::shared_ptr<ChatView> create(Rect frame);

    std::shared_ptr<ChatViewDataSource> dataSource() const { return dataSource_.lock(); }
    void setDataSource(std::weak_ptr<ChatViewDataSource> dataSource) { dataSource_ = std::move(dataSource); }
    std::shared_ptr<ChatViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<ChatViewDelegate> delegate) { delegate_ = std::move(delegate); }

    const std::shared_ptr<TableView>& tableView() const { return tableView_; }
    const std::shared_ptr<ChatInputBar>& inputBar() const { return inputBar_; }
    TextField& textField() const;

    // Asks the data source again for every row.
    void reloadData();
    // Brings the last row into view (nothing without rows).
    void scrollToBottom(bool animated);
    // After a message went out: empties the field, reloads and scrolls to the last row, animated.
    void finishSend();
    // The sound of a message sent.
    void playMessageSentSound();

    // The input bar follows the keyboard from now on (and follows it at once when it is up).
    void beginFollowingKeyboard();
    void endFollowingKeyboard();
    bool isFollowingKeyboard() const { return followingKeyboard_; }
    // How much of the view the keyboard covers now, as far as the view follows it.
    double keyboardOverlap() const { return keyboardOverlap_; }

    // The cell a row shows now, or nullptr when it is not on screen.
    std::shared_ptr<ChatBubbleCell> bubbleAt(int row) const;

    void layoutSubviews() override;

    // The table's questions.
    int numberOfRowsInSection(TableView& tableView, int section) override;
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& tableView, IndexPath indexPath) override;
    std::optional<double> heightForRowAtIndexPath(TableView& tableView, IndexPath indexPath) override;

private:
    // What the data source says about a row.
    ChatMessageContent contentForRow(int row);
    void sendPressed();
    void cameraPressed();
    void keyboardWillShow(const Value& userInfo);
    void keyboardWillHide();
    void setKeyboardOverlap(double overlap);
    void photoPressed(GestureRecognizer& recognizer);
    void savePhoto(const Picture& photo);

    std::weak_ptr<ChatViewDataSource> dataSource_;
    std::weak_ptr<ChatViewDelegate> delegate_;
    std::shared_ptr<TableView> tableView_;
    std::shared_ptr<ChatInputBar> inputBar_;
    bool followingKeyboard_ = false;
    double keyboardOverlap_ = 0;
};

}  // namespace platform
