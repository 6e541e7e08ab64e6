/*
 * Keeps the detail reply's favourite state, name, QR code address, id and download address. From
 * these it derives the download address to open and the content a share sends. apply also marks
 * that a detail has arrived, and shareLink gives none until then.
 */
#include "src/UI/App/AppDetailSummary.h"

#include <algorithm>
#include <utility>

#include "platform/foundation/Log.h"
#include "platform/foundation/StringFormat.h"
#include "platform/net/Url.h"
#include "platform/ui/Application.h"
#include "src/Protocol/ProtocolConstants.h"
#include "src/UI/App/AppDetailKit.h"

namespace marlevo {

namespace {

constexpr char kSummaryFavoriteStatus[] = "FAVORITE_STATUS";
constexpr char kSummaryTwoDimensionCode[] = "TWO_DIMENSION_CODE";
constexpr char kSummaryUrl[] = "URL";
// The schemes a download address may have.
constexpr const char* kSummaryDownloadSchemes[] = {"http", "https", "itms-services", "itms-apps"};

// Moves the value in only when the reader found one; none leaves the kept value untouched.
void keepField(std::optional<std::string> field, std::string& kept) {
    if (field) {
        kept = std::move(*field);
    }
}

}  // namespace

void AppDetailSummary::apply(const platform::Value& reply) {
    hasDetail_ = true;
    keepField(AppDetailKit::textField(reply, kSummaryFavoriteStatus), favouriteStatus_);
    keepField(AppDetailKit::shownField(reply, protocol::kFieldAppName), name_);
    keepField(AppDetailKit::textField(reply, kSummaryTwoDimensionCode), codeUrl_);
    keepField(AppDetailKit::shownField(reply, protocol::kFieldId), id_);
    keepField(AppDetailKit::textField(reply, kSummaryUrl), downloadUrl_);
}

std::optional<std::string> AppDetailSummary::downloadAddress(const std::string& recordUrl) const {
    // A non-empty record address wins. For example, with the record's address empty and the
    // reply's URL set, the reply's address is used.
    const std::string& address = recordUrl.empty() ? downloadUrl_ : recordUrl;
    if (address.empty()) {
        return std::nullopt;
    }
    return address;
}

bool AppDetailSummary::openDownload(const std::string& address) {
    platform::Application& application = platform::Application::shared();
    // The checks run in this order: the system must be able to open the address, then its scheme
    // must be one of the four listed. Either failure returns false without opening, and only the
    // scheme failure is logged.
    if (!application.canOpenURL(address)) {
        return false;
    }
    const std::string scheme = platform::Url::scheme(address);
    if (std::none_of(std::begin(kSummaryDownloadSchemes), std::end(kSummaryDownloadSchemes),
                     [&](const char* allowed) { return scheme == allowed; })) {
        platform::Log::info("AppDetailViewController: a download address of another scheme is not opened");
        return false;
    }
    return application.openURL(address);
}

std::optional<std::string> AppDetailSummary::shareLink(const std::optional<std::string>& base) const {
    // A link needs an applied detail, a non-empty id and a base; the id is percent-encoded before
    // it is appended.
    if (!hasDetail_ || id_.empty() || !base) {
        return std::nullopt;
    }
    return *base + platform::Url::percentEncoded(id_);
}

platform::ShareContent AppDetailSummary::shareContent(const std::optional<std::string>& base) const {
    platform::ShareContent content;
    // Without a link, the text and url carry an empty string in its place.
    const std::string link = shareLink(base).value_or("");
    // The name fills the first %@ and the link the second.
    content.text = platform::StringFormat::filled(kShareText, {name_, link});
    content.url = link;
    content.title = name_;
    // Only an image on the web is sent: a server-given address never names a local file.
    if (codeUrl_.starts_with("http://") || codeUrl_.starts_with("https://")) {
        content.image = platform::ShareImage::fromUrl(codeUrl_);
    }
    content.kind = platform::ShareContentKind::WebPage;
    return content;
}

}  // namespace marlevo
