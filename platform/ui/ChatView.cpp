/*
 * Ties a table of ChatBubbleCell rows and a ChatInputBar to an outside data source and delegate.
 * The view answers the table itself: row count, cells and heights all go through contentForRow,
 * which asks the data source again on each call. Button presses go to the delegate. While
 * following the keyboard, notifications set keyboardOverlap_ and relayout. A long press on a photo
 * cell opens an edit menu whose Save item writes to the photo library and reports in an alert.
 * create wires the table to the shared view.
 */
#include "platform/ui/ChatView.h"

#include <algorithm>

#include "platform/foundation/AppEnvironment.h"
#include "platform/foundation/BindWeak.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ChatBubbleCell.h"
#include "platform/ui/ChatInputBar.h"
#include "platform/ui/EditMenu.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/LongPressGestureRecognizer.h"
#include "platform/ui/PhotoLibrary.h"
#include "platform/ui/SystemSound.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"

namespace platform {

ChatView::ChatView(Rect frame)
    : View(frame),
      tableView_(View::make<TableView>(Rect(), TableViewStyle::Plain)),
      inputBar_(View::make<ChatInputBar>()) {
    tableView_->setSeparatorStyle(TableViewCellSeparatorStyle::None);
    tableView_->setAllowsSelection(false);
    addSubview(tableView_);
    addSubview(inputBar_);
    // Both targets capture this; the destructor removes them.
    inputBar_->sendButton()->addTarget(
        this, [this](Control&) { sendPressed(); }, ControlEventTouchUpInside);
    inputBar_->cameraButton()->addTarget(
        this, [this](Control&) { cameraPressed(); }, ControlEventTouchUpInside);
    // Initial frames, with no keyboard overlap.
    layoutSubviews();
}

ChatView::~ChatView() {
    inputBar_->sendButton()->removeTarget(this);
    inputBar_->cameraButton()->removeTarget(this);
    // Observers are removed only if they were added, and only while an environment still exists.
    if (followingKeyboard_ && AppEnvironment::exists()) {
        AppEnvironment::current().notificationCenter().removeObserver(this);
    }
}

std::shared_ptr<ChatView> ChatView::create(Rect frame) {
    auto chat = View::make<ChatView>(frame);
    // The table gets weak pointers, so the view must already be owned by a shared_ptr, which make
    // provides.
    chat->tableView_->setDataSource(std::weak_ptr<TableViewDataSource>(chat));
    chat->tableView_->setDelegate(std::weak_ptr<TableViewDelegate>(chat));
    return chat;
}

TextField& ChatView::textField() const {
    return *inputBar_->textField();
}

void ChatView::reloadData() {
    tableView_->reloadData();
}

void ChatView::scrollToBottom(bool animated) {
    // The table is laid out before it is asked for its rows and scrolled.
    tableView_->layoutIfNeeded();
    const int rows = tableView_->numberOfRowsInSection(0);
    if (rows > 0) {
        tableView_->scrollToRowAtIndexPath(IndexPath{0, rows - 1}, TableViewScrollPosition::Bottom, animated);
    }
}

void ChatView::finishSend() {
    inputBar_->textField()->setText("");
    // The button is updated directly after the programmatic clear, which disables it.
    inputBar_->updateSendButton();
    reloadData();
    scrollToBottom(true);
}

void ChatView::playMessageSentSound() {
    SystemSound::shared().play(SystemSound::kMessageSent);
}

void ChatView::beginFollowingKeyboard() {
    if (followingKeyboard_) {
        return;
    }
    followingKeyboard_ = true;
    // Both observers are registered with this as their owner, so one removeObserver(this) drops
    // them together.
    NotificationCenter& center = AppEnvironment::current().notificationCenter();
    center.addObserver(std::string(kKeyboardWillShowNotification), nullptr,
                       bindWeak(this,
                                [](ChatView& self, const Notification& notification) {
                                    self.keyboardWillShow(notification.userInfo);
                                }),
                       this);
    center.addObserver(std::string(kKeyboardWillHideNotification), nullptr,
                       bindWeak(this, [](ChatView& self, const Notification&) { self.keyboardWillHide(); }),
                       this);
    // When the keyboard is already up for this field the overlap is applied at once; the empty
    // userInfo makes keyboardWillShow use Keyboard::frame() where endFrame finds no frame.
    if (Keyboard::current().isVisible() && textField().isFirstResponder()) {
        Value userInfo = Value::dictionary({});
        keyboardWillShow(userInfo);
    }
}

void ChatView::endFollowingKeyboard() {
    if (!followingKeyboard_) {
        return;
    }
    followingKeyboard_ = false;
    AppEnvironment::current().notificationCenter().removeObserver(this);
    setKeyboardOverlap(0);
}

void ChatView::keyboardWillShow(const Value& userInfo) {
    // Overlap is the view's bottom in window coordinates minus the keyboard's top, never negative;
    // e.g. bottom 568 and keyboard top 352 give 216.
    const Rect keyboard = Keyboard::endFrame(userInfo).value_or(Keyboard::frame());
    const Rect mine = frameInWindow();
    setKeyboardOverlap(std::max(0.0, mine.maxY() - keyboard.minY()));
    // Unanimated, so the last message stays in view as the table shrinks.
    scrollToBottom(false);
}

void ChatView::keyboardWillHide() {
    setKeyboardOverlap(0);
}

void ChatView::setKeyboardOverlap(double overlap) {
    keyboardOverlap_ = overlap;
    layoutSubviews();
}

void ChatView::layoutSubviews() {
    const Rect bounds = this->bounds();
    // The bar sits just above the overlap and the table takes the rest; height 568 with overlap
    // 216 puts the bar top at 308, clamped at zero when nothing is left.
    const double barTop = std::max(0.0, bounds.height() - keyboardOverlap_ - ChatInputBar::kHeight);
    tableView_->setFrame(Rect(0, 0, bounds.width(), barTop));
    inputBar_->setFrame(Rect(0, barTop, bounds.width(), ChatInputBar::kHeight));
}

void ChatView::sendPressed() {
    // Blank text sends nothing; otherwise the trimmed text goes to the delegate and the field is
    // left as it is until finishSend.
    const std::string text = inputBar_->trimmedText();
    if (text.empty()) {
        return;
    }
    if (auto delegate = this->delegate()) {
        delegate->didSendText(*this, text);
    }
}

void ChatView::cameraPressed() {
    if (auto delegate = this->delegate()) {
        delegate->didPressCameraButton(*this);
    }
}

std::shared_ptr<ChatBubbleCell> ChatView::bubbleAt(int row) const {
    return std::dynamic_pointer_cast<ChatBubbleCell>(tableView_->cellForRowAtIndexPath(IndexPath{0, row}));
}

// Without a data source this returns default content, an outgoing empty bubble. Text is asked only
// for Text media, the picture only for Image media, and the time stamp only when the data source
// says to show one.
ChatMessageContent ChatView::contentForRow(int row) {
    ChatMessageContent content;
    auto source = dataSource();
    if (!source) {
        return content;
    }
    content.side = source->sideForRow(*this, row);
    content.media = source->mediaTypeForRow(*this, row);
    if (content.media == ChatMediaType::Text) {
        content.text = source->textForRow(*this, row);
    } else if (content.media == ChatMediaType::Image) {
        content.image = source->imageForRow(*this, row);
    }
    content.senderName = source->senderNameForRow(*this, row);
    if (source->showsTimeStampForRow(*this, row)) {
        content.timeStamp = source->timeStampForRow(*this, row);
    }
    content.avatar = source->avatarForRow(*this, row);
    return content;
}

int ChatView::numberOfRowsInSection(TableView& /*tableView*/, int /*section*/) {
    auto source = dataSource();
    // Negative counts from the data source become zero rows.
    return source ? std::max(0, source->numberOfMessages(*this)) : 0;
}

std::shared_ptr<TableViewCell> ChatView::cellForRowAtIndexPath(TableView& tableView, IndexPath indexPath) {
    auto cell = tableView.dequeueCell<ChatBubbleCell>(ChatBubbleCell::kIdentifier);
    // Only new cells get the recogniser target; dequeued ones keep the one they got, so each cell
    // reports once.
    if (!cell) {
        cell = View::make<ChatBubbleCell>();
        cell->photoPress()->addTarget(
            weak_from_this(),
            bindWeak(this, [](ChatView& self, GestureRecognizer& press) { self.photoPressed(press); }));
    }
    // Every row, new or reused, has its whole content replaced.
    cell->setContent(contentForRow(indexPath.row));
    return cell;
}

std::optional<double> ChatView::heightForRowAtIndexPath(TableView& tableView, IndexPath indexPath) {
    // Builds the content again to measure it, from the same data source answers the cell shows.
    return ChatBubbleCell::heightFor(contentForRow(indexPath.row), tableView.bounds().width());
}

void ChatView::photoPressed(GestureRecognizer& press) {
    // Acts only as the press begins, so one press opens one menu.
    if (press.state() != GestureState::Began || press.view() == nullptr) {
        return;
    }
    // The recogniser sits on the photo, inside the cell's content view.
    const ChatBubbleCell* cell = nullptr;
    // Walks up from the photo view to the cell holding it.
    for (View* view = press.view(); view != nullptr && cell == nullptr; view = view->superview()) {
        cell = dynamic_cast<const ChatBubbleCell*>(view);
    }
    Window* window = press.view()->window();
    if (cell == nullptr || window == nullptr || !cell->content().image) {
        return;
    }
    // The picture is copied into the menu action, so saving does not read the cell, which may show
    // another row by then.
    const Picture photo = *cell->content().image;
    std::vector<EditMenu::Item> items;
    items.push_back(
        EditMenu::Item{kSaveItemTitle, bindWeak(this, [photo](ChatView& self) { self.savePhoto(photo); })});
    EditMenu::show(std::move(items), press.view()->frameInWindow(), *window);
}

void ChatView::savePhoto(const Picture& photo) {
    // The alert tells of the save even when the chat has gone meanwhile, as the system's would.
    PhotoLibrary::shared().saveImage(photo, [](const std::optional<std::string>& error) {
        // The library's error text when there is one, otherwise the success message; the alert
        // gets no delegate.
        auto alert =
            error ? View::make<AlertView>(kSaveErrorTitle, *error, std::weak_ptr<AlertViewDelegate>(),
                                          std::string(kAlertButtonTitle))
                  : View::make<AlertView>(kSavedTitle, kSavedMessage, std::weak_ptr<AlertViewDelegate>(),
                                          std::string(kAlertButtonTitle));
        alert->show();
    });
}

}  // namespace platform
