#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tools/demo-server/ServerOptions.h"

namespace marlevo::console {

// The demo server's sample content copied into the folder with version 1.2.0 on offer (the
// client is 1.0.0, the oldest allowed still 0.9.0): its update check offers "升级". Returns the
// folder.
inline std::filesystem::path newerVersionData(const std::filesystem::path& folder) {
    namespace fs = std::filesystem;
    for (const auto& entry : fs::directory_iterator(demo::ServerOptions::defaultDataDir())) {
        fs::copy_file(entry.path(), folder / entry.path().filename(), fs::copy_options::overwrite_existing);
    }
    const fs::path demo = folder / "demo.json";
    std::ifstream in(demo, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    in.close();
    const std::string from = "\"CURVER\": \"1.0.0\"";
    if (const std::size_t at = text.find(from); at != std::string::npos) {
        text.replace(at, from.size(), "\"CURVER\": \"1.2.0\"");
    }
    std::ofstream(demo, std::ios::binary | std::ios::trunc) << text;
    return folder;
}

}  // namespace marlevo::console
