/*
 * Turns the server's update-check reply into an alert and acts on its button. takeReply keeps the
 * reply's update flag and download address. It shows one of three alerts: an up-to-date notice
 * only for a manual check, a one-button forced alert, or an optional alert with cancel and update.
 * The forced and optional alerts report to the given delegate, which passes the tag and button
 * index to clickedButtonAtIndex. That opens the kept address, so takeReply must have stored it
 * first.
 */
#include "src/App/UpdatePrompt.h"

#include <string_view>
#include <vector>

#include "platform/foundation/AppEnvironment.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/StringFormat.h"
#include "platform/net/Url.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "src/Core/Net/ManagerHttpBase.h"
#include "src/Protocol/ProtocolConstants.h"

namespace marlevo {

using namespace protocol;
using platform::Value;

namespace {

constexpr char kUpToDateText[] = "已是最新版本！";
constexpr char kUpdateTitle[] = "更新提示";
constexpr char kUpdateButton[] = "升级";
constexpr char kUpdateCancelButton[] = "取消";
constexpr char kOkButton[] = "确定";
constexpr int kUpdateButtonIndex = 1;
constexpr char kUpdateTextFormat[] = "当前版本:%@\r最新版本:%@\r发布日期:%@\r %@";
// The server writes a line break in the release notes as these two letters.
constexpr char kUpdateLogLineBreak[] = "rn";
constexpr char kUpdateTextLineBreak[] = "\r";
constexpr int kExitAfterUpdateMajorVersion = 8;

std::string replaceAll(std::string_view text, std::string_view from, std::string_view to) {
    std::string out;
    std::size_t start = 0;
    // Copies the text between matches and the replacement for each: "1.fixrn2.new" becomes
    // "1.fix", a carriage return, then "2.new".
    for (std::size_t at; (at = text.find(from, start)) != std::string_view::npos; start = at + from.size()) {
        out.append(text.substr(start, at - start)).append(to);
    }
    return out.append(text.substr(start));
}

}  // namespace

std::string UpdatePrompt::updateText(const Value& reply) {
    const std::string notes = replaceAll(ManagerHttpBase::replyText(reply[kReplyUpdateLog]),
                                         kUpdateLogLineBreak, kUpdateTextLineBreak);
    // Fills the format's four slots in order: the installed bundle version, the reply's current
    // version, its release date and the notes.
    return platform::StringFormat::filled(kUpdateTextFormat,
                                          {platform::AppEnvironment::current().bundle().version,
                                           ManagerHttpBase::replyText(reply[kReplyCurVer]),
                                           ManagerHttpBase::replyText(reply[kReplyReleaseDate]), notes});
}

void UpdatePrompt::takeReply(const std::string& mode, const std::optional<Value>& reply,
                             std::weak_ptr<platform::AlertViewDelegate> alertDelegate) {
    // A missing, non-dictionary or refused reply shows nothing and keeps the previous flag and
    // address.
    if (!reply || !reply->isDictionary() || ManagerHttpBase::replyState(*reply) != 0) {
        return;
    }
    updataFlag_ = ManagerHttpBase::replyText((*reply)[kReplyUpdateFlag]);
    updataURL_ = ManagerHttpBase::replyText((*reply)[kReplyDownUrl]);
    const std::string text = updateText(*reply);
    std::shared_ptr<platform::AlertView> alert;
    if (updataFlag_ == kUpdateFlagUpToDate) {
        // Up to date: only a manual check says so, with an alert that has no delegate; an
        // automatic check stays silent.
        if (mode == kModeManual) {
            alert = platform::View::make<platform::AlertView>(
                "", kUpToDateText, std::weak_ptr<platform::AlertViewDelegate>(), kOkButton);
        }
    } else if (updataFlag_ == kUpdateFlagForced) {
        alert = platform::View::make<platform::AlertView>(kUpdateTitle, text, alertDelegate, kUpdateButton);
        alert->setTag(kForcedAlertTag);
    } else if (updataFlag_ == kUpdateFlagOptional) {
        alert = platform::View::make<platform::AlertView>(
            kUpdateTitle, text, alertDelegate, kUpdateCancelButton, std::vector<std::string>{kUpdateButton});
        alert->setTag(kOptionalAlertTag);
    }
    if (alert) {
        alert->show();
    }
}

void UpdatePrompt::clickedButtonAtIndex(int alertTag, int buttonIndex) {
    // The forced alert's only button updates; on the optional alert index 0 is cancel and 1 is
    // update. An unknown flag raised no alert at all.
    if (alertTag == kForcedAlertTag || (alertTag == kOptionalAlertTag && buttonIndex == kUpdateButtonIndex)) {
        openUpdateAddress();
    }
}

void UpdatePrompt::openUpdateAddress() {
    platform::Application& application = platform::Application::shared();
    // Only web addresses: the address comes from the server, and opening it may end the app.
    if (!platform::Url::isHttp(updataURL_) || !application.canOpenURL(updataURL_)) {
        platform::Log::info("update address not opened: not an http or https address that can be opened");
        return;
    }
    application.openURL(updataURL_);
    // From major version 8 on, the process exits right after the address is handed to the system.
    if (platform::AppEnvironment::current().device().systemMajorVersion() >= kExitAfterUpdateMajorVersion) {
        application.exitProcess(0);
    }
}

}  // namespace marlevo
