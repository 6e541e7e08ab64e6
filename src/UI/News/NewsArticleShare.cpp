/*
 * Builds what a news share sends. The link is the page URL with kLinkSuffix appended, and the
 * content carries the link, the title and a non-empty image URL. QQ friends and WeChat moments get
 * the subtitle as text, Sina Weibo gets the subtitle followed by the link, and other targets get
 * no text. Without a page URL there is neither a link nor any content.
 */
#include "src/UI/News/NewsArticleShare.h"

#include <utility>

#include "platform/foundation/Log.h"
#include "src/Core/Model/HomeListDATAS.h"
#include "src/UI/Base/ContentSharing.h"

namespace marlevo {

std::optional<std::string> NewsArticleShare::link(const std::optional<std::string>& pageUrl) {
    if (!pageUrl) {
        return std::nullopt;
    }
    return *pageUrl + kLinkSuffix;
}

std::optional<platform::ShareContent> NewsArticleShare::contentFor(const HomeListDATAS* article,
                                                                   const std::optional<std::string>& pageUrl,
                                                                   platform::ShareTarget target) {
    // A null article gives no subtitle, title or image.
    const std::optional<std::string> subtitle = article != nullptr ? article->sUBTITLE() : std::nullopt;
    std::optional<std::string> text;
    // The switch only logs the target's name and picks the text; every target it does not name
    // logs the Sina Weibo name.
    switch (target) {
        case platform::ShareTarget::QQFriend:
            platform::Log::info(ContentSharing::kQQFriends.text);
            text = subtitle;
            break;
        case platform::ShareTarget::WeChatMoments:
            platform::Log::info(ContentSharing::kWeChatMoments.text);
            text = subtitle;
            break;
        case platform::ShareTarget::WeChatFriend:
            platform::Log::info(ContentSharing::kWeChatFriends.text);
            break;
        default:
            platform::Log::info(ContentSharing::kSinaWeibo.text);
            break;
    }
    const std::optional<std::string> shared = link(pageUrl);
    if (!shared) {
        platform::Log::warning("NewDetailViewController: nothing to share without the article's address");
        return std::nullopt;
    }
    if (target == platform::ShareTarget::SinaWeibo) {
        // The subtitle (or "") is joined to the link with no separator, so subtitle "A" and link L
        // give "AL".
        text = subtitle.value_or("") + *shared;
    }
    platform::ShareContent content;
    content.text = std::move(text);
    content.url = shared;
    if (article != nullptr) {
        content.title = article->tITLE();
        // An image is added only when the URL is present and non-empty.
        if (const std::optional<std::string> image = article->iMAGEURL(); image && !image->empty()) {
            content.image = platform::ShareImage::fromUrl(*image);
        }
    }
    content.kind = platform::ShareContentKind::News;
    return content;
}

}  // namespace marlevo
