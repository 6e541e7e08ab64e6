/*
 * A feedback chat with support, shown through ChatViewController's data-source callbacks. The
 * conversation is fetched on appearance and then every kRenewInterval while the screen is shown.
 * Each fetch replaces messageArray_ with the server's records in reverse order. Typed text is
 * added as a local row at once and sent; a failed send removes that row and puts the words back in
 * the text field. User info fetched on each appearance supplies the nickname used as the sender
 * name. The polling timer starts in viewDidAppear and stops in viewWillDisappear or on a memory
 * warning.
 */
#include "src/UI/User/UserFeedBackViewController.h"

#include <algorithm>

#include "platform/foundation/AppEnvironment.h"
#include "platform/foundation/BindWeak.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/ChatInputBar.h"
#include "platform/ui/ChatView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextField.h"
#include "src/Core/Model/FAQqueryModel.h"
#include "src/Core/Net/ManagerHttpBase.h"
#include "src/Core/State/ManagerGlobeUntil.h"
#include "src/Protocol/ProtocolConstants.h"
#include "src/UI/Base/PageView.h"
#include "src/UI/Base/ServerCall.h"
#include "src/UI/Base/TabBarHost.h"

namespace marlevo {

using platform::Value;

// Starts as an empty dictionary, so senderNameForRow can search it before KVR2108 answers.
UserFeedBackViewController::UserFeedBackViewController() : userInfoDict_(Value::dictionary({})) {}

UserFeedBackViewController::~UserFeedBackViewController() = default;

void UserFeedBackViewController::viewDidLoad() {
    ChatViewController::viewDidLoad();
    userInfoDict_ = Value::dictionary({});
    setTitle(kTitle);
    messageTableView().setBackgroundColor(platform::Color::white());
    chatView()->textField().setPlaceholder(kPlaceholder);
    chatView()->inputBar()->sendButton()->setTitle(std::string(kSendTitle));
    // Starts with no rows; the first fetch in viewDidAppear fills them.
    messageArray_.clear();
    addBackNavItem();
}

void UserFeedBackViewController::viewWillAppear(bool animated) {
    ChatViewController::viewWillAppear(animated);
    // Fetched again on each appearance, so a nickname changed elsewhere is shown after returning.
    requestUserInfo();
    TabBarHost::hideFilterView(true, true);
}

void UserFeedBackViewController::viewDidAppear(bool animated) {
    ChatViewController::viewDidAppear(animated);
    // Fetches at once instead of waiting for the first timer tick.
    selectedRequest();
    beginTimer();
    PageView::begin(kPageViewName, *this);
}

void UserFeedBackViewController::viewWillDisappear(bool animated) {
    ChatViewController::viewWillDisappear(animated);
    endTimer();
    PageView::end(kPageViewName, *this);
}

void UserFeedBackViewController::didReceiveMemoryWarning() {
    ChatViewController::didReceiveMemoryWarning();
    // Polling stops until the screen appears again and beginTimer runs.
    endTimer();
}

void UserFeedBackViewController::backBtnAction(platform::Button& /*sender*/) {
    if (auto navigation = navigationController()) {
        navigation->popViewController(true);
    }
}

// Unlike backBtnAction, which pops one screen, this returns to the root of the stack.
void UserFeedBackViewController::navBackAction() {
    if (auto navigation = navigationController()) {
        navigation->popToRootViewController(true);
    }
}

void UserFeedBackViewController::beginTimer() {
    // The repeating callback goes through bindWeak instead of capturing this, so the timer does
    // not hold the screen.
    requestTimer_ = platform::AppEnvironment::current().mainLoop().every(
        kRenewInterval, platform::bindWeak(this, [](UserFeedBackViewController& self) { self.renewData(); }));
}

void UserFeedBackViewController::endTimer() {
    requestTimer_.cancel();
}

void UserFeedBackViewController::renewData() {
    selectedRequest();
}

void UserFeedBackViewController::selectedRequest() {
    // Refusals are shown to the user. A reply without a record leaves the current rows unchanged.
    ServerCall::send<FAQqueryModel>(this, OperationId::KVR7101, {}, FailurePolicy::ShowRefusal,
                                    [](UserFeedBackViewController& self, const ReplyOutcome& outcome) {
                                        if (const auto conversation = outcome.record<FAQqueryModel>()) {
                                            self.takeConversation(*conversation);
                                        }
                                    });
}

void UserFeedBackViewController::takeConversation(const FAQqueryModel& conversation) {
    const auto& records = conversation.dATAS();
    Rows rows;
    rows.reserve(records.size());
    // Walks the records backwards, so the last record becomes the first row: records A, B, C give
    // rows C, B, A.
    for (auto record = records.rbegin(); record != records.rend(); ++record) {
        auto row = std::make_shared<Row>();
        row->text = (*record)->cONTENT();
        row->type = (*record)->tYPE();
        row->time = (*record)->tIME();
        rows.push_back(std::move(row));
    }
    // Replaces every row, so local rows not yet in the server's records, such as picked images,
    // are dropped on each fetch.
    messageArray_ = std::move(rows);
    // Plays on every fetch that returns a record, not only when new messages arrive.
    playMessageSentSound();
    reloadData();
    scrollToBottomAnimated(true);
}

void UserFeedBackViewController::didSendText(platform::ChatView& /*chatView*/, const std::string& text) {
    auto row = std::make_shared<Row>();
    row->text = text;
    row->type = std::string(kUserType);
    // Stamped locally in kTimeFormat from the wall clock; the next fetch replaces it with the
    // server's time.
    row->time = platform::DateFormatter(kTimeFormat)
                    .format(platform::Date{platform::AppEnvironment::current().clock().wallTime()});
    messageArray_.push_back(row);
    playMessageSentSound();
    finishSendingMessage();
    unsentWords_.forget();
    // The row pointer goes along so that a failure can find this exact row again.
    anseredRequest(text, row);
}

void UserFeedBackViewController::anseredRequest(const std::string& text, const std::shared_ptr<Row>& row) {
    // The outcome keeps the screen until it has come, so that a message answered after the user
    // left still brings the conversation up to date once. A refusal, a failed transfer or a message
    // that could not go out takes the row back and gives its words back.
    const std::uint64_t order = ++sentMessages_;
    ServerCall::send(
        platform::weakSelf(this).lock(), OperationId::KVR7102,
        {{protocol::kFieldType, protocol::kFeedbackType}, {protocol::kFieldContent, text}},
        FailurePolicy::ShowRefusalOrFailedEvenUnsent,
        [row, text, order](UserFeedBackViewController& self, const ReplyOutcome& outcome) {
            // On acceptance the conversation is refetched so the server's copy replaces the local
            // row. A malformed reply leaves the row in place; every other failure goes to
            // sendFailed.
            if (outcome.accepted()) {
                self.selectedRequest();
            } else if (outcome.kind() != ReplyKind::Malformed) {
                self.sendFailed(row, text, order);
            }
        },
        FailureReport::Always);
}

void UserFeedBackViewController::sendFailed(const std::shared_ptr<Row>& row, const std::string& text,
                                            std::uint64_t order) {
    // The row is found by pointer. If a fetch has already replaced messageArray_, it is no longer
    // there and only the words are handed back.
    const auto found = std::find(messageArray_.begin(), messageArray_.end(), row);
    if (found != messageArray_.end()) {
        messageArray_.erase(found);
        reloadData();
    }
    platform::ChatView& chat = *chatView();
    // The field's text is replaced by whatever unsentWords_ builds from the send order, the failed
    // words and the text typed since.
    chat.textField().setText(unsentWords_.giveBack(order, text, chat.textField().text()));
    // Text set from code does not refresh the send button on its own, so its state is updated
    // here.
    chat.inputBar()->updateSendButton();
}

void UserFeedBackViewController::requestUserInfo() {
    ServerCall::send(this, OperationId::KVR2108, {}, FailurePolicy::Silent,
                     [](UserFeedBackViewController& self, const ReplyOutcome& outcome) {
                         if (outcome.accepted()) {
                             // The whole reply is kept. On failure the previous dictionary stays.
                             self.userInfoDict_ = outcome.reply();
                         }
                     });
}

void UserFeedBackViewController::didPressCameraButton(platform::ChatView& /*chatView*/) {
    auto picker = platform::ViewController::make<platform::ImagePickerController>();
    picker->setSourceType(platform::ImagePickerSourceType::PhotoLibrary);
    // With editing allowed, the picker supplies the cropped image that
    // didFinishPickingMediaWithInfo reads.
    picker->setAllowsEditing(true);
    if (auto self = platform::weakSelf(this).lock()) {
        picker->setDelegate(std::weak_ptr<platform::ImagePickerControllerDelegate>(self));
    }
    presentViewController(picker, true);
}

void UserFeedBackViewController::didFinishPickingMediaWithInfo(platform::ImagePickerController& picker,
                                                               const platform::ImagePickerInfo& info) {
    // A row holding only the image is added; when there is no edited image, no row is added. The
    // picker is dismissed in both cases.
    willSendImage_ = info.editedImage;
    if (willSendImage_) {
        auto row = std::make_shared<Row>();
        row->image = willSendImage_;
        messageArray_.push_back(std::move(row));
        reloadData();
        scrollToBottomAnimated(true);
    }
    picker.dismissViewController(true);
}

void UserFeedBackViewController::imagePickerControllerDidCancel(platform::ImagePickerController& picker) {
    picker.dismissViewController(true);
}

const UserFeedBackViewController::Row* UserFeedBackViewController::rowAt(int row) const {
    // Bounds-checks every callback's row, so a stale index after messageArray_ shrinks gets
    // nullptr instead of reading past the end.
    if (row < 0 || row >= static_cast<int>(messageArray_.size())) {
        return nullptr;
    }
    return messageArray_[static_cast<std::size_t>(row)].get();
}

int UserFeedBackViewController::numberOfMessages(platform::ChatView& /*chatView*/) {
    return static_cast<int>(messageArray_.size());
}

platform::ChatBubbleSide UserFeedBackViewController::sideForRow(platform::ChatView& /*chatView*/, int row) {
    const Row* shown = rowAt(row);
    // Only rows typed as the assistant sit on the incoming side. User text and rows without a
    // type, such as images, are outgoing.
    return shown && shown->type == kAssistantType ? platform::ChatBubbleSide::Incoming
                                                  : platform::ChatBubbleSide::Outgoing;
}

platform::ChatMediaType UserFeedBackViewController::mediaTypeForRow(platform::ChatView& /*chatView*/,
                                                                    int row) {
    const Row* shown = rowAt(row);
    // Text takes precedence; a row with neither text nor an image reports None.
    if (shown && shown->text) {
        return platform::ChatMediaType::Text;
    }
    if (shown && shown->image) {
        return platform::ChatMediaType::Image;
    }
    return platform::ChatMediaType::None;
}

std::optional<std::string> UserFeedBackViewController::textForRow(platform::ChatView& /*chatView*/, int row) {
    const Row* shown = rowAt(row);
    return shown ? shown->text : std::nullopt;
}

std::optional<platform::Picture> UserFeedBackViewController::imageForRow(platform::ChatView& /*chatView*/,
                                                                         int row) {
    const Row* shown = rowAt(row);
    return shown ? shown->image : std::nullopt;
}

std::optional<std::string> UserFeedBackViewController::senderNameForRow(platform::ChatView& /*chatView*/,
                                                                        int row) {
    const Row* shown = rowAt(row);
    // Sender names fall back in order: nothing for an untyped row, kAssistantName for the
    // assistant, "" with no token, then the nickname from user info, then the phone number, then
    // "".
    if (!shown || !shown->type) {
        return std::nullopt;
    }
    if (*shown->type == kAssistantType) {
        return std::string(kAssistantName);
    }
    const ManagerGlobeUntil& state = ManagerGlobeUntil::sharedManager();
    if (!state.token()) {
        return std::string();
    }
    if (const Value* nickName = userInfoDict_.find(protocol::kFieldNickName)) {
        return ManagerHttpBase::replyText(*nickName);
    }
    return state.phoneNumber().value_or("");
}

std::optional<std::string> UserFeedBackViewController::timeStampForRow(platform::ChatView& /*chatView*/,
                                                                       int row) {
    const Row* shown = rowAt(row);
    // Gives the server's time for fetched rows and the local stamp for rows sent from here.
    return shown ? shown->time : std::nullopt;
}

}  // namespace marlevo
