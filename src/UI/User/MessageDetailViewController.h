#pragma once

#include <memory>

#include "platform/foundation/Value.h"
#include "src/UI/Base/BaseViewController.h"

namespace platform {
class Button;
class Label;
}  // namespace platform

namespace marlevo {

// One stored push message: its text and, when the message carries a web link, a button that opens
// it. The tab bar is hidden while the screen is on screen. Presented modally (isPush NO, as the
// root of its own navigation controller) its back button dismisses it; pushed from the message
// list (isPush YES) it pops.
//
// The message is the stored entry itself: going back marks an unread message read in the stored
// list and saves it at once.
class MessageDetailViewController : public BaseViewController {
public:
    static constexpr char kTitle[] = "消息详情";
    static constexpr char kOpenLinkTitle[] = "打开链接";
    static constexpr char kLinkButtonImage[] = "Sell_btnBg";

    // The message shown; set before the view loads.
    const std::shared_ptr<platform::Value>& msgDic() const { return msgDic_; }
    void setMsgDic(std::shared_ptr<platform::Value> msgDic) { msgDic_ = std::move(msgDic); }
    bool isPush() const { return isPush_; }
    void setIsPush(bool isPush) { isPush_ = isPush; }

    const std::shared_ptr<platform::Label>& contentLabel() const { return contentLabel_; }
    // nullptr when the message has no web link.
    const std::shared_ptr<platform::Button>& linkButton() const { return linkButton_; }

    void backBtnAction(platform::Button& sender) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    void openLink();
    // Marks the message read in the stored list and saves the list.
    void markRead();

    std::shared_ptr<platform::Value> msgDic_;
    bool isPush_ = false;
    // Whether the tab bar was on screen when this screen came on screen; it is put back only then.
    bool restoreFilterView_ = false;
    std::shared_ptr<platform::Label> contentLabel_;
    std::shared_ptr<platform::Button> linkButton_;
};

}  // namespace marlevo
