#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Value.h"

namespace platform {
class AlertViewDelegate;
}

namespace marlevo {

// The answer to the update check and the alerts it leads to. A "STATE" 0 reply keeps the flag and
// the download address and, by the flag, tells the user the client is up to date (manual check
// only), offers the update (tag 56) or demands it (tag 55). The alerts are answered by their
// delegate, which hands the pressed button back here. The application's delegate owns one.
class UpdatePrompt {
public:
    // Alert tags.
    static constexpr int kForcedAlertTag = 55;
    static constexpr int kOptionalAlertTag = 56;

    // Modes of the update check: by hand (reports "up to date" too) and the silent launch check.
    static constexpr char kModeManual[] = "A";
    static constexpr char kModeLaunch[] = "B";

    // Takes the reply to a check of the mode; the alerts shown answer to alertDelegate.
    void takeReply(const std::string& mode, const std::optional<platform::Value>& reply,
                   std::weak_ptr<platform::AlertViewDelegate> alertDelegate);
    // A button of one of the update alerts was pressed.
    void clickedButtonAtIndex(int alertTag, int buttonIndex);

    const std::string& updataFlag() const { return updataFlag_; }
    const std::string& updataURL() const { return updataURL_; }
    // The text of the update alerts: the versions, the release date and the notes.
    static std::string updateText(const platform::Value& reply);

private:
    void openUpdateAddress();

    std::string updataFlag_;
    std::string updataURL_;
};

}  // namespace marlevo
