#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "platform/ui/ViewController.h"

namespace platform {

class ShareClient;
class TextView;

// The share client's edit view: the post's text in a text view under a navigation bar with a
// "Cancel" item on the left and a "Send" item on the right. The items are set when the screen is
// made, so a share-view delegate told before it shows may restyle them (their actions stay). Its
// bar is the share service's own, near-black with light texts, not the look of the app's bars.
class ShareEditViewController : public ViewController {
public:
    static constexpr std::string_view kCancelTitle = "Cancel";
    static constexpr std::string_view kSendTitle = "Send";

    ShareEditViewController(std::weak_ptr<ShareClient> client, std::size_t requestId, std::string title,
                            std::string text, bool showsKeyboardOnAppear);

    std::size_t requestId() const { return requestId_; }
    // The text view (made with the view).
    const std::shared_ptr<TextView>& textView();
    // The text as the user left it.
    std::string text() const;

protected:
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

private:
    std::weak_ptr<ShareClient> client_;
    std::size_t requestId_;
    std::string text_;
    bool showsKeyboardOnAppear_;
    std::shared_ptr<TextView> textView_;
};

}  // namespace platform
