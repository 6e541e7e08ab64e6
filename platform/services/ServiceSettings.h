#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

// The keys and addresses of the outside services (analytics, push, share and its connectors) and
// the install-manifest server, read from the property list "Services.plist" among the resources.
// They are deployment settings, not code.
//
// A missing or unreadable file leaves every value empty, with one log line naming the file; a
// value of the wrong kind is left empty, with one log line naming its keys. An empty value turns
// the service or connector it belongs to off. No value ever reaches the log.
struct ServiceSettings {
    static constexpr std::string_view kResourceName = "Services";
    static constexpr std::string_view kResourceType = "plist";

    // Keys of the property list.
    static constexpr std::string_view kAnalyticsAppKey = "AnalyticsAppKey";
    static constexpr std::string_view kPushAccessId = "PushAccessId";
    static constexpr std::string_view kPushAppKey = "PushAppKey";
    static constexpr std::string_view kShareAppKey = "ShareAppKey";
    static constexpr std::string_view kSinaWeiboAppKey = "SinaWeiboAppKey";
    static constexpr std::string_view kSinaWeiboAppSecret = "SinaWeiboAppSecret";
    static constexpr std::string_view kSinaWeiboRedirectUrl = "SinaWeiboRedirectURL";
    static constexpr std::string_view kWeChatAppId = "WeChatAppId";
    static constexpr std::string_view kWeChatAppSecret = "WeChatAppSecret";
    static constexpr std::string_view kQQAppKey = "QQAppKey";
    static constexpr std::string_view kWeChatMomentsFollow = "WeChatMomentsFollow";
    static constexpr std::string_view kWeChatMomentsFollowAccount = "WeChatMomentsFollowAccount";
    static constexpr std::string_view kManifestServerBaseUrl = "ManifestServerBaseURL";

    std::string analyticsAppKey;
    // An unsigned 32-bit number (an integer, or decimal digits as text); 0 when missing.
    std::uint32_t pushAccessId = 0;
    std::string pushAppKey;
    std::string shareAppKey;
    std::string sinaWeiboAppKey;
    std::string sinaWeiboAppSecret;
    std::string sinaWeiboRedirectUrl;
    std::string weChatAppId;
    std::string weChatAppSecret;
    std::string qqAppKey;
    // Whether a WeChat-moments share also asks to follow the account named here; off by default.
    bool weChatMomentsFollow = false;
    std::string weChatMomentsFollowAccount;
    // An https address ending in "/" (one is added when missing); anything else reads empty.
    std::string manifestServerBaseUrl;

    // The current environment's settings, read from its resources on first use.
    static const ServiceSettings& shared();
    // Reads one file (see above for what a bad file gives).
    static ServiceSettings read(const std::filesystem::path& file);
};

}  // namespace platform
