#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/foundation/Value.h"

namespace marlevo {

// The over-the-air install manifest of a finished package and the link that hands it to the
// system's installer. Files are published by the manifest server under their path on the device,
// at the base address of the settings (an https address ending in "/").
class InstallManifest {
public:
    InstallManifest() = delete;

    static constexpr char kLinkStart[] = "itms-services://?action=download-manifest&url=";

    // {items: [{assets: [{kind: "software-package", url: packageUrl}], metadata: {...title}}]}
    static platform::Value manifest(const std::string& packageUrl, const std::string& title);
    // The base followed by the path, its components percent-encoded over UTF-8 (everything but
    // A-Z a-z 0-9 - . _ ~ and the separating "/"), without the path's leading "/".
    static std::string fileUrl(std::string_view base, const std::filesystem::path& path);
    // kLinkStart + fileUrl(base, manifestPath).
    static std::string installLink(std::string_view base, const std::filesystem::path& manifestPath);
};

}  // namespace marlevo
