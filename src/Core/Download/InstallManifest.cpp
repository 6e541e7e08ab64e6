/*
 * Builds the install manifest for a package and the URLs that point at files under a base:
 * manifest nests the package URL and title in a fixed dictionary shape, fileUrl joins a base to an
 * encoded path, and installLink prefixes that URL with kLinkStart.
 */
#include "src/Core/Download/InstallManifest.h"

#include "platform/net/Url.h"

namespace marlevo {

namespace {

constexpr char kItems[] = "items";
constexpr char kAssets[] = "assets";
constexpr char kKind[] = "kind";
constexpr char kUrl[] = "url";
constexpr char kMetadata[] = "metadata";
constexpr char kSoftwarePackage[] = "software-package";
constexpr char kBundleIdentifierKey[] = "bundle-identifier";
// The bundle identifier and version are fixed constants, the same in every manifest, not read from
// the package.
constexpr char kBundleIdentifier[] = "com.PLR.soft";
constexpr char kBundleVersionKey[] = "bundle-version";
constexpr char kBundleVersion[] = "2.0.2";
constexpr char kSoftware[] = "software";
constexpr char kTitle[] = "title";

}  // namespace

// The result has one item holding one software-package asset and one metadata dictionary.
platform::Value InstallManifest::manifest(const std::string& packageUrl, const std::string& title) {
    using platform::Value;
    Value asset = Value::dictionary({{kKind, Value(kSoftwarePackage)}, {kUrl, Value(packageUrl)}});
    Value metadata = Value::dictionary({{kBundleIdentifierKey, Value(kBundleIdentifier)},
                                        {kBundleVersionKey, Value(kBundleVersion)},
                                        {kKind, Value(kSoftware)},
                                        {kTitle, Value(title)}});
    Value item = Value::dictionary({{kAssets, Value::array({asset})}, {kMetadata, metadata}});
    return Value::dictionary({{kItems, Value::array({item})}});
}

std::string InstallManifest::fileUrl(std::string_view base, const std::filesystem::path& path) {
    std::string text = path.string();
    std::string_view rest = text;
    // Leading slashes go so the base alone supplies the separator: "//dir/a.plist" becomes
    // "dir/a.plist"; '/' stays unencoded, keeping folder boundaries.
    while (!rest.empty() && rest.front() == '/') {
        rest.remove_prefix(1);
    }
    return std::string(base) + platform::Url::percentEncoded(rest, "/");
}

std::string InstallManifest::installLink(std::string_view base, const std::filesystem::path& manifestPath) {
    return kLinkStart + fileUrl(base, manifestPath);
}

}  // namespace marlevo
