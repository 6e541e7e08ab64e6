/*
 * Builds the install manifest for a package, and the addresses that point at files under a base
 * address. manifest nests one item holding one software-package asset with the package address,
 * plus fixed metadata with the given title. fileUrl turns a file path into an escaped address
 * under the base, and installLink puts kLinkStart in front of the address of a manifest file.
 */
#include "src/UI/DownLoad/Model/InstallManifest.h"

namespace marlevo {

namespace {

constexpr char kItems[] = "items";
constexpr char kAssets[] = "assets";
constexpr char kKind[] = "kind";
constexpr char kUrl[] = "url";
constexpr char kMetadata[] = "metadata";
constexpr char kSoftwarePackage[] = "software-package";
constexpr char kBundleIdentifierKey[] = "bundle-identifier";
constexpr char kBundleIdentifier[] = "com.PLR.soft";
constexpr char kBundleVersionKey[] = "bundle-version";
constexpr char kBundleVersion[] = "2.0.2";
constexpr char kSoftware[] = "software";
constexpr char kTitle[] = "title";

// Letters, digits and - . _ ~ pass through fileUrl unescaped.
bool isUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

}  // namespace

platform::Value InstallManifest::manifest(const std::string& packageUrl, const std::string& title) {
    using platform::Value;
    Value asset = Value::dictionary({{kKind, Value(kSoftwarePackage)}, {kUrl, Value(packageUrl)}});
    Value metadata = Value::dictionary({{kBundleIdentifierKey, Value(kBundleIdentifier)},
                                        {kBundleVersionKey, Value(kBundleVersion)},
                                        {kKind, Value(kSoftware)},
                                        {kTitle, Value(title)}});
    // The manifest always holds exactly one item with one asset, and the title goes only into the
    // metadata.
    Value item = Value::dictionary({{kAssets, Value::array({asset})}, {kMetadata, metadata}});
    return Value::dictionary({{kItems, Value::array({item})}});
}

std::string InstallManifest::fileUrl(std::string_view base, const std::filesystem::path& path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string text = path.string();
    std::string_view rest = text;
    // Leading slashes are dropped so an absolute path joins the base without a doubled slash:
    // "/tmp/a.plist" adds "tmp/a.plist" to the base.
    while (!rest.empty() && rest.front() == '/') {
        rest.remove_prefix(1);
    }
    std::string out(base);
    for (const char ch : rest) {
        const auto c = static_cast<unsigned char>(ch);
        // '/' is kept so path separators survive. Every other byte, each byte of a multibyte
        // character included, becomes %XX in uppercase hex: a space (0x20) gives "%20", so "/tmp/a
        // b" adds "tmp/a%20b".
        if (isUnreserved(c) || c == '/') {
            out += ch;
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    }
    return out;
}

std::string InstallManifest::installLink(std::string_view base, const std::filesystem::path& manifestPath) {
    return kLinkStart + fileUrl(base, manifestPath);
}

}  // namespace marlevo
