#pragma once

#include <optional>
#include <string>
#include <utility>

#include "platform/foundation/Value.h"
#include "platform/services/ShareTypes.h"

namespace marlevo {

// What the app screen keeps of the detail reply beyond what its pages show: the favourite state
// ("FAVORITE_STATUS"), the name, the address of the QR code ("TWO_DIMENSION_CODE"), the id and the
// download address ("URL"); a field a reply does not carry keeps what the last one said. From
// these, what a share sends: "我在Marlevo上发现了'NAME',可以来这里下载LINK", with the link, the
// name as title and the QR code as image when it is on the web.
class AppDetailSummary {
public:
    static constexpr char kShareText[] = "我在Marlevo上发现了'%@',可以来这里下载%@";

    void apply(const platform::Value& reply);

    // Whether a detail reply has been applied.
    bool hasDetail() const { return hasDetail_; }
    const std::string& favouriteStatus() const { return favouriteStatus_; }
    // The state a switch of the favourite has set.
    void setFavouriteStatus(std::string status) { favouriteStatus_ = std::move(status); }
    const std::string& name() const { return name_; }
    const std::string& codeUrl() const { return codeUrl_; }
    const std::string& id() const { return id_; }
    const std::string& downloadUrl() const { return downloadUrl_; }

    // The address "下载" opens: the record's, else the detail reply's; none when neither has one.
    std::optional<std::string> downloadAddress(const std::string& recordUrl) const;
    // Hands the address to the system when the system can open it and it is an http, https,
    // itms-services or itms-apps address; whether the system opened it.
    static bool openDownload(const std::string& address);

    // The share link: the base ("…appShareAction?id=") and the id, percent-encoded; none before the
    // first detail reply, without an id or without a base.
    std::optional<std::string> shareLink(const std::optional<std::string>& base) const;
    platform::ShareContent shareContent(const std::optional<std::string>& base) const;

private:
    bool hasDetail_ = false;
    std::string favouriteStatus_;
    std::string name_;
    std::string codeUrl_;
    std::string id_;
    std::string downloadUrl_;
};

}  // namespace marlevo
