#pragma once

#include <optional>
#include <string>

#include "platform/services/ShareTypes.h"

namespace marlevo {

class HomeListDATAS;

// What a share of an article sends: a news item with the article's title, its picture when it has
// one and the link (the article page's address and "&share=Y&source=iPhone"); as text the subtitle
// to QQ friends and WeChat moments, nothing to WeChat friends, and the subtitle followed by the
// link to Sina Weibo. Nothing is shared without the page's address.
class NewsArticleShare {
public:
    static constexpr char kLinkSuffix[] = "&share=Y&source=iPhone";

    // The link for the article page's address; none without one.
    static std::optional<std::string> link(const std::optional<std::string>& pageUrl);
    // The content for the target (the target's name goes to the log); none without the address.
    static std::optional<platform::ShareContent> contentFor(const HomeListDATAS* article,
                                                            const std::optional<std::string>& pageUrl,
                                                            platform::ShareTarget target);
};

}  // namespace marlevo
