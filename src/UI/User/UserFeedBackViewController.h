#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/ScopedTimer.h"
#include "platform/foundation/Value.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/Picture.h"
#include "src/Core/Model/FAQqueryModel.h"
#include "src/UI/Base/ChatViewController.h"
#include "src/UI/User/UnsentWords.h"

namespace marlevo {

// The chat with the feedback assistant 小马. While on screen it fetches the whole conversation at
// once and then every 5 seconds ("KVR7101", the device's conversation: no token), newest last, and
// replaces its rows with each reply. The user's messages show at once and go out with "KVR7102";
// a picked photo shows on this device only, until the next fetch. The user's own messages are
// named by the nick name of "KVR2108" or the login phone number.
//
// A message that does not go out (refused, failed, or not sent for want of a network) takes its
// own row away again, says why and gives its words back to the field, ahead of anything typed
// since, so that they can be sent again.
class UserFeedBackViewController : public ChatViewController, public platform::ImagePickerControllerDelegate {
public:
    static constexpr char kTitle[] = "小马解惑";
    static constexpr char kPageViewName[] = "小马解惑";
    static constexpr char kPlaceholder[] = "我要说两句";
    static constexpr char kSendTitle[] = "发送";
    static constexpr char kAssistantName[] = "小马";
    static constexpr char kTimeFormat[] = "yyyy/MM/dd HH:mm:ss";
    static constexpr double kRenewInterval = 5.0;
    // "type" of the assistant's messages; the user's own are "0".
    static constexpr char kAssistantType[] = "1";
    static constexpr char kUserType[] = "0";

    // One bubble: a message ("Text", "type", "time"; a field the server left out is absent) or a
    // picked photo ("Image" alone).
    struct Row {
        std::optional<std::string> text;
        std::optional<std::string> type;
        std::optional<std::string> time;
        std::optional<platform::Picture> image;
    };
    using Rows = std::vector<std::shared_ptr<Row>>;

    UserFeedBackViewController();
    ~UserFeedBackViewController() override;

    const Rows& messageArray() const { return messageArray_; }
    void setMessageArray(Rows rows) { messageArray_ = std::move(rows); }
    // The last successful "KVR2108" reply; an empty dictionary until then.
    const platform::Value& userInfoDict() const { return userInfoDict_; }
    void setUserInfoDict(platform::Value info) { userInfoDict_ = std::move(info); }
    const std::optional<platform::Picture>& willSendImage() const { return willSendImage_; }
    void setWillSendImage(std::optional<platform::Picture> image) { willSendImage_ = std::move(image); }
    // Whether the 5-second fetch is running.
    bool isRenewing() const { return requestTimer_.isValid(); }

    void backBtnAction(platform::Button& sender) override;
    // Pops to the root of the navigation stack.
    void navBackAction();
    void beginTimer();
    void endTimer();
    void renewData();
    // Fetches the whole conversation.
    void selectedRequest();
    // Sends one message, whose row is taken away again (and its words given back to the field)
    // when it does not go out.
    void anseredRequest(const std::string& text, const std::shared_ptr<Row>& row);
    void requestUserInfo();
    void didReceiveMemoryWarning() override;

    // The chat view's questions.
    int numberOfMessages(platform::ChatView& chatView) override;
    platform::ChatBubbleSide sideForRow(platform::ChatView& chatView, int row) override;
    platform::ChatMediaType mediaTypeForRow(platform::ChatView& chatView, int row) override;
    std::optional<std::string> textForRow(platform::ChatView& chatView, int row) override;
    std::optional<platform::Picture> imageForRow(platform::ChatView& chatView, int row) override;
    std::optional<std::string> senderNameForRow(platform::ChatView& chatView, int row) override;
    std::optional<std::string> timeStampForRow(platform::ChatView& chatView, int row) override;
    void didSendText(platform::ChatView& chatView, const std::string& text) override;
    void didPressCameraButton(platform::ChatView& chatView) override;

    // The photo picker's answers.
    void didFinishPickingMediaWithInfo(platform::ImagePickerController& picker,
                                       const platform::ImagePickerInfo& info) override;
    void imagePickerControllerDidCancel(platform::ImagePickerController& picker) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    const Row* rowAt(int row) const;
    // Takes the row of a message that did not go out away again (the reason shows in a text HUD)
    // and gives its words back to the field; order counts the messages sent.
    void sendFailed(const std::shared_ptr<Row>& row, const std::string& text, std::uint64_t order);
    void takeConversation(const FAQqueryModel& conversation);

    Rows messageArray_;
    platform::Value userInfoDict_;
    std::optional<platform::Picture> willSendImage_;
    platform::ScopedTimer requestTimer_;
    // The messages sent so far, and the words of those that did not go out.
    std::uint64_t sentMessages_ = 0;
    UnsentWords unsentWords_;
};

}  // namespace marlevo
